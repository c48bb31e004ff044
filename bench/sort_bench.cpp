// The vehicle list sort on a list the size of the largest installations, in
// the orders a folder walk tends to produce: already sorted, reversed, mixed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"
#include "run/sort.h"

namespace {

constexpr long kPaths = 65536;

// Built on the first call and kept until exit, so the prepared order and the measured sorts follow
// the same rules.
const kirsal::Collation& collation() {
  static const std::unique_ptr<kirsal::Collation> c = kirsal::Collation::for_user_locale();
  return *c;
}

// Paths as the discovery lists them: shared folders, mixed letter case.
std::vector<std::string> paths() {
  static const char* const kKinds[] = {"Elektryczne", "spalinowe", "EZT", "Wagony_osobowe",
                                       "wagony_towarowe"};
  static const char* const kMakers[] = {"Korvel", "strana", "Mitorba", "LENDOR",
                                        "Syka",   "Ulfen",  "gorpa",   "Wiro"};
  std::vector<std::string> v;
  v.reserve(kPaths);
  // The fixed seed gives each call the same list, so the benchmarks differ in order, not in paths.
  std::uint64_t s = 42;
  auto next = [&s] {
    // A linear congruential step, modulo 2^64 by unsigned wrap. Its low bits repeat in short
    // cycles (the lowest merely alternates), which % 2 below would show, so only the top 31 bits
    // are returned.
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return s >> 33;
  };
  for (long i = 0; i < kPaths; ++i) {
    std::string p = "/srv/symulator/dane/Dynamic/";
    p += kKinds[next() % 5];
    p += '/';
    p += kMakers[next() % 8];
    p += '/';
    // With 5 kinds, 8 makers and 800 names there are 32000 possible folders, about two paths for
    // each.
    p += (next() % 2 ? "EU" : "et") + std::to_string(next() % 400);
    p += '/';
    p += "wariant_" + std::to_string(next() % 100000) + (next() % 50 ? ".mmd" : ".MMD");
    v.push_back(std::move(p));
  }
  return v;
}

std::vector<std::string> in_order() {
  auto v = paths();
  std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
    return collation().compare(a, b) < 0;
  });
  return v;
}

void run(benchmark::State& state, const std::vector<std::string>& input) {
  for (auto _ : state) {
    state.PauseTiming();
    // The sort works in place, so each iteration needs an unsorted copy, made with the clock
    // stopped.
    std::vector<std::string> v = input;
    state.ResumeTiming();
    // The last index is passed, not the count: 65535 here. Casting before subtracting gives -1 for
    // an empty list instead of wrapping.
    kirsal::SortowanieSzybkie(v, 0, static_cast<long>(v.size()) - 1, collation());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

void BM_Sort_InOrder(benchmark::State& state) {
  // Static because the library may call this function several times while settling the iteration
  // count; the list is built once, outside the timed loop.
  static const auto input = in_order();
  run(state, input);
}

void BM_Sort_Reversed(benchmark::State& state) {
  static const auto input = [] {
    auto v = in_order();
    std::reverse(v.begin(), v.end());
    return v;
  }();
  run(state, input);
}

void BM_Sort_Mixed(benchmark::State& state) {
  static const auto input = paths();
  run(state, input);
}

// The placing alone, from keys made beforehand, as a whole run's listing
// threads make them.
void place(benchmark::State& state, const std::vector<std::string>& input) {
  const std::size_t shared = kirsal::shared_folder_length(input);
  std::vector<std::string> keys;
  // keys[i] belongs to input[i], and each key is made with the same shared length.
  for (const auto& p : input) keys.push_back(kirsal::path_sort_key(collation(), p, shared));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> v = input;
    std::vector<std::string> k = keys;
    state.ResumeTiming();
    // The call takes k over, so each iteration needs its own copy of the keys too.
    kirsal::sort_by_keys(v, std::move(k));
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

void BM_Place_InOrder(benchmark::State& state) {
  static const auto input = in_order();
  place(state, input);
}

void BM_Place_Mixed(benchmark::State& state) {
  static const auto input = paths();
  place(state, input);
}

}  // namespace

BENCHMARK(BM_Sort_InOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_Reversed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Place_InOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Place_Mixed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
