#include "platform/path_lookup.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kirsal {
namespace {

TEST(ResolveIgnoringCase, ExactNameFirstThenTheEntryOnDisk) {
  test::TempDir dir;
  dir.write("Lok/Kabina.T3D", "x");
  dir.write("Lok/exact.t3d", "x");
  dir.write("Lok/EXACT.t3d", "x");
  dir.write("Lok/Sub/Part.t3d", "x");
  dir.write("Lok/dwa.t3d", "x");
  dir.write("Lok/DWA.T3D", "x");
  FileSystem& fs = system_file_system();
  const std::string base = dir.path();
  const struct {
    const char* relative;
    std::string expected;
    bool absent;  // the last name is known to match nothing
  } cases[] = {
      {"lok/kabina.t3d", base + "Lok/Kabina.T3D", false},
      {"Lok/exact.t3d", base + "Lok/exact.t3d", false},          // the exact name wins
      {"lok\\sub\\part.t3d", base + "Lok/Sub/Part.t3d", false},  // "\\" separates on Linux too
      {"lok/Dwa.t3d", base + "Lok/DWA.T3D", false},   // several match: first in code-point order
      {"lok/brak.t3d", base + "Lok/brak.t3d", true},  // nothing matches: kept as written
      {"lok//kabina.t3d", base + "Lok//Kabina.T3D", false},  // doubled separators stay
      {"brak/kabina.t3d", base + "brak/kabina.t3d", false},  // its folder cannot be listed
  };
  const FoldedNamesSource names = [&](const std::string& folder) {
    return FoldedNames::of(fs, folder);
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_ignoring_case(fs, base, c.relative), c.expected) << c.relative;
    for (const FoundPath& found : {find_ignoring_case(fs, base, c.relative),
                                   find_ignoring_case(fs, base, c.relative, names)}) {
      EXPECT_EQ(found.path, c.expected) << c.relative;
      EXPECT_EQ(found.absent, c.absent) << c.relative;
    }
  }
  EXPECT_EQ(resolve_folder_ignoring_case(fs, base, "lok"), base + "Lok/");
}

}  // namespace
}  // namespace kirsal
