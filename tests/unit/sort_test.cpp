#include "run/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>

#include "test_support.h"

namespace kirsal {
namespace {

// The quicksort's steps as written, recursive, comparing through the collation.
void reference(std::vector<std::string>& tabl, long lewy, long prawy, const Collation& c) {
  if (lewy >= prawy) return;
  long i = lewy, j = prawy;
  const std::string pivot = tabl[lewy];
  do {
    while (c.compare(tabl[i], pivot) < 0) ++i;
    while (c.compare(tabl[j], pivot) > 0) --j;
    if (i > j) break;
    std::swap(tabl[i], tabl[j]);
    ++i;
    --j;
  } while (i < j);
  reference(tabl, lewy, j, c);
  reference(tabl, i, prawy, c);
}

std::vector<std::string> random_paths(std::mt19937& rng, std::size_t n, int alphabet) {
  static const char* parts[] = {"lok", "LOK", "Lok", "ezt", "EZT", "ą", "Ą", "ł", "Ł",
                                "z",   "ż",   "Ż",   "_",   "1",   "2", "/", "\\"};
  std::vector<std::string> v;
  for (std::size_t k = 0; k < n; ++k) {
    std::string s = "/gry/dynamic/";
    const int len = 1 + static_cast<int>(rng() % 4);
    for (int p = 0; p < len; ++p) s += parts[rng() % alphabet];
    v.push_back(s + ".mmd");
  }
  return v;
}

TEST(SortowanieSzybkie, PlacesEveryStringWhereTheQuicksortStepsDo) {
  const Collation& c = test::polish_collation();
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = 1 + rng() % 300;
    // Few letters: many duplicates and case variants; separators: deeper shared folders.
    const int alphabet = round % 2 ? 17 : 4;
    auto list = random_paths(rng, n, alphabet);
    if (round % 5 == 0) std::sort(list.begin(), list.end());
    auto expected = list;
    reference(expected, 0, static_cast<long>(n) - 1, c);
    SortowanieSzybkie(list, 0, static_cast<long>(n) - 1, c);
    ASSERT_EQ(list, expected) << "round " << round;
  }
}

// The beginning all paths share is left out of the keys only up to a
// separator: in Czech "ch" is one letter, after "h", so cutting "/d/xc" off
// would put "xch" before "xcz".
TEST(SortowanieSzybkie, ASharedBeginningIsLeftOutOnlyUpToASeparator) {
  test::polish_collation();  // sets LC_ALL once; put back below
  setenv("LC_ALL", "cs_CZ.UTF-8", 1);
  const auto czech = Collation::for_user_locale();
  setenv("LC_ALL", "pl_PL.UTF-8", 1);
  std::vector<std::string> list = {"/d/xch.mmd", "/d/xcz.mmd"};
  auto expected = list;
  reference(expected, 0, 1, *czech);
  ASSERT_EQ(expected, (std::vector<std::string>{"/d/xcz.mmd", "/d/xch.mmd"}));
  SortowanieSzybkie(list, 0, 1, *czech);
  EXPECT_EQ(list, expected);
}

TEST(SortowanieSzybkie, KeysFromSeveralThreadsPlaceEveryStringTheSame) {
  const Collation& c = test::polish_collation();
  std::mt19937 rng(99);
  for (const unsigned jobs : {2u, 8u, 64u}) {
    auto list = random_paths(rng, 5000, 4);
    auto expected = list;
    reference(expected, 3, 4990, c);
    SortowanieSzybkie(list, 3, 4990, c, jobs);
    ASSERT_EQ(list, expected) << jobs << " threads";
  }
}

TEST(SortByKeys, PlacesByTheKeysBytesOfAnyLengthZeroBytesToo) {
  // Keys that share long beginnings, some holding zero bytes or ending where
  // another goes on with them, as the fallback keys of Windows do.
  std::mt19937 rng(7);
  const char alphabet[] = {'\0', '\x01', 'a', '\xff'};
  for (int round = 0; round < 50; ++round) {
    std::set<std::string> unique;
    while (unique.size() < 200) {
      std::string key(rng() % 3 ? 17 : 0, 'k');  // a shared beginning past the first eight bytes
      for (std::size_t len = rng() % 12; len > 0; --len) key += alphabet[rng() % 4];
      unique.insert(key);
    }
    std::vector<std::string> keys(unique.begin(), unique.end());  // in byte order
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < keys.size(); ++k) expected.push_back(std::to_string(k));
    std::vector<std::size_t> mixed(keys.size());
    std::iota(mixed.begin(), mixed.end(), std::size_t{0});
    std::shuffle(mixed.begin(), mixed.end(), rng);
    std::vector<std::string> tabl, shuffled_keys;
    for (std::size_t k : mixed) {
      tabl.push_back(expected[k]);
      shuffled_keys.push_back(keys[k]);
    }
    sort_by_keys(tabl, shuffled_keys);
    ASSERT_EQ(tabl, expected) << "round " << round;
  }
}

