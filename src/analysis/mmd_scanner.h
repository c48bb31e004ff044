#pragma once
// A vehicle file's logical lines: blocks over several lines joined, cab
// sections followed, each line through the entry table.

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/ascii_ci.h"
#include "analysis/wpisy_mmd.h"

namespace kirsal {

/// A line whose first piece is one of these starts a cab section.
inline constexpr std::string_view kKluczeSekcji[] = {
    "cab0definition:", "cab1definition:", "cab2definition:"};
/// The cab whose section a line with this first piece starts, or -1.
inline int sekcja_kabiny(std::string_view klucz) {
  constexpr std::size_t kCyfra = 3;  // the cab's digit in the key
  if (klucz.size() != kKluczeSekcji[0].size()) return -1;
  for (const std::string_view k : kKluczeSekcji)
    if (klucz[kCyfra] == k[kCyfra] && ascii::equals_ci(klucz, k)) return k[kCyfra] - '0';
  return -1;
}

/// A vehicle file's lines in order, its included files already in place: a
/// line ending in a piece "{" is joined with the lines after it up to the
/// piece "}" that closes it, each piece "{" on the way opening one more, and
/// the cab section lines say which cabs get the rows. A joined line is held
/// up to its first kLongestHeld bytes, like any line.
class SkanerMmd {
 public:
  explicit SkanerMmd(WpisyMmd& w) : w_(w) {}
  /// The next line, decoded, and where it stands.
  void linia(std::string linia_utf8, Zrodlo z = {});
  /// After the last line: a block still open is a line too.
  void koniec();
  /// Whether the lines given so far end inside a block.
  bool w_bloku() const { return stan_.otwarte > 0; }

  /// What the lines so far have left for the lines after them.
  struct Stan {
    std::string blok;
    Zrodlo zrodlo_bloku;
    std::size_t otwarte = 0;  // the block's braces still open
    bool sekcje = false;      // a section line was seen
    std::uint8_t kabiny = 0;  // the cabs of the rows from here on, once sections began
  };
  const Stan& stan() const { return stan_; }
  /// Back to `stan`, taken before lines whose rows have been taken back.
  void przywroc(Stan stan);

 private:
  void logiczna(const std::string& linia, Zrodlo z);

  WpisyMmd& w_;
  Stan stan_;
};

}  // namespace kirsal
