// The parts of text handling that are the same on every platform.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/text.h"
#include "platform/utf8.h"

namespace kirsal {

namespace {
using EncodeMap = std::unordered_map<char32_t, unsigned char>;
}

Codec Codec::from_table(std::string name, const std::array<char32_t, 256>& table) {
  Codec c;
  c.name_ = std::move(name);
  auto map = std::make_shared<EncodeMap>();
  for (int b = 0; b < 256; ++b) {
    char32_t ch = table[b];
    if (ch == 0 && b != 0) ch = static_cast<char32_t>(b);  // undefined byte: U+0080 + (b - 0x80)
    utf8::append(c.decoded_[b], ch);
    map->emplace(ch, static_cast<unsigned char>(b));  // first byte wins
    const char32_t f = fold_char(ch);
    c.folded_ascii_[b] = (f < 0x80) ? static_cast<unsigned char>(f) : 0;
    if (b < 0x80 && ch != static_cast<char32_t>(b)) c.ascii_identity_ = false;
    if (b >= 0x80 && (ch < 0x80 || f < 0x80)) c.ascii_keys_exact_ = false;
  }
  c.ascii_keys_exact_ = c.ascii_keys_exact_ && c.ascii_identity_;
  c.encode_map_ = map;
  return c;
}

Codec Codec::utf8_passthrough(std::string name) {
  Codec c;
  c.name_ = std::move(name);
  c.utf8_ = true;
  // UTF-8 sequences beyond ASCII hold no ASCII bytes, but some characters
  // (the Kelvin sign, the long s) fold to ASCII letters.
  c.ascii_keys_exact_ = false;
  for (int b = 0; b < 256; ++b) {
    if (b < 0x80) {
      c.decoded_[b] = std::string(1, static_cast<char>(b));
      const char32_t f = fold_char(static_cast<char32_t>(b));
      c.folded_ascii_[b] = static_cast<unsigned char>(f);
    } else {
      c.decoded_[b] = std::string(1, static_cast<char>(b));
    }
  }
  return c;
}

namespace {
// The first byte at or after `i` that is not ASCII, or s.size(); eight at a time.
std::size_t next_non_ascii(std::string_view s, std::size_t i) {
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

// Whether every byte is ASCII: the first and last eight (or four) overlapping
// the ones between, as fold_ascii takes them.
bool all_ascii(std::string_view s) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const char* p = s.data();
  const std::size_t n = s.size();
  std::uint64_t w;
  if (n >= 8) {
    std::uint64_t any = 0;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&w, p + i, 8);
      any |= w;
    }
    std::memcpy(&w, p + n - 8, 8);
    return ((any | w) & kHigh) == 0;
  }
  if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return ((first | last) & 0x80808080u) == 0;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  return true;
}
}  // namespace

void Codec::decode_append(std::string_view bytes, std::string& out) const {
  if (utf8_) {
    out.append(bytes);
    return;
  }
  if (!ascii_identity_) {
    for (const char ch : bytes) out += decoded_[static_cast<unsigned char>(ch)];
    return;
  }
  // ASCII decodes to itself: it goes over in runs, most names and keys in one.
  if (all_ascii(bytes)) {
    out.append(bytes);
    return;
  }
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t j = next_non_ascii(bytes, i);
    out.append(bytes.data() + i, j - i);
    if (j == bytes.size()) break;
    out += decoded_[static_cast<unsigned char>(bytes[j])];
    i = j + 1;
  }
}

std::string Codec::decode(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size());
  decode_append(bytes, out);
  return out;
}

std::string Codec::encode(std::string_view text) const {
  if (utf8_) return std::string(text);
  const auto& map = *static_cast<const EncodeMap*>(encode_map_.get());
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const long c = utf8::next(text, i);
    if (c < 0) {
      out += '?';
      continue;
    }
    auto it = map.find(static_cast<char32_t>(c));
    out += (it == map.end()) ? '?' : static_cast<char>(it->second);
  }
  return out;
}

