#include "run/sort.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace kirsal {

namespace {

// The quicksort's own steps on sort keys, with an explicit stack. Popping
// the left part before the right one keeps the order of the nested calls, so
// strings that compare equal end up where the nested calls put them.
void quicksort(std::vector<std::string>& keys, std::vector<std::size_t>& perm, long lewy,
               long prawy) {
  std::vector<std::pair<long, long>> stack{{lewy, prawy}};
  while (!stack.empty()) {
    const auto [l, r] = stack.back();
    stack.pop_back();
    if (l >= r) continue;
    long i = l;
    long j = r;
    const std::string pivot = keys[static_cast<std::size_t>(l)];
    do {
      while (keys[static_cast<std::size_t>(i)] < pivot) ++i;
      while (keys[static_cast<std::size_t>(j)] > pivot) --j;
      if (i > j) break;
      std::swap(keys[static_cast<std::size_t>(i)], keys[static_cast<std::size_t>(j)]);
      std::swap(perm[static_cast<std::size_t>(i)], perm[static_cast<std::size_t>(j)]);
      ++i;
      --j;
    } while (i < j);
    stack.emplace_back(i, r);  // right part, after
    stack.emplace_back(l, j);  // left part, first
  }
}

}  // namespace

void SortowanieSzybkie(std::vector<std::string>& tabl, long lewy, long prawy,
                       const Collation& collation) {
  if (lewy >= prawy) return;
  const auto n = static_cast<std::size_t>(prawy - lewy + 1);
  std::vector<std::string> keys(n);
  for (std::size_t k = 0; k < n; ++k) keys[k] = collation.sort_key(tabl[lewy + k]);
  std::vector<std::size_t> perm(n);
  std::iota(perm.begin(), perm.end(), std::size_t{0});

  // Where no two strings compare equal the sorted order is unique, and any
  // sort reaches it; only ties need the quicksort's own steps. The check runs
  // on a copy so that the quicksort still starts from the original order.
  std::vector<std::size_t> order = perm;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  bool ties = false;
  for (std::size_t k = 1; k < n && !ties; ++k) ties = keys[order[k - 1]] == keys[order[k]];
  if (ties) {
    quicksort(keys, perm, 0, static_cast<long>(n) - 1);
    order = perm;
  }
  std::vector<std::string> sorted(n);
  for (std::size_t k = 0; k < n; ++k) sorted[k] = std::move(tabl[lewy + order[k]]);
  for (std::size_t k = 0; k < n; ++k) tabl[lewy + k] = std::move(sorted[k]);
}

}  // namespace kirsal
