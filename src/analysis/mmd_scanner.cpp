#include "analysis/mmd_scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/ascii_ci.h"
#include "analysis/mmd_lines.h"
#include "analysis/oczysc_linie.h"
#include "analysis/warnings.h"
#include "platform/byte_scan.h"
#include "platform/line_reader.h"
#include "platform/thread_spare.h"

namespace kirsal {

namespace {

// The six tests, on what they look at in one line: its first three pieces,
// its first piece case-folded, whether it holds a key (`holds`), and whether
// a piece between two others is "mov" or "rot" (" mov " in the cleaned
// line). `text(piece, out)` puts into `out` the text that is stored.
template <typename Holds, typename Text>
void zastosuj(const std::string_view (&czesci)[3], std::size_t ile, std::string_view klucz_zlozony,
              const Holds& holds, bool ruch, WpisyMmd& w, const Text& text) {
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
    if (w.model_glowny.empty() && holds("models:")) text(wartosc, w.model_glowny);
    if (w.model_kabiny1.empty() && holds("cab1model:")) text(wartosc, w.model_kabiny1);
    if (w.model_kabiny2.empty() && holds("cab2model:")) text(wartosc, w.model_kabiny2);
    if (w.model_kabiny0.empty() && holds("cab0model:")) text(wartosc, w.model_kabiny0);
  }
  const bool lampka = klucz_zlozony.starts_with("i-") && klucz.ends_with(':');
  const bool anim = !lampka && klucz_zlozony.starts_with("anim") &&
                    klucz_zlozony.find("prefix:") != std::string_view::npos;
  if (ruch) {
    WpisRuchu& r = w.wpisy_ruchu.emplace_back();
    text(klucz, r.klucz);
    text(wartosc, r.nazwa);
  }
  if (lampka) {
    WpisLampki& on = w.wpisy_lampek.emplace_back();
    text(klucz, on.klucz);
    text(wartosc, on.nazwa);
    on.nazwa += "_on";
    on.oczekiwany = '1';
    WpisLampki& off = w.wpisy_lampek.emplace_back();
    text(klucz, off.klucz);
    text(wartosc, off.nazwa);
    off.nazwa += "_off";
    off.oczekiwany = '2';
  } else if (anim) {
    WpisAnim& a = w.wpisy_anim.emplace_back();
    text(klucz, a.klucz);
    text(wartosc, a.prefiks);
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

// The last bit before `to`, at or after `from`, that is clear in `mask`;
// `to` when there is none.
inline std::size_t last_clear(const std::vector<std::uint64_t>& mask, std::size_t from,
                              std::size_t to) {
  if (from >= to) return to;
  std::size_t w = (to - 1) / 64;
  const std::size_t first = from / 64;
  std::uint64_t bits = ~mask[w] & (~std::uint64_t{0} >> (63 - (to - 1) % 64));
  while (bits == 0) {
    if (w-- == first) return to;
    bits = ~mask[w];
  }
  const std::size_t at = w * 64 + 63 - static_cast<std::size_t>(__builtin_clzll(bits));
  return at >= from ? at : to;
}

// Whether a line may feed a test through its first piece (the bytes from
// there on) alone.
bool pierwszy_zasila(std::string_view od_pierwszego) {
  return ascii::starts_with_ci(od_pierwszego, "i-") || ascii::starts_with_ci(od_pierwszego, "anim");
}

// The tests on the line of a block that has its first piece at `first` and
// ends before `e`, with the block's masks, the raw bytes cleaned in thought
// only: the pieces are the runs of bytes between blanks, which are the
// pieces of the cleaned line, and a key holds no blank, so it lies in the
// raw line exactly where it lies in the cleaned one. Every word the tests
// look for inside a line ("model", "mov", "rot") begins with a pair "mo" or
// "ro" (`mo_ro`), and cleaning never makes two letters neighbours, so a line
// without one can feed a test only through its first piece.
template <typename Text>
void skanuj_surowa(std::string_view data, const ByteMasks& m, std::size_t first, std::size_t e,
                   WpisyMmd& w, const Text& text) {
  if (first >= e) return;
  const std::string_view line = data.substr(first, e - first);
  const bool przez_pierwszy = pierwszy_zasila(line);
  // " mov " in the cleaned line is a piece "mov" with a piece before and after it.
  bool model = false;
  bool ruch = false;
  for (std::size_t p = next_bit<true>(m.mo_ro, first, e); p < e;
       p = next_bit<true>(m.mo_ro, p + 1, e)) {
    if (p + 2 >= e) break;  // the word's third letter is past the line
    const char before = ascii::lower(data[p]);
    const char after = ascii::lower(data[p + 2]);
    if (before == 'm' && after == 'd' &&
        ascii::starts_with_ci(data.substr(p + 2, e - p - 2), "del"))
      model = true;
    if (!ruch && ((before == 'm' && after == 'v') || (before == 'r' && after == 't')) &&
        p > first && czy_odstep(data[p - 1]) && p + 3 < e && czy_odstep(data[p + 3]))
      ruch = next_bit<false>(m.blank, p + 4, e) < e;
  }
  // Most lines with a pair feed no test: they are not cut.
  if (!przez_pierwszy && !model && !ruch) return;
  std::string_view czesci[3];
  std::size_t ile = 0;
  for (std::size_t i = first; i < e && ile < 3;) {
    const std::size_t end = next_bit<true>(m.blank, i, e);
    czesci[ile++] = data.substr(i, end - i);
    i = next_bit<false>(m.blank, end, e);
  }
  if (ile < 2 || czesci[0].starts_with("//")) return;

  // The tests look at the folded first piece only for the starts that
  // pierwszy_zasila looks for: without them it is left empty.
  char lowered[64];
  std::string long_key;
  std::string_view klucz_zlozony;
  if (przez_pierwszy) {
    if (czesci[0].size() <= sizeof lowered) {
      for (std::size_t i = 0; i < czesci[0].size(); ++i) lowered[i] = ascii::lower(czesci[0][i]);
      klucz_zlozony = std::string_view(lowered, czesci[0].size());
    } else {
      long_key.assign(czesci[0]);
      for (auto& ch : long_key) ch = ascii::lower(ch);
      klucz_zlozony = long_key;
    }
  }
  auto holds = [&](std::string_view key) {
    return key == "model" ? model : model && ascii::contains_ci(line, key);
  };
  zastosuj(czesci, ile, klucz_zlozony, holds, ruch, w, text);
}

// The masks' storage, kept for the next block: a run reads thousands of
// files on each thread (see thread_spare.h).
struct SpareMasks final : ThreadSpare {
  static constexpr std::size_t kKeptWords = (4u << 20) / 64;  // the masks of 4 MB of text
  ByteMasks masks;
  void release() override { masks = {}; }
};

// Hot: every line of every vehicle file (bench/run.sh; the masks and the
// whole file in bench/scan_bench.cpp).
// The lines of a block of whole lines through the tests, on the block's
// masks, up to the first line that may open a block, hold an include or
// start a cab section; returns where that line begins (block.size() when
// there is none). Most lines can feed no test: only the lines with a first
// piece that may, a letter pair or a brace are looked at, and only they are
// cut.
template <typename Text>
std::size_t skanuj_blok(std::string_view block, LineEnds ends, WpisyMmd& w, const Text& text) {
  thread_local SpareMasks spare;
  ByteMasks& m = spare.masks;
  mark_line_masks(block, ends, m);
  const std::size_t n = block.size();
  const std::size_t words = m.firsts.size();
  std::size_t stop = n;
  std::size_t first = 0;  // the first piece of the line of the byte looked at
  auto events = [&](std::size_t word) { return m.firsts[word] | m.mo_ro[word] | m.brace[word]; };
  std::size_t word = 0;
  std::uint64_t bits = words > 0 ? events(0) : 0;  // of `word`, not yet looked at
  for (;;) {
    while (bits == 0 && ++word < words) bits = events(word);
    if (bits == 0) break;
    const std::size_t p = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
    const std::uint64_t bit = bits & (~bits + 1);
    bits ^= bit;
    bool wiersze = false;  // the line may hold an include or start a section
    if (m.firsts[word] & bit) {
      first = p;
      bool look = ((m.mo_ro[word] | m.brace[word]) & bit) != 0;
      // What both tests look for begins with one of these letters.
      if (const char c = static_cast<char>(block[p] | 0x20); c == 'i' || c == 'a' || c == 'c') {
        const std::string_view rest = block.substr(p);
        wiersze = moze_dolaczac_lub_dzielic(rest);
        look = look || wiersze || pierwszy_zasila(rest);
      }
      if (!look) continue;
    }
    // The line as the line cutter holds it: from the byte after the line
    // end before it (blanks only up to `first`), at most kLongestHeld bytes.
    const std::size_t before = last_clear(m.blank, 0, first);
    const std::size_t s = before == first ? 0 : before + 1;
    const std::size_t end = next_bit<true>(m.ends, p, n);
    const std::size_t e = std::min(end, s + kLongestHeld);
    const std::size_t last = last_clear(m.blank, first, e);
    if (wiersze || (last < e && moze_otworzyc_blok(block[last]))) {
      stop = s;
      break;
    }
    skanuj_surowa(block, m, first, e, w, text);
    // On after the line's end.
    const std::size_t at = end + 1;
    if (at / 64 != word) {
      word = at / 64;
      if (word >= words) break;
      bits = events(word);
    }
    bits &= ~std::uint64_t{0} << (at % 64);
  }
  // The masks of one huge line are not kept.
  if (m.blank.capacity() > SpareMasks::kKeptWords) spare.release();
  return stop;
}

void as_is(std::string_view piece, std::string& out) { out.assign(piece); }

// The stored strings of the last vehicle file's rows, for the next file's
// rows: a run reads thousands of files on each thread, most of their keys
// and names too long to be held without the heap (see thread_spare.h).
struct SpareStrings final : ThreadSpare {
  static constexpr std::size_t kKept = 4096;
  static constexpr std::size_t kLongestKept = 256;
  std::vector<std::string> strings;
  void release() override { strings = {}; }

  void keep(std::string& s) {
    if (s.capacity() > 15 && s.capacity() <= kLongestKept && strings.size() < kKept)
      strings.push_back(std::move(s));
  }
  // `out`, empty, given room for `size` bytes from a kept string where it may.
  void room(std::string& out, std::size_t size) {
    if (size > out.capacity() && !strings.empty()) {
      out = std::move(strings.back());
      strings.pop_back();
      out.clear();
    }
  }
};

}  // namespace

void skanuj_linie_mmd(std::string linia, WpisyMmd& w) {
  oczysc_linie(linia);
  if (linia.empty() || linia.starts_with("//")) return;
  skanuj_oczyszczona(linia, w);
}

bool moze_zasilic_testy(std::string_view linia) {
  // The filter of skanuj_surowa, on one line without its masks.
  for (std::size_t i = 0; i + 1 < linia.size(); ++i) {
    const char l = static_cast<char>(linia[i] | 0x20);
    if ((l == 'm' || l == 'r') && (linia[i + 1] | 0x20) == 'o') return true;
  }
  return pierwszy_zasila(linia.substr(nastepny(linia, 0, false)));
}

void skanuj_oczyszczona(std::string_view linia, WpisyMmd& w) {
  skanuj(linia, fold_case(linia), w, as_is);
}

WpisyMmd czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                          WarningSink* warnings) {
  WpisyMmd wpisy;
  czytaj_wpisy_mmd(fs, codec, path, warnings, wpisy);
  return wpisy;
}

void czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                      WarningSink* warnings, WpisyMmd& wpisy) {
  for (std::string* s :
       {&wpisy.model_glowny, &wpisy.model_kabiny1, &wpisy.model_kabiny2, &wpisy.model_kabiny0})
    s->clear();
  thread_local SpareStrings spare;
  for (auto& r : wpisy.wpisy_ruchu) spare.keep(r.klucz), spare.keep(r.nazwa);
  for (auto& r : wpisy.wpisy_lampek) spare.keep(r.klucz), spare.keep(r.nazwa);
  for (auto& r : wpisy.wpisy_anim) spare.keep(r.klucz), spare.keep(r.prefiks);
  wpisy.wpisy_anim.clear();
  wpisy.wpisy_ruchu.clear();
  wpisy.wpisy_lampek.clear();
  // A vehicle file has tens of each: room for them at once, not step by step.
  wpisy.wpisy_anim.reserve(16);
  wpisy.wpisy_ruchu.reserve(64);
  wpisy.wpisy_lampek.reserve(64);
  auto file = fs.open_read(path);
  if (!file) {
    if (warnings) warnings->warning(warning_cannot_read(path));
    return;
  }
  if (file->size() == 0) return;

  auto text = [&](std::string_view piece, std::string& out) {
    spare.room(out, piece.size());
    codec.decode_append(piece, out);
  };
  LineBlocks blocks(*file);
  // From the first line that may hold a block, an include or a cab section
  // on, the lines are read one by one, in order. Before it, every line is a
  // line of its own, as both ways read it.
  std::optional<WierszeMmd> wiersze;
  std::string_view block;
  while (blocks.next(block)) {
    if (!wiersze && codec.ascii_keys_exact()) {
      // Cut and search the bytes as they are; decode only what is kept.
      const std::size_t alone = skanuj_blok(block, blocks.ends(), wpisy, text);
      if (alone == block.size()) continue;
      block.remove_prefix(alone);
    }
    if (!wiersze) wiersze.emplace(fs, codec, path, warnings, wpisy);
    for_each_line(block, blocks.ends(), [&](std::string_view line) { wiersze->linia(line); });
  }
  if (wiersze) wiersze->koniec();
  const bool failed = blocks.failed();
  if (failed) {
    // Half-read entries would give false findings: treat the file as unread.
    if (warnings) warnings->warning(warning_cannot_read(path));
    wpisy = WpisyMmd{};
  }
}

}  // namespace kirsal
