#include "analysis/mmd_scanner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/ascii_ci.h"
#include "analysis/mmd_lines.h"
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
  // Block syntax "key: { value ... }": the value is the piece after the
  // brace, or what follows a brace glued to it ("{nastawnik").
  std::string_view wartosc = czesci[1];
  if (wartosc == "{") {
    if (ile < 3) return;
    wartosc = czesci[2];
  } else if (wartosc.starts_with('{')) {
    wartosc.remove_prefix(1);
  }
  if (wartosc == "}") return;  // an empty block names nothing
  if (holds("model")) {
    if (w.model_glowny.empty() && holds("models:")) w.model_glowny = text(wartosc);
    if (w.model_kabiny1.empty() && holds("cab1model:")) w.model_kabiny1 = text(wartosc);
    if (w.model_kabiny2.empty() && holds("cab2model:")) w.model_kabiny2 = text(wartosc);
    if (w.model_kabiny0.empty() && holds("cab0model:")) w.model_kabiny0 = text(wartosc);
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

// The bytes of a whole file looked at 64 at a time: bit i of a word set
// when byte i of its 64 ends a line (`term`), is a blank that cleaning turns
// into a space (`blank`), or is an "m" or "r" followed by an "o", in any
// case (`pair`). Every word the tests look for inside a line ("model",
// "mov", "rot") begins with such a pair, and cleaning never makes two
// letters neighbours, so a line without one can feed a test only through its
// first piece. The lines are then cut and tested on the masks.
struct Masks {
  std::vector<std::uint64_t> term, blank, pair;
};

inline bool is_m_or_r(char ch) {
  const char l = static_cast<char>(ch | 0x20);
  return l == 'm' || l == 'r';
}

// Bytes [from, size) one by one; `from` starts a word.
void masks_scalar(const char* p, std::size_t from, std::size_t size, char term, Masks& m) {
  for (std::size_t i = from; i < size; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    const std::size_t w = i / 64;
    if (p[i] == term) m.term[w] |= bit;
    if (czy_odstep(p[i])) m.blank[w] |= bit;
    if (i + 1 < size && is_m_or_r(p[i]) && (p[i + 1] | 0x20) == 'o') m.pair[w] |= bit;
  }
}

#if defined(__SSE2__)
// Whole words whose 64 bytes and the one after them are in the buffer; the
// rest is left to masks_scalar. Returns where that starts.
std::size_t masks_sse2(const char* p, std::size_t size, char term, Masks& m) {
  const __m128i bit = _mm_set1_epi8(0x20), lm = _mm_set1_epi8('m'), lr = _mm_set1_epi8('r'),
                lo = _mm_set1_epi8('o'), t = _mm_set1_epi8(term), sp = _mm_set1_epi8(' '),
                tab = _mm_set1_epi8('\t'), semi = _mm_set1_epi8(';');
  std::size_t i = 0;
  for (; i + 65 <= size; i += 64) {
    std::uint64_t tw = 0, bw = 0, pw = 0;
    for (unsigned k = 0; k < 64; k += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k + 1));
      const __m128i lower = _mm_or_si128(here, bit);
      const auto mask = [](__m128i v) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
      };
      tw |= mask(_mm_cmpeq_epi8(here, t)) << k;
      bw |= mask(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, sp), _mm_cmpeq_epi8(here, tab)),
                              _mm_cmpeq_epi8(here, semi)))
            << k;
      pw |= mask(_mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(lower, lm), _mm_cmpeq_epi8(lower, lr)),
                               _mm_cmpeq_epi8(_mm_or_si128(next, bit), lo)))
            << k;
    }
    m.term[i / 64] = tw;
    m.blank[i / 64] = bw;
    m.pair[i / 64] = pw;
  }
  return i;
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KIRSAL_HAVE_AVX2_MASKS 1
// The same 32 bytes at a time, where the processor has AVX2.
__attribute__((target("avx2"))) std::size_t masks_avx2(const char* p, std::size_t size,
                                                         char term, Masks& m) {
  const __m256i bit = _mm256_set1_epi8(0x20), lm = _mm256_set1_epi8('m'),
                lr = _mm256_set1_epi8('r'), lo = _mm256_set1_epi8('o'),
                t = _mm256_set1_epi8(term), sp = _mm256_set1_epi8(' '),
                tab = _mm256_set1_epi8('\t'), semi = _mm256_set1_epi8(';');
#define KIRSAL_MASK(v) \
  static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(v)))
  std::size_t i = 0;
  for (; i + 65 <= size; i += 64) {
    std::uint64_t tw = 0, bw = 0, pw = 0;
    for (unsigned k = 0; k < 64; k += 32) {
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + k));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + k + 1));
      const __m256i lower = _mm256_or_si256(here, bit);
      tw |= KIRSAL_MASK(_mm256_cmpeq_epi8(here, t)) << k;
      bw |= KIRSAL_MASK(_mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi8(here, sp), _mm256_cmpeq_epi8(here, tab)),
                _mm256_cmpeq_epi8(here, semi)))
            << k;
      pw |= KIRSAL_MASK(_mm256_and_si256(
                _mm256_or_si256(_mm256_cmpeq_epi8(lower, lm), _mm256_cmpeq_epi8(lower, lr)),
                _mm256_cmpeq_epi8(_mm256_or_si256(next, bit), lo)))
            << k;
    }
    m.term[i / 64] = tw;
    m.blank[i / 64] = bw;
    m.pair[i / 64] = pw;
  }
