// The Windows build folds case from a generated table; it must fold exactly as
// ICU does here, or a name would match on one side and not on the other.
// When this fails after an ICU upgrade, regenerate the table with
// tools/gen_casefold.cpp.

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>

namespace {

struct FoldPair {
  char32_t from;
  char32_t to;
};

constexpr FoldPair kFoldTable[] = {
#include "platform/casefold_table.inc"
};

TEST(CaseFoldTable, FoldsEveryCodePointAsIcu) {
  ASSERT_TRUE(std::is_sorted(std::begin(kFoldTable), std::end(kFoldTable),
                             [](const FoldPair& a, const FoldPair& b) { return a.from < b.from; }));
  const FoldPair* next = std::begin(kFoldTable);
  int wrong = 0;
  for (UChar32 c = 0; c <= 0x10FFFF && wrong < 10; ++c) {
    char32_t table = static_cast<char32_t>(c);
    if (next != std::end(kFoldTable) && next->from == static_cast<char32_t>(c))
      table = (next++)->to;
    const auto icu = static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    if (table != icu) {
      ADD_FAILURE() << "U+" << std::hex << c << ": table U+" << static_cast<unsigned>(table)
                    << ", ICU U+" << static_cast<unsigned>(icu);
      ++wrong;
    }
  }
}

}  // namespace
