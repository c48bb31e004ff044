#pragma once
// A vehicle file read line by line, with its included files in place, its
// blocks joined and its cab sections read.

#include <string>
#include <string_view>

#include "analysis/mmd_scanner.h"

namespace kirsal {

/// Whether the bytes of a vehicle file may hold a block, an include or a cab
/// section line; a file without any is read by its lines alone.
bool moze_miec_bloki(std::string_view dane);

/// The entries of the vehicle file at `path`: its lines come from `data`
/// when given (the whole file), else from `file`. False on a read error of
/// the file itself; an included file that cannot be read gives a warning and
/// adds nothing.
bool skanuj_wierszami(FileSystem& fs, const Codec& codec, const std::string& path,
                      InputFile& file, const std::string_view* data, WarningSink* warnings,
                      WpisyMmd& wpisy);

}  // namespace kirsal
