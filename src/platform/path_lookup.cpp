/*
 * Turns a name written with either separator and any letter case into a path on disk. The walk
 * goes component by component: an exact hit is taken as it is, and otherwise the folder reached so
 * far is looked up through a FoldedNamesSource. Each resolved component becomes part of the folder
 * for the next one, so order matters. On a file system that ignores case nothing is looked up at
 * all.
 */
#include "platform/path_lookup.h"

#include <algorithm>

#include "platform/text.h"

namespace kirsal {

std::shared_ptr<const FoldedNames> FoldedNames::of(FileSystem& fs, const std::string& folder) {
  // An empty folder means the current directory, which can only be listed under a name.
  const auto listing = fs.list_folder(folder.empty() ? std::string(".") : folder);
  if (!listing) return nullptr;
  auto names = std::make_shared<FoldedNames>();
  for (const auto* list : {&listing->subfolders, &listing->files})
    for (const auto& entry : *list) {
      // Subfolders and files share one map. If "README" and "Readme" both fold to "readme", the
      // smaller string, "README", stays whatever order the listing has.
      auto [it, inserted] = names->names_.try_emplace(fold_case(entry), entry);
      if (!inserted && entry < it->second) it->second = entry;
    }
  return names;
}

const std::string* FoldedNames::find(const std::string& folded) const {
  const auto it = names_.find(folded);
  return it == names_.end() ? nullptr : &it->second;
}

namespace {

// The returned function holds `fs` by reference, so it must not outlive it.
FoldedNamesSource listed_each_time(FileSystem& fs) {
  return [&fs](const std::string& folder) { return FoldedNames::of(fs, folder); };
}

// The entry of `folder` named `name` ignoring case, or `name` itself; absent
// when the folder was listed and holds no such entry.
FoundPath match_entry(FileSystem& fs, const std::string& folder, std::string_view name,
                      const FoldedNamesSource& source) {
  const std::string exact = folder + std::string(name);
  if (name == "." || name == ".." || fs.exists(exact)) return {std::string(name), false};
  const auto names = source(folder);
  // A folder that can't be listed proves nothing, so the name isn't reported absent.
  if (!names) return {std::string(name), false};
  const std::string* best = names->find(fold_case(name));
  return best ? FoundPath{*best, false} : FoundPath{std::string(name), true};
}

}  // namespace

FoundPath find_ignoring_case(FileSystem& fs, const std::string& folder, std::string_view relative,
                             const FoldedNamesSource& names) {
  FoundPath found{folder, false};
  std::string& path = found.path;
  std::size_t i = 0;
  // For "Ab\c.txt" the separator at 2 gives "Ab", then `i` = 3 gives "c.txt" with `end` = 8; `i` =
  // 9 ends the loop.
  while (i <= relative.size()) {
    const std::size_t end = std::min(relative.find_first_of("\\/", i), relative.size());
    const std::string_view part = relative.substr(i, end - i);
    const bool last = end >= relative.size();
    if (part.empty()) {
      if (!last) path += kSeparator;  // doubled separators stay, as written
    } else if (fs.ignores_case()) {
      path.append(part);
    } else {
      const FoundPath entry = match_entry(fs, path, part, names);
      path += entry.path;
      // Only the last component counts: a missing folder on the way leaves this false.
      found.absent = last && entry.absent;
    }
    if (!last) {
      if (!part.empty()) path += kSeparator;
    }
    i = end + 1;
  }
  return found;
}

FoundPath find_ignoring_case(FileSystem& fs, const std::string& folder, std::string_view relative) {
  return find_ignoring_case(fs, folder, relative, listed_each_time(fs));
}

std::string resolve_ignoring_case(FileSystem& fs, const std::string& folder,
                                  std::string_view relative) {
  return find_ignoring_case(fs, folder, relative).path;
}

std::string resolve_folder_ignoring_case(FileSystem& fs, const std::string& folder,
                                         std::string_view name) {
  // `name` is matched as one component; separators in it are not split.
  std::string path = fs.ignores_case()
                         ? folder + std::string(name)
                         : folder + match_entry(fs, folder, name, listed_each_time(fs)).path;
  path += kSeparator;
  return path;
}

}  // namespace kirsal
