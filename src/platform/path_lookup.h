#pragma once
// Finding a file named by the simulator's files, which come from a file system
// that ignores letter case.

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kirsal {

/// `folder` (a path the program already holds, ending with a separator)
/// joined with `relative` (a name from a file; "\\" and "/" both separate).
/// Where the file system tells case apart, each component is the exact name
/// when it exists, else the one entry of its folder that matches ignoring
/// case (the first in code-point order when several do). Components that
/// match nothing are kept as written, so the result names what was looked for.
std::string resolve_ignoring_case(FileSystem& fs, const std::string& folder,
                                  std::string_view relative);

/// `folder` + `name` + separator, with `name` looked up ignoring case as above.
std::string resolve_folder_ignoring_case(FileSystem& fs, const std::string& folder,
                                         std::string_view name);

}  // namespace kirsal
