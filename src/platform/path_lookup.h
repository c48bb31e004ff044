#pragma once
// Finding a file named by the simulator's files, which come from a file system
// that ignores letter case.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/file_system.h"

namespace kirsal {

/// A folder's entries by case-folded name, each folded name giving the first
/// entry in code-point order of those that fold to it.
class FoldedNames {
 public:
  /// The entries of `folder`; null when it cannot be listed.
  static std::shared_ptr<const FoldedNames> of(FileSystem& fs, const std::string& folder);
  /// The entry whose name folds to `folded`, or null.
  const std::string* find(const std::string& folded) const;

 private:
  std::unordered_map<std::string, std::string> names_;
};

/// Where a lookup gets a folder's folded names (a cache of one run, say).
using FoldedNamesSource = std::function<std::shared_ptr<const FoldedNames>(const std::string&)>;

/// `folder` (a path the program already holds, ending with a separator)
/// joined with `relative` (a name from a file; "\\" and "/" both separate).
/// Where the file system tells case apart, each component is the exact name
/// when it exists, else the one entry of its folder that matches ignoring
/// case (the first in code-point order when several do). Components that
/// match nothing are kept as written, so the result names what was looked for.
/// Each folder is listed when it is needed.
std::string resolve_ignoring_case(FileSystem& fs, const std::string& folder,
                                  std::string_view relative);

/// What a lookup found: the path, and whether its last component is known to
/// match nothing (its folder was listed and holds no such entry).
struct FoundPath {
  std::string path;
  bool absent = false;
};

/// As resolve_ignoring_case, with whether the file is known to be absent.
FoundPath find_ignoring_case(FileSystem& fs, const std::string& folder, std::string_view relative);
/// The same, with the folders' folded names from `names`.
FoundPath find_ignoring_case(FileSystem& fs, const std::string& folder, std::string_view relative,
                             const FoldedNamesSource& names);

/// `folder` + `name` + separator, with `name` looked up ignoring case as above.
std::string resolve_folder_ignoring_case(FileSystem& fs, const std::string& folder,
                                         std::string_view name);

}  // namespace kirsal
