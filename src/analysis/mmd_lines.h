#pragma once
// A vehicle file read line by line, with its included files in place, its
// blocks joined and its cab sections read.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/ascii_ci.h"
#include "analysis/budget.h"
#include "analysis/mmd_scanner.h"
#include "analysis/wpisy_mmd.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

class WarningSink;

/// The first piece of an include line.
inline constexpr std::string_view kSlowoDolaczenia = "include";

/// A vehicle file is read line by line (WierszeMmd) from the first line on
/// that may open a block, hold an include or start a cab section; the lines
/// before it are read by their lines alone. On a raw line whose keys are
/// ASCII bytes (Codec::ascii_keys_exact), that is a line whose first piece
/// begins `od_pierwszego` (the bytes from there on) and passes this test, or
/// whose last byte that is no blank is '{' (moze_otworzyc_blok).
inline bool moze_dolaczac_lub_dzielic(std::string_view od_pierwszego) {
  // Only the piece's start is known: "include:" or "cab1definition:x" pass too.
  return ascii::starts_with_ci(od_pierwszego, kSlowoDolaczenia) ||
         sekcja_kabiny(od_pierwszego.substr(0, kKluczeSekcji[0].size())) >= 0;
}
inline bool moze_otworzyc_blok(char ostatni) { return ostatni == '{'; }

/// The lines of the vehicle file at `path`, one by one in order from line
/// `pierwsza_linia`, into `wpisy`: includes put in place (below the file's
/// folder, read line by line; an included file that is missing or cannot be
/// read gives a warning and adds nothing), then blocks joined and sections
/// read. Every line, an included one too, is charged to `budget`.
class WierszeMmd {
 public:
  WierszeMmd(FileSystem& fs, const Codec& codec, const std::string& path, WarningSink* warnings,
             WpisyMmd& wpisy, Budget& budget, std::uint64_t pierwsza_linia = 1);
  ~WierszeMmd();
  /// The file's next line, raw. False once the budget is spent: the lines
  /// after it are not to be given.
  bool linia(std::string_view surowa);
  /// After the file's last line.
  void koniec();

 private:
  struct Stan;
  std::unique_ptr<Stan> stan_;
};

}  // namespace kirsal
