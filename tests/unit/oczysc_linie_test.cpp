#include "analysis/oczysc_linie.h"

#include <gtest/gtest.h>

namespace kirsal {
namespace {

struct CleanCase {
  const char* input;
  const char* expected;
};

// Test names, not bytes, in the test list.
void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.input; }

class OczyscLinie : public testing::TestWithParam<CleanCase> {};

TEST_P(OczyscLinie, GivesTheCleanLine) {
  std::string linia = GetParam().input;
  oczysc_linie(linia);
  EXPECT_EQ(linia, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, OczyscLinie,
    testing::Values(
        CleanCase{"  models:\tlok1.t3d  ;", "models: lok1.t3d"}, CleanCase{"a;;b", "a b"},
        CleanCase{" x  y   z ", "x y z"}, CleanCase{"\t; \t", ""}, CleanCase{"", ""},
        CleanCase{"\t x", "x"},  // tab then space: one space
        CleanCase{"a\t b", "a b"}, CleanCase{"//name: x", "//name: x"},  // comment mark kept
        CleanCase{"C:\\Gry\\Sym:/x", "C:\\Gry\\Sym:/x"}, CleanCase{"MiXeD Case", "MiXeD Case"},
        // Other control characters and the no-break space are not blanks.
        CleanCase{"a\r\nb", "a\r\nb"}, CleanCase{"a\xC2\xA0 b", "a\xC2\xA0 b"},
        CleanCase{"\x0b x", "\x0b x"}));

TEST(Podziel, CutsAtSingleSpacesOnly) {
  EXPECT_TRUE(podziel("").empty());
  const auto czesci = podziel("i-lampa: kontrolka x");
  ASSERT_EQ(czesci.size(), 3u);
  EXPECT_EQ(czesci[0], "i-lampa:");
  EXPECT_EQ(czesci[1], "kontrolka");
  EXPECT_EQ(czesci[2], "x");
}

}  // namespace
}  // namespace kirsal
