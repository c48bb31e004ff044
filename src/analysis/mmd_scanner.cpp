#include "analysis/mmd_scanner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <memory>

#include "analysis/ascii_ci.h"
#include "analysis/oczysc_linie.h"
#include "analysis/warnings.h"
#include "platform/byte_buffer.h"
#include "platform/line_reader.h"

namespace kirsal {

namespace {

// The six tests, on what they look at in one line: its first three pieces,
// its first piece case-folded, whether it holds a key (`holds`), and whether
// a piece between two others is "mov" or "rot" (" mov " in the cleaned
// line). `text` turns a piece into the text that is stored.
template <typename Holds, typename Text>
void zastosuj(const std::string_view (&czesci)[3], std::size_t ile,
              std::string_view klucz_zlozony, const Holds& holds, bool ruch, WpisyMmd& w,
              const Text& text) {
  if (ile < 2) return;
  const std::string_view klucz = czesci[0];
  // Block syntax "key: { value ... }": the value is the piece after the brace.
  std::string_view wartosc = czesci[1];
  if (wartosc == "{") {
    if (ile < 3) return;
    wartosc = czesci[2];
  }
  if (holds("model")) {
    if (w.model_glowny.empty() && holds("models:")) w.model_glowny = text(wartosc);
    if (w.model_kabiny1.empty() && holds("cab1model:")) w.model_kabiny1 = text(wartosc);
    if (w.model_kabiny2.empty() && holds("cab2model:")) w.model_kabiny2 = text(wartosc);
  }
  if (ruch) w.wpisy_ruchu.push_back({text(klucz), text(wartosc)});
  if (klucz_zlozony.starts_with("i-") && klucz.ends_with(':')) {
    w.wpisy_lampek.push_back({text(klucz), text(wartosc) + "_on", '1'});
    w.wpisy_lampek.push_back({text(klucz), text(wartosc) + "_off", '2'});
  } else if (klucz_zlozony.starts_with("anim") &&
             klucz_zlozony.find("prefix:") != std::string_view::npos) {
    w.wpisy_anim.push_back({text(klucz), text(wartosc)});
  }
}

// The tests on one cleaned line. `zlozona` is the line case-folded: folding
// keeps each character a character and leaves spaces alone, so it holds a
// lower-case key exactly where the line holds it in any case, and its first
// piece is the first piece folded.
template <typename Text>
void skanuj(std::string_view linia, std::string_view zlozona, WpisyMmd& w, const Text& text) {
  std::string_view czesci[3];
  std::size_t ile = 0;
  for (std::size_t i = 0; i < linia.size() && ile < 3;) {
    std::size_t end = linia.find(' ', i);
    if (end == std::string_view::npos) end = linia.size();
    czesci[ile++] = linia.substr(i, end - i);
    i = end + 1;
  }
  auto holds = [&](std::string_view key) { return zlozona.find(key) != std::string_view::npos; };
  // " mov " with its spaces: look for "mov " and check the space before it.
  auto holds_word = [&](std::string_view word_and_space) {
    for (std::size_t p = zlozona.find(word_and_space); p != std::string_view::npos;
         p = zlozona.find(word_and_space, p + 1))
      if (p > 0 && zlozona[p - 1] == ' ') return true;
    return false;
  };
  const bool ruch = ile >= 2 && (holds_word("mov ") || holds_word("rot "));
  zastosuj(czesci, ile, zlozona.substr(0, zlozona.find(' ')), holds, ruch, w, text);
}

// The tests on a raw line whose keys are plain ASCII bytes, cleaned in
// thought only: its pieces are the runs of bytes between blanks, which are
// the pieces of the cleaned line, and a key holds no blank, so it lies in
// the raw line exactly where it lies in the cleaned one.
template <typename Text>
void skanuj_surowa(std::string_view raw, WpisyMmd& w, const Text& text) {
  const std::size_t n = raw.size();
  std::string_view czesci[3];
  std::size_t ile = 0;
  for (std::size_t i = nastepny(raw, 0, false); i < n && ile < 3;) {
    const std::size_t end = nastepny(raw, i, true);
    czesci[ile++] = raw.substr(i, end - i);
    i = nastepny(raw, end, false);
  }
  if (ile < 2 || czesci[0].starts_with("//")) return;

  // "model", "mov" and "rot" all have an "o" second: one pass finds them.
  // " mov " in the cleaned line is a piece "mov" with a piece before and after it.
  const std::size_t first = static_cast<std::size_t>(czesci[0].data() - raw.data());
  bool model = false;
  bool ruch = false;
  auto look_at = [&](std::size_t i) {  // raw[i] is an "o", 0 < i < n - 1
    const char before = ascii::lower(raw[i - 1]);
    const char after = ascii::lower(raw[i + 1]);
    if (before == 'm' && after == 'd' && ascii::starts_with_ci(raw.substr(i + 1), "del"))
      model = true;
    const std::size_t p = i - 1;  // where the word would start
    if (!ruch && ((before == 'm' && after == 'v') || (before == 'r' && after == 't')) &&
        p > first && czy_odstep(raw[p - 1]) && p + 3 < n && czy_odstep(raw[p + 3]))
      ruch = nastepny(raw, p + 4, false) < n;
  };
  std::size_t i = 1;
#if defined(__SSE2__)
  for (; i + 17 <= n; i += 16) {
    const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(raw.data() + i)),
                                   _mm_set1_epi8(0x20));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('o'))));
         mask; mask &= mask - 1)
      look_at(i + static_cast<std::size_t>(__builtin_ctz(mask)));
  }
