#pragma once

#include <string>
#include <vector>

#include "platform/text.h"

namespace kirsal {

/// Sorts places lewy..prawy (0-based, both included) of tabl in the order of
/// `collation`, exactly as the first-element-pivot quicksort of the program
/// places them, without deep recursion. Up to `watki` threads compute the
/// sort keys of a long list.
void SortowanieSzybkie(std::vector<std::string>& tabl, long lewy, long prawy,
                       const Collation& collation, unsigned watki = 1);

}  // namespace kirsal