#undef KIRSAL_MASK
  return i;
}
#endif

void build_masks(std::string_view data, char term, Masks& m) {
  const std::size_t words = (data.size() + 63) / 64;
  for (auto* v : {&m.term, &m.blank, &m.pair}) v->assign(words, 0);
  std::size_t done = 0;
#if defined(KIRSAL_HAVE_AVX2_MASKS)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) done = masks_avx2(data.data(), data.size(), term, m);
  else
#endif
#if defined(__SSE2__)
  done = masks_sse2(data.data(), data.size(), term, m);
#endif
  masks_scalar(data.data(), done, data.size(), term, m);
}

// The first bit at or after `from`, before `to`, that is set (or, with
// kSet false, clear) in `mask`; `to` when there is none.
template <bool kSet>
inline std::size_t next_bit(const std::vector<std::uint64_t>& mask, std::size_t from,
                            std::size_t to) {
  if (from >= to) return to;
  std::size_t w = from / 64;
  const std::size_t last = (to - 1) / 64;
  std::uint64_t bits = (kSet ? mask[w] : ~mask[w]) & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++w > last) return to;
    bits = kSet ? mask[w] : ~mask[w];
  }
  const std::size_t at = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
  return at < to ? at : to;
}

// The tests on line [s, e) of a buffer with its masks, the raw bytes cleaned
// in thought only: the pieces are the runs of bytes between blanks, which
// are the pieces of the cleaned line, and a key holds no blank, so it lies in
// the raw line exactly where it lies in the cleaned one.
template <typename Text>
void skanuj_surowa(std::string_view data, const Masks& m, std::size_t s, std::size_t e,
                   WpisyMmd& w, const Text& text) {
  const std::size_t first = next_bit<false>(m.blank, s, e);
  if (first == e) return;
  const std::string_view line = data.substr(s, e - s);
  const std::size_t pair = next_bit<true>(m.pair, s, e);
  if (pair == e) {
    const std::string_view rest = data.substr(first, e - first);
    if (!ascii::starts_with_ci(rest, "i-") && !ascii::starts_with_ci(rest, "anim")) return;
  }
  std::string_view czesci[3];
  std::size_t ile = 0;
  for (std::size_t i = first; i < e && ile < 3;) {
    const std::size_t end = next_bit<true>(m.blank, i, e);
    czesci[ile++] = data.substr(i, end - i);
    i = next_bit<false>(m.blank, end, e);
  }
  if (ile < 2 || czesci[0].starts_with("//")) return;

  // " mov " in the cleaned line is a piece "mov" with a piece before and after it.
  bool model = false;
  bool ruch = false;
  for (std::size_t p = pair; p < e; p = next_bit<true>(m.pair, p + 1, e)) {
    if (p + 2 >= e) break;  // the word's third letter is past the line
    const char before = ascii::lower(data[p]);
    const char after = ascii::lower(data[p + 2]);
    if (before == 'm' && after == 'd' && ascii::starts_with_ci(data.substr(p + 2, e - p - 2), "del"))
      model = true;
    if (!ruch && ((before == 'm' && after == 'v') || (before == 'r' && after == 't')) &&
        p > first && czy_odstep(data[p - 1]) && p + 3 < e && czy_odstep(data[p + 3]))
      ruch = next_bit<false>(m.blank, p + 4, e) < e;
  }

  char lowered[64];
  std::string long_key;
  std::string_view klucz_zlozony;
  if (czesci[0].size() <= sizeof lowered) {
    for (std::size_t i = 0; i < czesci[0].size(); ++i) lowered[i] = ascii::lower(czesci[0][i]);
    klucz_zlozony = std::string_view(lowered, czesci[0].size());
  } else {
    long_key.assign(czesci[0]);
    for (auto& ch : long_key) ch = ascii::lower(ch);
    klucz_zlozony = long_key;
  }
  auto holds = [&](std::string_view key) {
    return key == "model" ? model : model && ascii::contains_ci(line, key);
  };
  zastosuj(czesci, ile, klucz_zlozony, holds, ruch, w, text);
}

