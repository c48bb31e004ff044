/*
 * Makes names fit to show or store in two steps: names_read turns pieces that are not UTF-8 into
 * it through the codec, then escaped replaces control characters. shown_text and written_text
 * share both steps and differ only in whether bytes still invalid are escaped or kept.
 */
#include "run/terminal_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/utf8.h"

namespace kirsal {

namespace {

// `text` with control characters escaped, and bytes that are no UTF-8
// escaped too unless `keep_invalid`.
std::string escaped(std::string_view text, bool keep_invalid) {
  std::string out;
  out.reserve(text.size());
  char escape[8];
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const long c = utf8::next(text, i);
    if (c < 0 && keep_invalid) {
      out += text[start];
    } else if (c < 0 || c < 0x20 || c == 0x7F) {
      // Without the cast a byte such as 0xB3 could be widened as a negative number and print more
      // than two digits.
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[start]));
      out += escape;
    } else if (c >= 0x80 && c <= 0x9F) {
      std::snprintf(escape, sizeof escape, "\\u%04lx", c);
      out += escape;
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();)
    if (utf8::next(s, i) < 0) return false;
  return true;
}

// `text` with each piece between separators that is not UTF-8 read in
// `codec`: a name is in one encoding or the other as a whole.
std::string names_read(std::string_view text, const Codec& codec) {
  if (codec.is_utf8() || valid_utf8(text)) return std::string(text);
  std::string read;
  read.reserve(text.size() * 2);
  // The bound includes text.size(), so a text ending in a separator gets one last, empty piece,
  // which adds nothing.
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t end = std::min(text.find_first_of("/\\", from), text.size());
    const std::string_view piece = text.substr(from, end - from);
    if (valid_utf8(piece))
      read.append(piece);
    else
      codec.decode_append(piece, read);
    if (end < text.size()) read += text[end];
    from = end + 1;
  }
  return read;
}

}  // namespace

bool plain_text(std::string_view text) {
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b >= 0x7F) return false;
  }
  return true;
}

std::string terminal_safe(std::string_view text) { return escaped(text, false); }

std::string shown_text(std::string_view text, const Codec& codec) {
  return escaped(names_read(text, codec), false);
}

std::string written_text(std::string_view text, const Codec& codec) {
  return escaped(names_read(text, codec), true);
}

std::string_view cut_at_character(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // text[end] is the first byte left out; while it continues a character, the cut moves back. With
  // "aż" (61 C5 BC) and a limit of 2, BC moves it to 1, leaving "a".
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace kirsal
