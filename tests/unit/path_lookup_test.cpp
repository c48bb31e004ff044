#include <gtest/gtest.h>

#include "platform/path_lookup.h"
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
  } cases[] = {
      {"lok/kabina.t3d", base + "Lok/Kabina.T3D"},
      {"Lok/exact.t3d", base + "Lok/exact.t3d"},     // the exact name wins
      {"lok\\sub\\part.t3d", base + "Lok/Sub/Part.t3d"},  // "\\" separates on Linux too
      {"lok/Dwa.t3d", base + "Lok/DWA.T3D"},          // several match: first in code-point order
      {"lok/brak.t3d", base + "Lok/brak.t3d"},        // nothing matches: kept as written
      {"lok//kabina.t3d", base + "Lok//Kabina.T3D"},  // doubled separators stay
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_ignoring_case(fs, base, c.relative), c.expected) << c.relative;
  EXPECT_EQ(resolve_folder_ignoring_case(fs, base, "lok"), base + "Lok/");
}

}  // namespace
}  // namespace kirsal
