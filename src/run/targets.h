#pragma once
// Vehicle files and folders named for a run of their own (kirsal-cli's
// arguments, files dropped on a window).

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kirsal {

/// Why `target` cannot be analysed on its own, in the words shown to the
/// user; empty when it can: an existing vehicle file (.mmd) or folder below
/// one of the `dynamic` folders.
std::string target_error(FileSystem& fs, const std::string& target,
                         const std::vector<std::string>& dynamic);

}  // namespace kirsal