TEST(SortowanieSzybkie, SortsOnlyItsRange) {
  const Collation& c = test::polish_collation();
  std::vector<std::string> v{"z", "c", "b", "a", "0"};
  SortowanieSzybkie(v, 1, 3, c);
  EXPECT_EQ(v, (std::vector<std::string>{"z", "a", "b", "c", "0"}));
  std::vector<std::string> one{"x"};
  SortowanieSzybkie(one, 0, 0, c);
  SortowanieSzybkie(one, 0, -1, c);
  EXPECT_EQ(one, std::vector<std::string>{"x"});
}

TEST(SortowanieSzybkie, EdgeCases) {
  const Collation& c = test::polish_collation();
  using V = std::vector<std::string>;
  const struct {
    V in, out;
  } cases[] = {
      {{"b", "a"}, {"a", "b"}},
      {{"Lok", "lok"}, {"lok", "Lok"}},  // equal ignoring case: the steps exchange them
      {{"a", "b", "c"}, {"a", "b", "c"}},
      {{"c", "b", "a"}, {"a", "b", "c"}},
      {{"x", "x", "x"}, {"x", "x", "x"}},
      {{"ż", "z", "ź", "a", "ą", "ł", "l", "m"}, {"a", "ą", "l", "ł", "m", "z", "ź", "ż"}},
  };
  for (const auto& k : cases) {
    V v = k.in;
    SortowanieSzybkie(v, 0, static_cast<long>(v.size()) - 1, c);
    EXPECT_EQ(v, k.out);
  }
}

TEST(SortowanieSzybkie, DeepRangesInOrderAndReversedWithCaseTies) {
  // Each range peels one string at a time: the nested calls would be as
  // deep as the list is long.
  const Collation& c = test::polish_collation();
  std::vector<std::string> v;
  for (int k = 0; k < 3000; ++k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "/dynamic/p%05d.mmd", k);
    v.push_back(buf);
  }
  v.push_back("/dynamic/P02999.MMD");  // a tie, so the quicksort's own steps run
  for (bool reversed : {false, true}) {
    auto list = v;
    if (reversed) std::reverse(list.begin(), list.end());
    auto expected = list;
    reference(expected, 0, static_cast<long>(expected.size()) - 1, c);
    SortowanieSzybkie(list, 0, static_cast<long>(list.size()) - 1, c);
    EXPECT_EQ(list, expected);
  }
}

TEST(SortowanieSzybkie, SixtyFiveThousandPathsInOrderAndReversed) {
  const Collation& c = test::polish_collation();
  std::vector<std::string> v;
  for (int k = 0; k < 65536; ++k)
    v.push_back("/dynamic/grupa/lok" + std::to_string(100000 + k) + ".mmd");
  auto sorted = v;
  SortowanieSzybkie(sorted, 0, 65535, c);
  EXPECT_EQ(sorted, v);
  std::reverse(sorted.begin(), sorted.end());
  SortowanieSzybkie(sorted, 0, 65535, c);
  EXPECT_EQ(sorted, v);
}

}  // namespace
}  // namespace kirsal
