#pragma once
// A vehicle file read line by line, with its included files in place, its
// blocks joined and its cab sections read.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/mmd_scanner.h"
#include "platform/line_cutter.h"

namespace kirsal {

/// Where the first line of `dane` (whole lines of a vehicle file) begins
/// that may hold a block, an include or a cab section, or dane.size() when
/// none may: the lines before it are read by their lines alone.
std::size_t poczatek_blokow(std::string_view dane, LineEnds ends);

/// The lines of the vehicle file at `path`, one by one in order, into
/// `wpisy`: includes put in place (below the file's folder; an included file
/// that is missing or cannot be read gives a warning and adds nothing), then
/// blocks joined and sections read.
class WierszeMmd {
 public:
  WierszeMmd(FileSystem& fs, const Codec& codec, const std::string& path, WarningSink* warnings,
             WpisyMmd& wpisy);
  ~WierszeMmd();
  /// The file's next line, raw.
  void linia(std::string_view surowa);
  /// After the file's last line.
  void koniec();

 private:
  struct Stan;
  std::unique_ptr<Stan> stan_;
};

}  // namespace kirsal
