// The text model: "name:" lines give submodels, the first "selfillum:" line
// after a name line gives that submodel's self-illumination.
//
// Both keys hold a ':', and most of a model is vertex lines without one, so
// the file is scanned for ':' and only lines that hold one are decoded.

#include <algorithm>
#include <cstring>
#include <utility>

#include "analysis/ascii_ci.h"
#include "analysis/model_reader.h"
#include "analysis/oczysc_linie.h"
#include "platform/byte_buffer.h"
#include "platform/line_reader.h"

namespace kirsal {

namespace {

// Position of the last `ch` in p[from, to), or `to` when there is none.
std::size_t last_of(const char* p, std::size_t from, std::size_t to, char ch) {
#ifdef __GLIBC__
  const void* hit = ::memrchr(p + from, ch, to - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - p) : to;
#else
  for (std::size_t k = to; k > from; --k)
    if (p[k - 1] == ch) return k - 1;
  return to;
#endif
}

struct TextModelState {
  Model model;
  bool czeka_selfillum = false;
};

// The rules on a line whose keys are plain ASCII bytes, read from the raw
// bytes: a key holds no blank, so it is in the raw line where it is in the
// cleaned one, and the cleaned line's pieces are the raw line's runs of
// non-blank bytes. Only the piece that is kept is decoded.
void apply_line_rules_raw(std::string_view raw, const Codec& codec, TextModelState& st) {
  const bool name = !raw.starts_with("//") && ascii::contains_ci(raw, "name:");
  if (name) {
    st.czeka_selfillum = true;
    if (const std::string_view piece = kawalek_surowy(raw, 1); !piece.empty())
      st.model.dodaj(codec.decode(piece));
  }
  // After a name the line is cleaned, so a comment mark after blanks counts.
  const bool comment = name ? kawalek_surowy(raw, 0).starts_with("//") : raw.starts_with("//");
  if (!comment && st.czeka_selfillum && ascii::contains_ci(raw, "selfillum:")) {
    st.czeka_selfillum = false;
    const std::string_view piece = kawalek_surowy(raw, 1);
    if (!piece.empty() && !st.model.pusty()) {
      if (ascii::equals_ci(piece, "true"))
        st.model.ustaw_selfillum('1');
      else if (ascii::equals_ci(piece, "false"))
        st.model.ustaw_selfillum('2');
    }
  }
}

void apply_line_rules(std::string_view raw, const Codec& codec, TextModelState& st) {
  if (codec.ascii_keys_exact()) {
    // Most lines that hold a colon hold neither key: test the bytes first.
    if (!ascii::contains_ci(raw, "name:") &&
        !(st.czeka_selfillum && ascii::contains_ci(raw, "selfillum:")))
      return;
    apply_line_rules_raw(raw, codec, st);
    return;
  }
  std::string linia = codec.decode(raw);
  const bool comment = linia.starts_with("//");
  if (!comment && contains_ci(linia, "name:")) {
    oczysc_linie(linia);
    const auto czesci = podziel(linia);
    st.czeka_selfillum = true;
    if (czesci.size() >= 2) st.model.dodaj(czesci[1]);
  }
  if (!linia.starts_with("//") && st.czeka_selfillum && contains_ci(linia, "selfillum:")) {
    oczysc_linie(linia);
    const auto czesci = podziel(linia);
    st.czeka_selfillum = false;
    if (czesci.size() >= 2 && !st.model.pusty()) {
      if (equals_ci(czesci[1], "true"))
        st.model.ustaw_selfillum('1');
      else if (equals_ci(czesci[1], "false"))
        st.model.ustaw_selfillum('2');
    }
  }
}

}  // namespace

ParsedModel parsuj_t3d(InputFile& file, const Codec& codec) {
  TextModelState st;
  st.model.wczytano = true;
  bool failed = false;
  const bool lf_mode = holds_no_cr(file, &failed);
  if (failed) return {std::move(st.model), true};
  const char term = lf_mode ? '\n' : '\r';
  constexpr std::size_t kChunk = 128 * 1024;

  // buf[0, len) holds the unprocessed bytes, from the start of a line on.
  // It is allocated once and grows only for a line longer than itself.
  ByteBuffer buf(static_cast<std::size_t>(std::min<std::uint64_t>(2 * kChunk, file.size() + 1)));
  std::size_t len = 0;
  std::size_t scanned = 0;  // bytes of buf already searched for a terminator
  bool skip_lf = false;     // the last line ended with a CR whose LF is still unread
  std::uint64_t at = 0;
  const std::uint64_t size = file.size();

  const bool bytes_exact = codec.ascii_keys_exact();
  auto ends_key = [](const char* p, std::size_t colon, std::string_view key) {
    return colon >= key.size() &&
           ascii::starts_with_ci(std::string_view(p + colon - key.size(), key.size()), key);
  };

  // p[0, end) holds whole lines, each followed by its terminator.
  auto process_complete_lines = [&](const char* p, std::size_t end) {
    std::size_t line_start = 0;
    std::size_t from = 0;
    while (from < end) {
      const void* colon = std::memchr(p + from, ':', end - from);
      if (!colon) break;
      const std::size_t c = static_cast<std::size_t>(static_cast<const char*>(colon) - p);
      // A line holds a key exactly when one of its colons ends one, and most
      // colons end other keys: look at the bytes before the colon first. (A
      // line end between them is no letter, so no key is made across lines.)
      if (bytes_exact && !ends_key(p, c, "name") && !ends_key(p, c, "selfillum")) {
        from = c + 1;
        continue;
      }
      // The line that holds the colon starts after the last terminator before it.
      if (const std::size_t k = last_of(p, line_start, c, term); k != c) line_start = k + 1;
      if (!lf_mode && line_start < c && p[line_start] == '\n' && line_start > 0 &&
          p[line_start - 1] == '\r')
        ++line_start;
      const void* t = std::memchr(p + c, term, end - c);
      const std::size_t line_end =
          t ? static_cast<std::size_t>(static_cast<const char*>(t) - p) : end;
      apply_line_rules(std::string_view(p + line_start, line_end - line_start), codec, st);
      line_start = line_end + 1;
      if (!lf_mode && line_start < end && p[line_start] == '\n') ++line_start;
      from = line_start;
    }
  };

  while (at < size) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - at));
    if (buf.size() - len < want + 1) buf.resize(std::max(2 * buf.size(), len + want + 1));
    const std::int64_t n = file.read_at(at, buf.data() + len, want);
    if (n < 0) return {std::move(st.model), true};
    if (n == 0) break;
    at += static_cast<std::uint64_t>(n);
    std::size_t begin = 0;
    if (skip_lf && len == 0 && buf[0] == '\n') begin = 1;
    skip_lf = false;
    len += static_cast<std::size_t>(n);
    // The last terminator in the new data closes every line before it.
    const std::size_t last = last_of(buf.data(), std::max(scanned, begin), len, term);
    if (last == len) {
      if (begin > 0) {
        std::memmove(buf.data(), buf.data() + begin, len - begin);
        len -= begin;
      }
      scanned = len;
      continue;
    }
    std::size_t consumed = last + 1;
    if (!lf_mode) {
      if (consumed < len && buf[consumed] == '\n')
        ++consumed;
      else if (consumed == len)
        skip_lf = true;
    }
    process_complete_lines(buf.data() + begin, consumed - begin);
    std::memmove(buf.data(), buf.data() + consumed, len - consumed);
    len -= consumed;
    scanned = 0;
  }
  // The last line needs no terminator.
  if (len > 0) {
    if (buf.size() == len)
      buf.push_back(term);
    else
      buf[len] = term;
    process_complete_lines(buf.data(), len + 1);
  }
  return {std::move(st.model), false};
}

}  // namespace kirsal
