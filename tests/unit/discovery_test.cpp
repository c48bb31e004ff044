/*
 * Tests how the .mmd vehicle files below a data folder are found, put in order and reported.
 * zbierz_pliki_mmd walks folders breadth first, optionally on several threads, and
 * wszystkie_pliki_mmd builds on such a listing by finding the Dynamic folders, sorting the result
 * and telling an observer about phases and warnings. In-memory file systems serve where faults or
 * exact spellings matter, while temporary folders on disk serve where symbolic links and folder
 * identity do. Expected lists are compared in order, so a change in traversal or collation shows
 * up here.
 */
#include "run/discovery.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "run/config.h"
#include "run/sort.h"
#include "test_support.h"

namespace kirsal {
namespace {

using Strings = std::vector<std::string>;

// Files of one level come before those of the next, so b/g/deep.mmd is last although b sorts
// before c. A name needs the dot: ".mmd" alone counts, while "xmmd" and "lok.mmd.bak" do not.
TEST(ZbierzPlikiMmd, ListsLevelByLevelAndMatchesTheExtensionIgnoringCase) {
  test::FakeFileSystem fs;
  const std::string d = "/gry/Dynamic/";
  fs.add_file(d + "b/g/deep.mmd", "");
  fs.add_file(d + "a/lok.MMD", "");
  fs.add_file(d + "a/lok.mmd.bak", "");
  fs.add_file(d + "a/.mmd", "");
  fs.add_file(d + "a/xmmd", "");
  fs.add_file(d + "top.mmd", "");
  fs.add_folder(d + "c/empty");
  fs.add_file(d + "c/x.Mmd", "");
  Strings found;
  zbierz_pliki_mmd(fs, d, found, nullptr);
  EXPECT_EQ(found, (Strings{d + "top.mmd", d + "a/.mmd", d + "a/lok.MMD", d + "c/x.Mmd",
                            d + "b/g/deep.mmd"}));
}

TEST(ZbierzPlikiMmd, SeveralThreadsListInTheSameOrder) {
  test::TempDir dir;
  for (int a = 0; a < 40; ++a)
    for (int b = 0; b < 3; ++b) {
      const std::string f = "Dynamic/g" + std::to_string(a) + "/v" + std::to_string(b) + "/";
      // The number varies with the folder, e.g. a = 3 gives 21 % 5 = 1, so p1.mmd.
      dir.write(f + "p" + std::to_string(a * 7 % 5) + ".mmd", "");
      if (b == 1) dir.write(f + "m/x.MMD", "");
    }
  dir.write("Dynamic/top.mmd", "");
  // A link back up: the folder behind it is listed once, by whichever path comes first.
  std::filesystem::create_directory_symlink(dir.path() + "Dynamic/g3",
                                            dir.path() + "Dynamic/g1/v2/do_g3");
  Strings one, many;
  zbierz_pliki_mmd(system_file_system(), dir.path() + "Dynamic/", one, nullptr, 1);
  zbierz_pliki_mmd(system_file_system(), dir.path() + "Dynamic/", many, nullptr, 8);
  // One top.mmd, a p file in each of the 40 * 3 v folders and an x.MMD for each of the 40 folders
  // with b == 1: 161. Listing g3 again through the link would raise the count.
  EXPECT_EQ(one.size(), 1u + 40 * 3 + 40);
  EXPECT_EQ(many, one);
}

// An exception that escapes a std::thread ends the process, so the one thrown while listing must
// be carried back to the caller, with one job as with four.
TEST(ZbierzPlikiMmd, AListingThatThrowsEndsTheWalkOnEveryThread) {
  struct Throwing : test::FakeFileSystem {
    std::optional<FolderListing> list_folder(const std::string& path) override {
      // Folder paths reach list_folder with a trailing slash; without it here the comparison would
      // not match and nothing would be thrown.
      if (path == "/d/b/") throw std::bad_alloc();
      return FakeFileSystem::list_folder(path);
    }
  };
  for (const unsigned jobs : {1u, 4u}) {
    Throwing fs;
    for (const char* f : {"/d/a/x.mmd", "/d/b/y.mmd", "/d/c/d/z.mmd"}) fs.add_file(f, "");
    Strings found;
    EXPECT_THROW(zbierz_pliki_mmd(fs, "/d/", found, nullptr, jobs), std::bad_alloc);
  }
}

TEST(WszystkiePlikiMmd, KeysFromTheListingThreadsSortAsTheWholeListDoes) {
  test::TempDir dir;
  for (int a = 0; a < 30; ++a)
    for (const char* name : {"lok.mmd", "LOK.mmd", "Łódź.mmd", "lodz.MMD"})
      dir.write("Dynamic/g" + std::to_string(a % 7) + "/s" + std::to_string(a) + "/" + name, "");
  // A second spelling of the folder, so the sorted list has to merge files from both roots: 30 * 4
  // + 1 = 121 paths.
  dir.write("dynamic/inny.mmd", "");
  Strings expected;
  zbierz_pliki_mmd(system_file_system(), {dir.path() + "Dynamic/", dir.path() + "dynamic/"},
                   expected, nullptr);
  // The upper bound is inclusive, 120 for 121 paths. The cast comes before the subtraction so that
  // an empty list would give -1 instead of wrapping round.
  SortowanieSzybkie(expected, 0, static_cast<long>(expected.size()) - 1, test::polish_collation());
  for (const unsigned jobs : {1u, 8u}) {
    test::RecordingObserver obs;
    Strings pliki;
    wszystkie_pliki_mmd(system_file_system(), dir.path(), pliki, test::polish_collation(), obs,
                        jobs);
    EXPECT_EQ(pliki, expected) << jobs << " threads";
  }
}

TEST(WszystkiePlikiMmd, SortsAndShowsBothPhases) {
  test::FakeFileSystem fs;
  std::string deep = "/gry/dynamic/";
  for (int k = 0; k < 10; ++k) deep += "p" + std::to_string(k) + "/";
  fs.add_file(deep + "a.mmd", "");
  fs.add_file("/gry/dynamic/Zebra.mmd", "");
  fs.add_file("/gry/dynamic/ąb/x.mmd", "");
  test::RecordingObserver obs;
  Strings pliki;
  wszystkie_pliki_mmd(fs, "/gry/", pliki, test::polish_collation(), obs);
  // Polish collation puts ą before p and p before Z. Plain byte order would give exactly the
  // reverse: Zebra, p0, ąb.
  EXPECT_EQ(pliki, (Strings{"/gry/dynamic/ąb/x.mmd", deep + "a.mmd", "/gry/dynamic/Zebra.mmd"}));
  EXPECT_EQ(obs.events, (Strings{"phase:FAZA - wypisywanie plików mmd...", "events",
                                 "phase:FAZA - Sortowanie plików mmd...", "events"}));
}

TEST(WszystkiePlikiMmd, NoFilesOrNoFolderSkipsTheSortPhase) {
  // The first round has no Dynamic folder at all, the second has one holding only an empty
  // subfolder; both must look the same to the observer.
  for (bool folder : {false, true}) {
    test::FakeFileSystem fs;
    if (folder) fs.add_folder("/gry/Dynamic/pusty/");
    test::RecordingObserver obs;
    Strings pliki;
    wszystkie_pliki_mmd(fs, "/gry/", pliki, test::polish_collation(), obs);
    EXPECT_TRUE(pliki.empty());
    EXPECT_EQ(obs.events, (Strings{"phase:FAZA - wypisywanie plików mmd...", "events"}));
    EXPECT_EQ(obs.label1, "FAZA - wypisywanie plików mmd...");
  }
}

TEST(WszystkiePlikiMmd, FindsDynamicInAnyCaseAndSpellsItAsOnDisk) {
  test::TempDir dir;
  dir.write("Dynamic/lok/lok.mmd", "");
  test::RecordingObserver obs;
  Strings pliki;
  wszystkie_pliki_mmd(system_file_system(), dir.path(), pliki, test::polish_collation(), obs);
  EXPECT_EQ(pliki, Strings{dir.path() + "Dynamic/lok/lok.mmd"});
}

TEST(WszystkiePlikiMmd, EverySpellingOfDynamicIsListedInCodePointOrderWithOneWarning) {
  test::FakeFileSystem fs;
  fs.add_folder("/gry/DYNAMIC/");  // empty: it must not hide the others
  fs.add_file("/gry/dynamic/dodatek/b.mmd", "");
  fs.add_file("/gry/Dynamic/a.mmd", "");
  fs.add_file("/gry/Dynamik/c.mmd", "");
  // Upper case letters have lower code points, so "DY" precedes "Dy" and "D" precedes "d". Dynamik
  // differs by a letter, not by case, and is left out.
  EXPECT_EQ(foldery_dynamic(fs, "/gry/"),
            (Strings{"/gry/DYNAMIC/", "/gry/Dynamic/", "/gry/dynamic/"}));
  test::RecordingObserver obs;
  Strings pliki;
  wszystkie_pliki_mmd(fs, "/gry/", pliki, test::polish_collation(), obs);
  EXPECT_EQ(pliki, (Strings{"/gry/Dynamic/a.mmd", "/gry/dynamic/dodatek/b.mmd"}));
  EXPECT_EQ(obs.warnings,
            Strings{"Folder danych ma kilka folderów Dynamic różniących się wielkością "
                    "liter; sprawdzane są wszystkie: /gry/DYNAMIC/ /gry/Dynamic/ /gry/dynamic/"});
}

TEST(WszystkiePlikiMmd, OneSpellingOfDynamicNeedsNoWarningAndALinkToItIsListedOnce) {
  test::TempDir dir;
  dir.write("DYNAMIC/lok/lok.mmd", "");
  test::RecordingObserver obs;
  Strings pliki;
  wszystkie_pliki_mmd(system_file_system(), dir.path(), pliki, test::polish_collation(), obs);
  EXPECT_EQ(pliki, Strings{dir.path() + "DYNAMIC/lok/lok.mmd"});
  EXPECT_TRUE(obs.warnings.empty());

  // Both names now lead to one folder. DYNAMIC comes first in code point order, so the file keeps
  // that spelling and is not repeated under the link.
  std::filesystem::create_directory_symlink(dir.path() + "DYNAMIC", dir.path() + "dynamic");
  pliki.clear();
  wszystkie_pliki_mmd(system_file_system(), dir.path(), pliki, test::polish_collation(), obs);
  EXPECT_EQ(pliki, Strings{dir.path() + "DYNAMIC/lok/lok.mmd"});
}

// Comparing path text would fail both ways: skrot/x.mmd lies inside through a link, while
// Dynamic/a/../../poza.mmd starts with the right folder but leaves it. The folder itself counts as
// within, and a path through a missing folder does not.
TEST(LiesWithin, TellsFoldersByIdentityWhateverThePathSays) {
  test::TempDir dir;
  dir.write("Dynamic/a/x.mmd", "");
  dir.write("poza.mmd", "");
  dir.mkdir("inny");
  std::filesystem::create_directory_symlink(dir.path() + "Dynamic/a", dir.path() + "skrot");
  const Strings dynamic{dir.path() + "Dynamic/"};
  const struct {
    std::string path;
    bool within;
  } cases[] = {
      {"Dynamic/a/x.mmd", true},   {"Dynamic/./a/x.mmd", true},
      {"inny/../Dynamic/a", true}, {"Dynamic", true},
      {"skrot/x.mmd", true},       {"Dynamic/a/../../poza.mmd", false},
      {"Dynamic/..", false},       {"inny", false},
      {"poza.mmd", false},         {"brak/x.mmd", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lies_within(system_file_system(), dir.path() + c.path, dynamic), c.within) << c.path;
}

TEST(ZbierzPlikiMmd, LinkLoopEnds) {
  test::TempDir dir;
  dir.write("dynamic/a/lok.mmd", "");
  std::filesystem::create_directory_symlink(dir.path() + "dynamic",
                                            dir.path() + "dynamic/a/wstecz");
  // A second way to the same folder at the same level as a itself. Only the count is checked, so
  // the test does not depend on which of the two names is listed first.
  std::filesystem::create_directory_symlink(dir.path() + "dynamic/a", dir.path() + "dynamic/inne");
  Strings found;
  zbierz_pliki_mmd(system_file_system(), dir.path() + "dynamic/", found, nullptr);
  EXPECT_EQ(found.size(), 1u);
}

TEST(ZbierzPlikiMmd, UnlistableFolderIsReportedAndPassedOver) {
  test::FakeFileSystem fs;
  fs.add_file("/d/a/x.mmd", "");
  fs.add_file("/d/b/y.mmd", "");
  fs.cannot_list.insert("/d/a/");
  test::RecordingObserver obs;
  Strings found;
  // The observer is passed here because the warning goes through it; other walks in these tests
  // pass nullptr.
  zbierz_pliki_mmd(fs, "/d/", found, &obs);
  EXPECT_EQ(found, Strings{"/d/b/y.mmd"});
  EXPECT_EQ(obs.warnings, Strings{test::cannot_list("/d/a/")});
}

}  // namespace
}  // namespace kirsal
