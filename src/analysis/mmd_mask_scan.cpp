#include "analysis/mmd_mask_scan.h"

#include <algorithm>
#include <array>
#include <bit>

#include "analysis/ascii_ci.h"
#include "analysis/mmd_entries.h"
#include "analysis/mmd_lines.h"
#include "analysis/mmd_scanner.h"
#include "analysis/oczysc_linie.h"
#include "platform/byte_scan.h"

namespace kirsal {

namespace {

const LetterPairs& anchor_pairs() {
  static const LetterPairs pairs(
      std::span<const LetterPair>(kParyKotwic.first.data(), kParyKotwic.second));
  return pairs;
}

// The first bytes of a line's first piece that are worth a look: those that
// may give a row through that piece, and those of the words that send the
// file to be read line by line.
constexpr auto kWorthALook = [] {
  std::array<bool, 256> worth = kPierwszeLitery;
  auto add = [&](char c) {
    worth[static_cast<unsigned char>(c)] = true;
    worth[static_cast<unsigned char>(c - 'a' + 'A')] = true;
  };
  add(kSlowoDolaczenia[0]);
  for (const std::string_view k : kKluczeSekcji) add(k[0]);
  return worth;
}();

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
  const std::size_t at = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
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
  const std::size_t at = w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits));
  return at >= from ? at : to;
}

// The line ends before a byte, counted a word at a time as the scan moves
// on. Line ends are a few in a word: one step each costs less than a
// population count without its instruction, which baseline x86-64 lacks.
class LineEndCount {
 public:
  explicit LineEndCount(const std::vector<std::uint64_t>& ends) : ends_(ends) {}
  /// The line ends before byte `at`; `at` never goes back.
  std::uint64_t before(std::size_t at) {
    const std::size_t w = at / 64;
    for (; word_ < w; ++word_) counted_ += ones(ends_[word_]);
    const std::size_t bit = at % 64;
    return bit == 0 ? counted_ : counted_ + ones(ends_[w] & ((std::uint64_t{1} << bit) - 1));
  }

 private:
  static std::uint64_t ones(std::uint64_t bits) {
    std::uint64_t n = 0;
    for (; bits != 0; bits &= bits - 1) ++n;
    return n;
  }
  const std::vector<std::uint64_t>& ends_;
  std::size_t word_ = 0;       // the words before it are counted
  std::uint64_t counted_ = 0;  // ... in this
};

// The rows of the line of a block that has its first piece at `first` and
// ends before `e`, with the block's masks, the raw bytes cleaned in thought
// only: the pieces are the runs of bytes between blanks, which are the
// pieces of the cleaned line, and a key holds no blank, so it lies in the
// raw line exactly where it lies in the cleaned one.
template <typename Text>
void skanuj_surowa(std::string_view data, const ByteMasks& m, std::size_t first, std::size_t e,
                   Zrodlo z, WpisyMmd& w, const Text& text) {
  if (first >= e) return;
  const std::string_view line = data.substr(first, e - first);
  const bool przez_pierwszy = pierwszy_zasila(line);
  Cele cele = 0;
  for (std::size_t p = next_bit<true>(m.pairs, first, e); p < e;
       p = next_bit<true>(m.pairs, p + 1, e))
    cele |= cele_przy_parze(data, first, p, e);
  // Most lines with a pair give no row: they are not cut.
  if (!przez_pierwszy && cele == 0) return;
  Kawalki k;
  for (std::size_t i = first; i < e && k.ile < 3;) {
    const std::size_t end = next_bit<true>(m.blank, i, e);
    k.czesci[k.ile++] = data.substr(i, end - i);
    i = next_bit<false>(m.blank, end, e);
  }
  if (k.ile < 2 || k.czesci[0].starts_with("//")) return;
  if (przez_pierwszy) cele |= cele_pierwszego_ascii(k.czesci[0]);
  dodaj_wiersze(cele, k, z, w, text);
}

// The masks' storage, kept for the next block: a run reads thousands of
// files on each thread (see thread_spare.h).
struct SpareMasks final : ThreadSpare {
  static constexpr std::size_t kKeptWords = (4u << 20) / 64;  // the masks of 4 MB of text
  ByteMasks masks;
  void release() override { masks = {}; }
};

// Whether the block's last line has its line end in the block.
bool ends_whole(std::string_view block, LineEnds ends) {
  if (block.empty()) return true;
  if (block.back() == ends.terminator()) return true;
  return ends.end_may_run_on() && block.back() == '\n' && block.size() >= 2 &&
         block[block.size() - 2] == '\r';
}

}  // namespace

// Hot: every line of every vehicle file (bench/run.sh; the masks and the
// whole file in bench/scan_bench.cpp). Most lines can give no row: only the
// lines with a first piece that may, an anchor pair or a brace are looked at,
// and only they are cut.
BlokMaskami skanuj_blok(std::string_view block, LineEnds ends, std::uint64_t pierwsza_linia,
                        const Codec& codec, RowStrings& strings, WpisyMmd& w,
                        std::size_t most_rows) {
  SpareMasks& spare = ThreadSpare::kept<SpareMasks>();
  ByteMasks& m = spare.masks;
  mark_line_masks(block, ends, anchor_pairs(), m);
  auto text = [&](std::string_view piece, std::string& out) {
    strings.room(out, piece.size());
    codec.decode_append(piece, out);
  };
  const std::size_t n = block.size();
  // A line of two bytes with its end gives at most four rows: only a block
  // that may reach the limit counts them line by line.
  const bool near_most_rows = w.wiersze() + 2 * n >= most_rows;
  const std::size_t words = m.firsts.size();
  std::size_t stop = n;
  std::size_t first = 0;  // the first piece of the line of the byte looked at
  LineEndCount line_ends(m.ends);
  auto events = [&](std::size_t word) { return m.firsts[word] | m.pairs[word] | m.brace[word]; };
  std::size_t word = 0;
  std::uint64_t bits = words > 0 ? events(0) : 0;  // of `word`, not yet looked at
  for (;;) {
    while (bits == 0 && ++word < words) bits = events(word);
    if (bits == 0) break;
    const std::size_t p = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    const std::uint64_t bit = bits & (~bits + 1);
    bits ^= bit;
    bool wiersze = false;  // the line may hold an include or start a section
    if (m.firsts[word] & bit) {
      first = p;
      bool look = ((m.pairs[word] | m.brace[word]) & bit) != 0;
      if (kWorthALook[static_cast<unsigned char>(block[p])]) {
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
    skanuj_surowa(block, m, first, e, Zrodlo{0, pierwsza_linia + line_ends.before(first)}, w, text);
    if (near_most_rows && w.wiersze() > most_rows)
      break;  // past the budget's rows, as line by line
    // On after the line's end.
    const std::size_t at = end + 1;
    if (at / 64 != word) {
      word = at / 64;
      if (word >= words) break;
      bits = events(word);
    }
    bits &= ~std::uint64_t{0} << (at % 64);
  }
  std::uint64_t linii = line_ends.before(stop);
  if (stop == n && !ends_whole(block, ends)) ++linii;
  // The masks of one huge line are not kept.
  if (m.blank.capacity() > SpareMasks::kKeptWords) spare.release();
  return {stop, linii};
}

}  // namespace kirsal
