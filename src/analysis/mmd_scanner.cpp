#include "analysis/mmd_scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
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
// line). `text` turns a piece into the text that is stored.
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

// The tests on line [s, e) of a block with its masks, the raw bytes cleaned
// in thought only: the pieces are the runs of bytes between blanks, which
// are the pieces of the cleaned line, and a key holds no blank, so it lies in
// the raw line exactly where it lies in the cleaned one. Every word the tests
// look for inside a line ("model", "mov", "rot") begins with a pair "mo" or
// "ro" (`mo_ro`), and cleaning never makes two letters neighbours, so a line
// without one can feed a test only through its first piece.
template <typename Text>
void skanuj_surowa(std::string_view data, const ByteMasks& m, std::size_t s, std::size_t e,
                   WpisyMmd& w, const Text& text) {
  const std::size_t first = next_bit<false>(m.blank, s, e);
  if (first == e) return;
  const std::string_view line = data.substr(s, e - s);
  const std::size_t pair = next_bit<true>(m.mo_ro, s, e);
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
  for (std::size_t p = pair; p < e; p = next_bit<true>(m.mo_ro, p + 1, e)) {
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

// The masks' storage, kept for the next block: a run reads thousands of
// files on each thread (see thread_spare.h).
struct SpareMasks final : ThreadSpare {
  static constexpr std::size_t kKeptWords = (4u << 20) / 64;  // the masks of 4 MB of text
  ByteMasks masks;
  void release() override { masks = {}; }
};

// Hot: every line of every vehicle file (bench/run.sh; the masks in bench/scan_bench.cpp).
// The lines of a block of whole lines through the tests, on the block's masks.
template <typename Text>
void skanuj_blok(std::string_view block, LineEnds ends, WpisyMmd& w, const Text& text) {
  thread_local SpareMasks spare;
  ByteMasks& m = spare.masks;
  mark_blanks_and_pairs(block, m);
  for_each_line(block, ends, [&](std::string_view line) {
    const auto s = static_cast<std::size_t>(line.data() - block.data());
    skanuj_surowa(block, m, s, s + line.size(), w, text);
  });
  // The masks of one huge line are not kept.
  if (m.blank.capacity() > SpareMasks::kKeptWords) spare.release();
}

std::string as_is(std::string_view s) { return std::string(s); }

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
  const std::string_view rest = linia.substr(nastepny(linia, 0, false));
  return ascii::starts_with_ci(rest, "i-") || ascii::starts_with_ci(rest, "anim");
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

  auto text = [&](std::string_view piece) { return codec.decode(piece); };
  LineBlocks blocks(*file);
  // From the first line that may hold a block, an include or a cab section
  // on, the lines are read one by one, in order. Before it, every line is a
  // line of its own, as both ways read it.
  std::optional<WierszeMmd> wiersze;
  std::string_view block;
  while (blocks.next(block)) {
    if (!wiersze && codec.ascii_keys_exact()) {
      // Cut and search the bytes as they are; decode only what is kept.
      const std::size_t alone = poczatek_blokow(block, blocks.ends());
      skanuj_blok(block.substr(0, alone), blocks.ends(), wpisy, text);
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
    return WpisyMmd{};
  }
  return wpisy;
}

}  // namespace kirsal
