#include "platform/path_lookup.h"

#include <algorithm>

#include "platform/text.h"

namespace kirsal {

namespace {

bool entry_exists(FileSystem& fs, const std::string& path) {
  return fs.file_exists(path) || fs.folder_exists(path);
}

// The entry of `folder` named `name` ignoring case, or `name` itself.
std::string match_entry(FileSystem& fs, const std::string& folder, std::string_view name) {
  const std::string exact = folder + std::string(name);
  if (name == "." || name == ".." || entry_exists(fs, exact)) return std::string(name);
  const auto listing = fs.list_folder(folder.empty() ? std::string(".") : folder);
  if (!listing) return std::string(name);
  const std::string wanted = fold_case(name);
  const std::string* best = nullptr;
  for (const auto* list : {&listing->subfolders, &listing->files})
    for (const auto& entry : *list)
      if (fold_case(entry) == wanted && (!best || entry < *best)) best = &entry;
  return best ? *best : std::string(name);
}

}  // namespace

std::string resolve_ignoring_case(FileSystem& fs, const std::string& folder,
                                  std::string_view relative) {
  std::string path = folder;
  std::size_t i = 0;
  while (i <= relative.size()) {
    const std::size_t end = std::min(relative.find_first_of("\\/", i), relative.size());
    const std::string_view part = relative.substr(i, end - i);
    const bool last = end >= relative.size();
    if (part.empty()) {
      if (!last) path += kSeparator;  // doubled separators stay, as written
    } else if (fs.ignores_case()) {
      path.append(part);
    } else {
      path += match_entry(fs, path, part);
    }
    if (!last) {
      if (!part.empty()) path += kSeparator;
    }
    i = end + 1;
  }
  return path;
}

std::string resolve_folder_ignoring_case(FileSystem& fs, const std::string& folder,
                                         std::string_view name) {
  std::string path = fs.ignores_case() ? folder + std::string(name) : folder + match_entry(fs, folder, name);
  path += kSeparator;
  return path;
}

}  // namespace kirsal