#endif
  for (; i + 1 < n; ++i)
    if (ascii::lower(raw[i]) == 'o') look_at(i);

  std::string klucz_zlozony(czesci[0]);
  for (auto& ch : klucz_zlozony) ch = ascii::lower(ch);
  auto holds = [&](std::string_view key) {
    return key == "model" ? model : model && ascii::contains_ci(raw, key);
  };
  zastosuj(czesci, ile, klucz_zlozony, holds, ruch, w, text);
}

std::string as_is(std::string_view s) { return std::string(s); }

constexpr std::uint64_t kWholeFile = 16 << 20;

bool starts_with_a_key(std::string_view raw) {
  const std::string_view rest = raw.substr(nastepny(raw, 0, false));
  return ascii::starts_with_ci(rest, "i-") || ascii::starts_with_ci(rest, "anim");
}

// The lines of a whole file (by the rule of for_each_line) that may feed a
// test, in one pass over the bytes. Every word the tests look for inside a
// line ("model", "mov", "rot") begins with "m" or "r" followed by "o", and
// cleaning never makes two letters neighbours, so a line without such a pair
// can feed a test only through its first piece.
template <typename F>
void for_each_line_that_may_feed(std::string_view data, F&& f) {
  const bool lf_mode = std::memchr(data.data(), '\r', data.size()) == nullptr;
  const char term = lf_mode ? '\n' : '\r';
  const char* p = data.data();
  const std::size_t size = data.size();
  std::size_t start = 0;   // of the current line
  bool pair = false;       // the current line holds "mo" or "ro"
  auto end_line = [&](std::size_t at) {
    const std::string_view line = data.substr(start, at - start);
    if (pair || starts_with_a_key(line)) f(line);
    pair = false;
    start = at + 1;
    if (!lf_mode && start < size && p[start] == '\n') ++start;
  };
  auto is_pair = [&](std::size_t i) {
    const char a = ascii::lower(p[i]);
    return (a == 'm' || a == 'r') && ascii::lower(p[i + 1]) == 'o';
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i bit = _mm_set1_epi8(0x20), m = _mm_set1_epi8('m'), r = _mm_set1_epi8('r'),
                o = _mm_set1_epi8('o'), t = _mm_set1_epi8(term);
  for (; i + 17 <= size; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const __m128i lower = _mm_or_si128(here, bit);
    const __m128i pairs =
        _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(lower, m), _mm_cmpeq_epi8(lower, r)),
                      _mm_cmpeq_epi8(_mm_or_si128(next, bit), o));
    unsigned pmask = static_cast<unsigned>(_mm_movemask_epi8(pairs));
    unsigned tmask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, t)));
    while (tmask) {
      const unsigned j = static_cast<unsigned>(__builtin_ctz(tmask));
      const unsigned before = (1u << j) - 1;
      if (pmask & before) pair = true;
      pmask &= ~before;
      end_line(i + j);
      tmask &= tmask - 1;
    }
    if (pmask) pair = true;
  }
#endif
  for (; i < size; ++i) {
    if (p[i] == term)
      end_line(i);
    else if (i + 1 < size && is_pair(i))
      pair = true;
  }
  if (start < size) end_line(size);  // the last line needs no terminator
}

}  // namespace

void skanuj_linie_mmd(std::string linia, WpisyMmd& w) {
  oczysc_linie(linia);
  if (linia.empty() || linia.starts_with("//")) return;
  skanuj(linia, fold_case(linia), w, as_is);
}

WpisyMmd czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                          WarningSink* warnings) {
  WpisyMmd wpisy;
  auto file = fs.open_read(path);
  if (!file) {
    if (warnings) warnings->warning(warning_cannot_read(path));
    return wpisy;
  }
  if (file->size() == 0) return wpisy;
  const std::uint64_t size = file->size();

  auto text = [&](std::string_view piece) { return codec.decode(piece); };
  auto feed = [&](std::string_view line) {
    if (!codec.ascii_keys_exact()) {
      skanuj_linie_mmd(codec.decode(line), wpisy);
      return;
    }
    // Cut and search the bytes as they are; decode only what is kept.
    skanuj_surowa(line, wpisy, text);
  };

  bool failed = false;
  if (size <= kWholeFile) {
    // A vehicle file is small: one read, and its lines are looked at in place.
    ByteBuffer buffer(static_cast<std::size_t>(size));
    const std::int64_t n = file->read_at(0, buffer.data(), size);
    failed = n < 0;
    if (!failed) {
      const std::string_view data(buffer.data(), static_cast<std::size_t>(n));
      if (codec.ascii_keys_exact())
        for_each_line_that_may_feed(data, feed);
      else
        for_each_line(data, feed);
    }
  } else {
    LineReader reader(*file);
    std::string line;
    while (reader.next(line)) feed(line);
    failed = reader.failed();
  }
  if (failed) {
    // Half-read entries would give false findings: treat the file as unread.
    if (warnings) warnings->warning(warning_cannot_read(path));
    return WpisyMmd{};
  }
  return wpisy;
}

}  // namespace kirsal
