#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace kirsal {

/// Sorts places lewy..prawy (0-based, both included) of tabl in the order of
/// `collation`, exactly as the first-element-pivot quicksort of the program
/// places them, without deep recursion. Up to `jobs` threads compute the
/// sort keys of a long list.
void SortowanieSzybkie(std::vector<std::string>& tabl, long lewy, long prawy,
                       const Collation& collation, unsigned jobs = 1);

/// The same order from sort keys computed beforehand: keys[k] is the
/// path_sort_key of tabl[k], all of them with one `shared`.
void sort_by_keys(std::vector<std::string>& tabl, std::vector<std::string> keys);

/// The sort key of `path` in the order of `collation`, its first `shared`
/// bytes left out: a folder, ending with a separator, that every path of the
/// list begins with. Whichever such folder is left out, the keys order the
/// paths the same: a key holds the weights of the whole string level by
/// level, and no collation joins a separator with what follows it, so equal
/// beginnings weigh the same.
std::string path_sort_key(const Collation& collation, std::string_view path, std::size_t shared);

/// The length of the folder that all of `paths` begin with, up to and with
/// its last separator; 0 when they share none.
std::size_t shared_folder_length(std::span<const std::string> paths);

}  // namespace kirsal
