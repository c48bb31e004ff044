#pragma once
// Reading one vehicle definition file into its model names and rows.

#include <string>

#include "analysis/budget.h"
#include "analysis/wpisy_mmd.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

class WarningSink;

/// Reads the vehicle definition file at `path`. A file that cannot be read
/// yields no entries and a warning; one past the vehicle's limits keeps what
/// was read within them, with a warning.
WpisyMmd czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                          WarningSink* warnings);
/// The same into `wpisy`, whatever it held dropped and its storage used
/// again: a run reads thousands of vehicle files on each thread.
void czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                      WarningSink* warnings, WpisyMmd& wpisy);
/// The same within `budget`: stopped, what `wpisy` holds is to be dropped.
void czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                      WarningSink* warnings, WpisyMmd& wpisy, Budget& budget);

}  // namespace kirsal
