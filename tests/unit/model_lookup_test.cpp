// Which file a vehicle's model name stands for, and which form of it is read.

#include "analysis/model_lookup.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "byte_scan_paths.h"
#include "model_test_support.h"
#include "plain_rules.h"
#include "platform/line_cutter.h"

namespace kirsal::test {
namespace {

using namespace std::string_literals;

// ---------------------------------------------------------------- file names

TEST(ModelFileNames, BinaryNameDropsTheLastFourCharacters) {
  // The last four characters go whatever they are, so "kabina" becomes "ka.e3d". Characters are
  // counted, not bytes: "kółko" has five and leaves "k", where dropping four bytes of UTF-8 would
  // leave "kó". A name shorter than four gives an empty string, which means it has no binary form.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"lok.t3d", "lok.e3d"},
      {"LOK.T3D", "LOK.e3d"},
      {".t3d", ".e3d"},
      {"abcd", ".e3d"},
      {"kabina", "ka.e3d"},
      {"a.b.t3d", "a.b.e3d"},
      {"łódź.t3d", "łódź.e3d"},
      {"kółko", "k.e3d"},
      {"a.x", ""},
      {"", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(nazwa_e3d(name), expected) << name;
}

// Just one "#" goes, and only from the very end, so "e4dcu.t3d##" keeps one and a name that is
// nothing but "#" becomes empty.
TEST(ModelFileNames, OneTrailingHashIsDropped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"e4dcu.t3d#", "e4dcu.t3d"},
      {"e4dcu.t3d", "e4dcu.t3d"},
      {"e4#dcu.t3d", "e4#dcu.t3d"},
      {"e4dcu.t3d##", "e4dcu.t3d#"},
      {"#", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(nazwa_pliku_modelu(name), expected) << name;
}

// ------------------------------------------------------------ form selection

struct SelectionCase {
  const char* what;
  std::map<std::string, std::string> files;  // relative to kKat
  std::string plik_modelu;
  // The form that was read, then its names, with "=1" after a name whose state the text form
  // gives; "(brak)" where neither form could be used.
  std::string expected;
};

const std::string kText = "name: z_tekstu\r\nselfillum: true\r\n";
// The s suffix keeps the four zeros after the name as part of the string; a plain literal would
// end at the first of them.
const std::string kBinary = e3d("hdr", "z_binarnego\0\0\0\0"s);

TEST(ModelSelection, BinaryFirstThenText) {
  // The binary form wins once it has at least 4 bytes, even if no name is found in it; below that
  // it counts as absent and the text form is tried under the same limit. The "#" is dropped before
  // either file name is made, so "m.t3d#" leads to m.e3d. For "a.x" there is no binary name, and a
  // file called ".e3d" in the folder must not be taken for one.
  const std::vector<SelectionCase> cases = {
      {"both forms: binary wins, no states",
       {{"m.e3d", kBinary}, {"m.t3d", kText}},
       "m.t3d",
       "e3d:z_binarnego"},
      {"binary only", {{"m.e3d", kBinary}}, "m.t3d", "e3d:z_binarnego"},
      {"text only", {{"m.t3d", kText}}, "m.t3d", "t3d:z_tekstu=1"},
      {"binary of 0 bytes", {{"m.e3d", ""}, {"m.t3d", kText}}, "m.t3d", "t3d:z_tekstu=1"},
      {"binary of 1 byte", {{"m.e3d", "n"}, {"m.t3d", kText}}, "m.t3d", "t3d:z_tekstu=1"},
      {"binary of 2 bytes", {{"m.e3d", "na"}, {"m.t3d", kText}}, "m.t3d", "t3d:z_tekstu=1"},
      {"binary of 3 bytes", {{"m.e3d", "nam"}, {"m.t3d", kText}}, "m.t3d", "t3d:z_tekstu=1"},
      {"binary of 4 bytes without names wins",
       {{"m.e3d", "nam0"}, {"m.t3d", kText}},
       "m.t3d",
       "e3d:"},
      {"binary without marker wins",
       {{"m.e3d", "EOB3 bez nazw"}, {"m.t3d", kText}},
       "m.t3d",
       "e3d:"},
      {"neither form", {{"inny.t3d", kText}}, "m.t3d", "(brak)"},
      {"text of 3 bytes", {{"m.t3d", "nam"}}, "m.t3d", "(brak)"},
      {"text of 4 bytes without names", {{"m.t3d", "abcd"}}, "m.t3d", "t3d:"},
      {"binary and 0-byte text", {{"m.e3d", ""}, {"m.t3d", ""}}, "m.t3d", "(brak)"},
      {"name of exactly four characters",
       {{".e3d", kBinary}, {".t3d", kText}},
       ".t3d",
       "e3d:z_binarnego"},
      {"name without extension",
       {{"ka.e3d", kBinary}, {"kabina", kText}},
       "kabina",
       "e3d:z_binarnego"},
      {"name without extension, text form",
       {{"kabina.e3d", kBinary}, {"kabina", kText}},
       "kabina",
       "t3d:z_tekstu=1"},
      {"name of three characters: no binary form",
       {{".e3d", kBinary}, {"a.x", kText}},
       "a.x",
       "t3d:z_tekstu=1"},
      {"name of three characters, no text either", {{".e3d", kBinary}}, "a.x", "(brak)"},
      {"trailing # before the binary name",
       {{"m.e3d", kBinary}, {"m.t3d", kText}},
       "m.t3d#",
       "e3d:z_binarnego"},
      {"trailing # before the text name", {{"m.t3d", kText}}, "m.t3d#", "t3d:z_tekstu=1"},
      {"# in the middle stays", {{"m.e3d", kBinary}, {"m.t3d", kText}}, "m#.t3d", "(brak)"},
      {"# in the middle, files with it", {{"m#.t3d", kText}}, "m#.t3d", "t3d:z_tekstu=1"},
      {"only one trailing # goes", {{"m.t3d", kText}}, "m.t3d##", "(brak)"},
      {"only one trailing # goes, file with one", {{"m.t3d#", kText}}, "m.t3d##", "t3d:z_tekstu=1"},
      {"letter case of the name", {{"m.e3d", kBinary}}, "M.T3D", "e3d:z_binarnego"},
      {"subfolder with a backslash", {{"kabiny/k.t3d", kText}}, "kabiny\\k.t3d", "t3d:z_tekstu=1"},
      {"Polish letters in the name", {{"łódź.e3d", kBinary}}, "łódź.t3d", "e3d:z_binarnego"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.add_folder(kKat);
    for (const auto& [name, bytes] : c.files) fs.add_file(kKat + name, bytes);
    RecordingWarnings warnings;
    EXPECT_EQ(read(fs, c.plik_modelu, &warnings), c.expected);
    // A form that is absent or too short is an ordinary case and gives no warning, even when
    // nothing is found at all.
    EXPECT_TRUE(warnings.texts.empty());
  }
}

TEST(ModelSelection, UnreadableFilesCountAsAbsentWithAWarning) {
  struct Case {
    const char* what;
    std::string broken;
    // True when the file refuses to open, false when it opens and then fails while being read.
    bool open_fails;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"binary cannot be opened", "m.e3d", true, "t3d:z_tekstu=1"},
      {"binary cannot be read", "m.e3d", false, "t3d:z_tekstu=1"},
      {"text cannot be opened", "m.t3d", true, "(brak)"},
      {"text cannot be read", "m.t3d", false, "(brak)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.add_file(kKat + "m.t3d", kText);
    // The binary file is added only where it is the broken one. In the text cases the text is then
    // the sole form, and its failure leaves nothing to fall back on.
    if (c.broken == "m.e3d") fs.add_file(kKat + "m.e3d", kBinary);
    (c.open_fails ? fs.cannot_open : fs.read_fails).insert(kKat + c.broken);
    RecordingWarnings warnings;
    EXPECT_EQ(read(fs, "m.t3d", &warnings), c.expected);
    // Exactly one warning, for the broken file: falling back to the text adds none, and neither
    // does the missing binary in the text cases.
    EXPECT_EQ(warnings.texts, std::vector<std::string>{cannot_read(kKat + c.broken)});
  }
}

}  // namespace
}  // namespace kirsal::test