// Every line of `data` through the tests, lines ending as for_each_line
// ends them: at CR (an LF after it skipped), or at LF in `lf_mode`.
template <typename Text>
void skanuj_bufor(std::string_view data, bool lf_mode, WpisyMmd& w, const Text& text) {
  thread_local Masks m;  // a run reads thousands of files on each thread
  build_masks(data, lf_mode ? '\n' : '\r', m);
  const std::size_t size = data.size();
  std::size_t start = 0;
  for (std::size_t t = next_bit<true>(m.term, 0, size); t < size;
       t = next_bit<true>(m.term, t + 1, size)) {
    skanuj_surowa(data, m, start, t, w, text);
    start = t + 1;
    if (!lf_mode && start < size && data[start] == '\n') ++start;
  }
  if (start < size) skanuj_surowa(data, m, start, size, w, text);  // no terminator needed
}

std::string as_is(std::string_view s) { return std::string(s); }

constexpr std::uint64_t kWholeFile = 16 << 20;

}  // namespace

void skanuj_linie_mmd(std::string linia, WpisyMmd& w) {
  oczysc_linie(linia);
  if (linia.empty() || linia.starts_with("//")) return;
  skanuj(linia, fold_case(linia), w, as_is);
}

void skanuj_oczyszczona(std::string_view linia, WpisyMmd& w) {
  skanuj(linia, fold_case(linia), w, as_is);
}

WpisyMmd czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                          WarningSink* warnings) {
  WpisyMmd wpisy;
  // A vehicle file has tens of each: room for them at once, not step by step.
  wpisy.wpisy_anim.reserve(16);
  wpisy.wpisy_ruchu.reserve(64);
  wpisy.wpisy_lampek.reserve(64);
  auto file = fs.open_read(path);
  if (!file) {
    if (warnings) warnings->warning(warning_cannot_read(path));
    return wpisy;
  }
  if (file->size() == 0) return wpisy;
  const std::uint64_t size = file->size();

  bool failed = false;
  if (size <= kWholeFile) {
    // A vehicle file is small: one read, and its lines are looked at in place.
    ByteBuffer buffer(static_cast<std::size_t>(size));
    const std::int64_t n = file->read_at(0, buffer.data(), size);
    failed = n < 0;
    if (!failed) {
      const std::string_view data(buffer.data(), static_cast<std::size_t>(n));
      if (codec.ascii_keys_exact() && !moze_miec_bloki(data)) {
        // Cut and search the bytes as they are; decode only what is kept.
        auto text = [&](std::string_view piece) { return codec.decode(piece); };
        skanuj_bufor(data, std::memchr(data.data(), '\r', data.size()) == nullptr, wpisy, text);
      } else {
        failed = !skanuj_wierszami(fs, codec, path, *file, &data, warnings, wpisy);
      }
    }
  } else {
    failed = !skanuj_wierszami(fs, codec, path, *file, nullptr, warnings, wpisy);
  }
  if (failed) {
    // Half-read entries would give false findings: treat the file as unread.
    if (warnings) warnings->warning(warning_cannot_read(path));
    return WpisyMmd{};
  }
  return wpisy;
}

}  // namespace kirsal
