#include "run/sort.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>

#include "run/thread_pool.h"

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

// A key takes microseconds and a run sorts thousands of paths: a long list
// is cut into one slice per thread, each with its own copy of the collation.
std::vector<std::string> sort_keys(const std::string* strings, std::size_t n,
                                   const Collation& collation, unsigned jobs) {
  const std::size_t shared = shared_folder_length({strings, n});
  std::vector<std::string> keys(n);
  constexpr std::size_t kPerThread = 256;
  const std::size_t slices = std::min<std::size_t>(std::max(1u, jobs), n / kPerThread);
  if (slices <= 1) {
    for (std::size_t k = 0; k < n; ++k) keys[k] = path_sort_key(collation, strings[k], shared);
    return keys;
  }
  std::vector<std::unique_ptr<Collation>> copies;
  for (std::size_t t = 1; t < slices; ++t) copies.push_back(collation.clone());
  auto slice = [&](std::size_t t) {
    const Collation& c = t == 0 ? collation : *copies[t - 1];
    for (std::size_t k = n * t / slices; k < n * (t + 1) / slices; ++k)
      keys[k] = path_sort_key(c, strings[k], shared);
  };
  ThreadPool::shared().start(slices, slice).wait();
  return keys;
}

// Places the n strings from `tabl` on by their keys.
void place_by_keys(std::string* tabl, std::size_t n, std::vector<std::string>& keys) {
  if (n < 2) return;
  std::vector<std::size_t> perm(n);
  std::iota(perm.begin(), perm.end(), std::size_t{0});

  // Where no two strings compare equal the sorted order is unique, and any
  // sort reaches it; only ties need the quicksort's own steps. The check sorts
  // on the side, so that the quicksort still starts from the original order.
  //
  // The keys' first eight bytes, as a number, settle most comparisons: a
  // shorter key counts as padded with zero bytes, which orders as the bytes
  // do, and equal numbers leave it to the whole keys.
  std::vector<std::pair<std::uint64_t, std::size_t>> by_head(n);
  for (std::size_t k = 0; k < n; ++k) {
    std::uint64_t head = 0;
    for (std::size_t b = 0; b < 8; ++b)
      head = head << 8 | (b < keys[k].size() ? static_cast<unsigned char>(keys[k][b]) : 0u);
    by_head[k] = {head, k};
  }
  std::sort(by_head.begin(), by_head.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : keys[a.second] < keys[b.second];
  });
  std::vector<std::size_t> order(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = by_head[k].second;
  bool ties = false;
  for (std::size_t k = 1; k < n && !ties; ++k) ties = keys[order[k - 1]] == keys[order[k]];
  if (ties) {
    quicksort(keys, perm, 0, static_cast<long>(n) - 1);
    order = perm;
  }
  std::vector<std::string> sorted(n);
  for (std::size_t k = 0; k < n; ++k) sorted[k] = std::move(tabl[order[k]]);
  for (std::size_t k = 0; k < n; ++k) tabl[k] = std::move(sorted[k]);
}

}  // namespace

void SortowanieSzybkie(std::vector<std::string>& tabl, long lewy, long prawy,
                       const Collation& collation, unsigned jobs) {
  if (lewy >= prawy) return;
  const auto n = static_cast<std::size_t>(prawy - lewy + 1);
  std::string* const range = &tabl[static_cast<std::size_t>(lewy)];
  std::vector<std::string> keys = sort_keys(range, n, collation, jobs);
  place_by_keys(range, n, keys);
}

void sort_by_keys(std::vector<std::string>& tabl, std::vector<std::string> keys) {
  place_by_keys(tabl.data(), tabl.size(), keys);
}

std::string path_sort_key(const Collation& collation, std::string_view path, std::size_t shared) {
  return collation.sort_key(path.substr(shared));
}

std::size_t shared_folder_length(std::span<const std::string> paths) {
  if (paths.empty()) return 0;
  const std::string& first = paths[0];
  std::size_t shared = first.size();
  for (const std::string& s : paths.subspan(1)) {
    std::size_t i = 0;
    while (i < shared && i < s.size() && s[i] == first[i]) ++i;
    shared = i;
    if (shared == 0) break;
  }
  for (std::size_t i = shared; i > 0; --i)
    if (first[i - 1] == '/' || first[i - 1] == '\\') return i;
  return 0;
}

}  // namespace kirsal