namespace {
// Eight ASCII bytes with A-Z lowered: adding 0x3f sets a byte's top bit
// when it is 'A' or above, adding 0x25 when it is above 'Z'; no byte below
// 0x80 carries into the next.
std::uint64_t lower_ascii_word(std::uint64_t w) {
  const std::uint64_t upper =
      (w + 0x3f3f3f3f3f3f3f3full) & ~(w + 0x2525252525252525ull) & 0x8080808080808080ull;
  return w | (upper >> 2);
}
}  // namespace

// Hot: every model's names, and every name a vehicle file asks a model for,
// are folded (bench/run.sh). Most names are ASCII: they are lowered eight
// bytes at a time, the last eight overlapping the ones before.
bool fold_ascii(std::string_view s, char* out) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const char* in = s.data();
  const std::size_t n = s.size();
  std::uint64_t w;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&w, in + i, 8);
      if (w & kHigh) return false;
      w = lower_ascii_word(w);
      std::memcpy(out + i, &w, 8);
    }
    std::memcpy(&w, in + n - 8, 8);
    if (w & kHigh) return false;
    w = lower_ascii_word(w);
    std::memcpy(out + n - 8, &w, 8);
    return true;
  }
  if (n >= 4) {
    // The first four bytes and the last four, overlapping, as one word.
    std::uint32_t first, last;
    std::memcpy(&first, in, 4);
    std::memcpy(&last, in + n - 4, 4);
    w = lower_ascii_word(first | (std::uint64_t{last} << 32));
    if ((first | last) & 0x80808080u) return false;
    first = static_cast<std::uint32_t>(w);
    last = static_cast<std::uint32_t>(w >> 32);
    std::memcpy(out + n - 4, &last, 4);
    std::memcpy(out, &first, 4);
    return true;
  }
  w = 0;
  for (std::size_t i = 0; i < n; ++i)
    w |= std::uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
  if (w & kHigh) return false;
  w = lower_ascii_word(w);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(w >> (8 * i));
  return true;
}

void fold_case_append(std::string_view s, std::string& out) {
  const std::size_t base = out.size();
  out.append(s);
  if (fold_ascii(s, out.data() + base)) return;
  out.resize(base);
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
      ++i;
      continue;
    }
    const std::size_t start = i;
    const long c = utf8::next(s, i);
    if (c < 0) {
      out += s[start];
      continue;
    }
    utf8::append(out, fold_char(static_cast<char32_t>(c)));
  }
}

std::string fold_case(std::string_view s) {
  std::string out;
  fold_case_append(s, out);
  return out;
}

namespace {
char lower_ascii(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch; }
}  // namespace

bool equals_ci(std::string_view a, std::string_view b) {
  if (all_ascii(a) && all_ascii(b)) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    return true;
  }
  return fold_case(a) == fold_case(b);
}

bool starts_with_ci(std::string_view s, std::string_view prefix) {
  if (all_ascii(prefix) && all_ascii(s.substr(0, std::min(s.size(), prefix.size())))) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (lower_ascii(s[i]) != lower_ascii(prefix[i])) return false;
    return true;
  }
  // Simple folding maps one character to one, so a folded prefix is a
  // prefix of the folded text exactly when the first characters match.
  return fold_case(s).starts_with(fold_case(prefix));
}

bool ends_with_ci(std::string_view s, std::string_view suffix) {
  // One character folds to one: where the suffix and as many last bytes of
  // the text are ASCII, those bytes are the text's last characters.
  if (s.size() >= suffix.size() && all_ascii(suffix) &&
      all_ascii(s.substr(s.size() - suffix.size()))) {
    const std::string_view end = s.substr(s.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
      if (lower_ascii(end[i]) != lower_ascii(suffix[i])) return false;
    return true;
  }
  return fold_case(s).ends_with(fold_case(suffix));
}

bool contains_ci(std::string_view s, std::string_view needle) {
  return fold_case(s).find(fold_case(needle)) != std::string::npos;
}

}  // namespace kirsal
