#pragma once
// A vehicle file read line by line, with its included files in place, its
// blocks joined and its cab sections read.

#include <memory>
#include <string>
#include <string_view>

#include "analysis/mmd_scanner.h"

namespace kirsal {

/// Whether the bytes of a vehicle file may hold a block, an include or a cab
/// section line; a file without any is read by its lines alone.
bool moze_miec_bloki(std::string_view dane);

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
