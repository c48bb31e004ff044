// The Windows side of the platform layer against the real Win32 calls
// (on Linux CI under Wine, with the Polish code page 1250).

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/text.h"

namespace kirsal {
namespace {

// A u8 literal is an array of char8_t, which std::string does not accept. The cast only views the
// same bytes as char, so the text stays UTF-8. Copying stops at the first zero byte.
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// --- Code page ---------------------------------------------------------------

TEST(Win32Codec, SystemCodePageIsTheAnsiCodePage) {
  const auto codec = Codec::system();
  ASSERT_TRUE(codec.has_value());
  // The name is the bare decimal number, such as "1250", with no "cp" in front, so it can be
  // compared with GetACP() as text.
  EXPECT_EQ(Codec::system_name(), std::to_string(GetACP()));
  EXPECT_EQ(codec->name(), Codec::system_name());
}

TEST(Win32Codec, Cp1250LettersAndUndefinedBytes) {
  const auto codec = Codec::by_name("1250");
  ASSERT_TRUE(codec.has_value());
  struct Row {
    // Unsigned, so bytes from 0x80 up stay positive and a failure prints 165 for 0xA5, not a
    // negative number.
    unsigned char byte;
    std::string text;
  };
  const Row rows[] = {
      {'A', "A"},
      {0xA5, utf8(u8"Ą")},
      {0xB9, utf8(u8"ą")},
      {0xA3, utf8(u8"Ł")},
      {0x8F, utf8(u8"Ź")},
      {0xBF, utf8(u8"ż")},
      {0x80, utf8(u8"€")},
      // Left undefined by the code page: U+0080 + (b - 0x80), and back.
      {0x81, "\xC2\x81"},
      {0x98, "\xC2\x98"},
  };
  // Both directions are checked for each row. For 0x81 the formula gives U+0081, which is C2 81 in
  // UTF-8, and encoding those two bytes must give the single byte 0x81 again.
  for (const Row& r : rows) {
    const std::string byte(1, static_cast<char>(r.byte));
    EXPECT_EQ(codec->decode(byte), r.text) << int(r.byte);
    EXPECT_EQ(codec->encode(r.text), byte) << int(r.byte);
  }
}

TEST(Win32Codec, EveryByteRoundTrips) {
  for (const char* name : {"ACP", "1250", "1252", "1251"}) {
    const auto codec = Codec::by_name(name);
    ASSERT_TRUE(codec.has_value()) << name;
    std::string all;
    // Byte 0 is included, so the codec has to go by the length of the string and not stop at a
    // zero. The round trip also fails if two bytes decode to the same character.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(codec->encode(codec->decode(all)), all) << name;
  }
}

TEST(Win32Codec, CharacterOutsideTheCodePageBecomesQuestionMark) {
  const auto codec = Codec::by_name("1250");
  ASSERT_TRUE(codec.has_value());
  // One question mark per character, not per byte: ñ takes two bytes in UTF-8 and 日 three, yet
  // each becomes a single "?". Nor may ñ turn into a similar letter such as n.
  EXPECT_EQ(codec->encode(utf8(u8"lok_ñ_日.t3d")), "lok_?_?.t3d");
}

TEST(Win32Codec, Names) {
  EXPECT_TRUE(Codec::by_name("cp1250").has_value());
  EXPECT_TRUE(Codec::by_name("Windows-1250").has_value());
  const auto passthrough = Codec::by_name("65001");
  // 65001 is the Windows number for UTF-8. It is accepted although UTF-8 is not single-byte, and
  // is_utf8() tells such a codec apart from the table-like ones.
  ASSERT_TRUE(passthrough.has_value());
  EXPECT_TRUE(passthrough->is_utf8());
  EXPECT_FALSE(Codec::by_name("932").has_value()) << "not a single-byte code page";
  EXPECT_FALSE(Codec::by_name("koi8").has_value());
  EXPECT_FALSE(Codec::by_name("").has_value());
}

// --- Case ----------------------------------------------------------------------

TEST(Win32Case, FoldsLikeIcu) {
  EXPECT_EQ(fold_char(U'A'), U'a');
  EXPECT_EQ(fold_char(U'Ł'), U'ł');
  EXPECT_EQ(fold_char(U'Ź'), U'ź');
  EXPECT_EQ(fold_char(U'Σ'), U'σ');
  // Final sigma is already lower case, so plain lowercasing would leave it alone. Folding must
  // bring it to the same letter as Σ, or two spellings of one word would differ.
  EXPECT_EQ(fold_char(U'ς'), U'σ');
  // Folds to one character, not to "ss", since fold_char gives back a single code point.
  EXPECT_EQ(fold_char(U'ẞ'), U'ß');
  EXPECT_EQ(fold_char(U'ł'), U'ł');
  EXPECT_EQ(fold_char(U'1'), U'1');
  // In UTF-16 this letter is the surrogate pair D83A DD00 and its lower case is D83A DD22, so
  // folding one 16-bit unit at a time would miss it.
  EXPECT_EQ(fold_char(U'\U0001E900'), U'\U0001E922');  // beyond the BMP
  EXPECT_TRUE(equals_ci(utf8(u8"ŁÓDŹ\\Kabina.T3D"), utf8(u8"łódź\\kabina.t3d")));
  EXPECT_TRUE(starts_with_ci(utf8(u8"ŻURAW_kab.t3d"), utf8(u8"żuraw_")));
  // Folding removes case only. Letters with and without diacritics stay different.
  EXPECT_FALSE(equals_ci(utf8(u8"lod"), utf8(u8"łód")));
}

// --- Collation -------------------------------------------------------------------

TEST(Win32Collation, IgnoresCaseAndKeysAgreeWithCompare) {
  const auto coll = Collation::for_user_locale();
  ASSERT_TRUE(coll);
  EXPECT_EQ(coll->compare("Lok1.mmd", "LOK1.MMD"), 0);
  // Names that compare equal must have identical keys, so that ordering by key and ordering by
  // compare() never disagree about ties.
  EXPECT_EQ(coll->sort_key("Lok1.mmd"), coll->sort_key("LOK1.MMD"));
  EXPECT_LT(coll->compare("a", "B"), 0);
  EXPECT_GT(coll->compare("b", "A"), 0);
  EXPECT_LT(coll->compare(utf8(u8"ą"), "b"), 0);
  EXPECT_LT(coll->compare("", "a"), 0);

  const std::vector<std::string> words = {
      "a",         "A",   "b",         "B",         "lok",       "lok1",      "Lok10", "lok2",
      "",          "z",   utf8(u8"ź"), utf8(u8"Ż"), utf8(u8"ł"), utf8(u8"Ł"), "l",     utf8(u8"ą"),
      utf8(u8"Ą"), "x_y", "x y",       "x-y",       "x\\y",      "xy"};
  std::vector<std::string> keys;
  for (const auto& w : words) keys.push_back(coll->sort_key(w));
  // Runs over all ordered pairs, each word with itself included. Only the signs are compared, as
  // the sizes of the two results mean nothing; "less" and "equal" agreeing implies that "greater"
  // agrees too.
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::size_t j = 0; j < words.size(); ++j) {
      const int c = coll->compare(words[i], words[j]);
      const int k = keys[i].compare(keys[j]);  // bytewise, as memcmp
      EXPECT_EQ(c < 0, k < 0) << words[i] << " / " << words[j];
      EXPECT_EQ(c == 0, k == 0) << words[i] << " / " << words[j];
    }
  }
}

// --- Files and folders -------------------------------------------------------------

class Win32Files : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, tmp), 0u);
    wchar_t name[MAX_PATH];
    // With 0 as the third argument the call picks an unused name and creates an empty file under
    // it. That file has to be deleted before a folder can take the name.
    ASSERT_NE(GetTempFileNameW(tmp, L"kir", 0, name), 0u);
    DeleteFileW(name);
    ASSERT_TRUE(CreateDirectoryW(name, nullptr));
    // The wide form has no backslash at the end, which remove_tree relies on when it appends its
    // own; root_ gets one so that tests can append names directly.
    root_w_ = name;
    root_ = narrow(root_w_) + "\\";
  }
  // Runs after the test body has returned, when its local file objects are gone and no longer keep
  // files open.
  void TearDown() override { remove_tree(root_w_); }

  static std::string narrow(const std::wstring& w) {
    // The first call only measures. The length is passed explicitly, so no terminating zero is
    // counted and the string has exactly n bytes; empty input gives n = 0 and an empty string.
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
  }
  static std::wstring widen(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
  }
  // The prefix lifts the MAX_PATH limit but also turns off path clean-up, so p must be absolute,
  // use backslashes and contain no "." or ".." parts.
  static std::wstring long_form(const std::wstring& p) { return L"\\\\?\\" + p; }
  // Works depth first, because RemoveDirectoryW takes only empty folders. Results are ignored:
  // whatever cannot be deleted is left behind without failing the test.
  static void remove_tree(const std::wstring& dir) {
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW(long_form(dir + L"\\*").c_str(), &f);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring n = f.cFileName;
        // These two entries stand for the folder itself and its parent. In a do-while loop,
        // continue goes to the FindNextFileW condition, so the search still advances.
        if (n == L"." || n == L"..") continue;
        if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          remove_tree(dir + L"\\" + n);
        else
          DeleteFileW(long_form(dir + L"\\" + n).c_str());
      } while (FindNextFileW(h, &f));
      // Closed before the folder is removed, since an open search handle keeps the folder in use.
      FindClose(h);
    }
    RemoveDirectoryW(long_form(dir).c_str());
  }
  // A file with these bytes, written through the output files of the platform layer.
  bool put(const std::string& path, std::string_view bytes) {
    // The attempt is local, so the file is closed and its lock released when put() returns;
    // callers can then open, rename or delete it.
    const OutputAttempt out = fs_.create_locked(path);
    return out.file && out.file->write(bytes);
  }
  void make_folder(const std::string& relative) {
    // Creates the last part only, so parents must be made first. A failed ASSERT here leaves just
    // this helper, and the calling test goes on.
    ASSERT_TRUE(CreateDirectoryW(long_form(widen(root_ + relative)).c_str(), nullptr)) << relative;
  }

  FileSystem& fs_ = system_file_system();
  std::wstring root_w_;
  std::string root_;  // ends with "\"
};

TEST_F(Win32Files, CreateWriteReadDelete) {
  const std::string path = root_ + utf8(u8"wynik żółw.txt");
  EXPECT_FALSE(fs_.file_exists(path));
  EXPECT_FALSE(fs_.file_length(path).has_value());
  {
    const OutputAttempt out = fs_.create_locked(path);
    ASSERT_TRUE(out.file) << "created when missing";
    ASSERT_TRUE(out.file->write("Plik: a\r\n"));
    ASSERT_TRUE(out.file->write("Plik: b\r\n"));
    // An empty write must succeed and add nothing: the length below is 9 + 9 = 18, which also
    // shows that line ends are written unchanged.
    ASSERT_TRUE(out.file->write(""));
  }
  EXPECT_TRUE(fs_.file_exists(path));
  EXPECT_FALSE(fs_.folder_exists(path));
  EXPECT_EQ(fs_.file_length(path), 18u);

  auto in = fs_.open_read(path);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->size(), 18u);
  char buf[64];
  // Asking for more than is left is no error: the result is the number of bytes read, here 18 of
  // the 64 requested.
  EXPECT_EQ(in->read_at(0, buf, sizeof buf), 18);
  EXPECT_EQ(std::string(buf, 18), "Plik: a\r\nPlik: b\r\n");
  // The second line starts at offset 9, so offset 14 is the space after its colon. From 16 only
  // "\r\n" is left, and at or past 18 the result is 0.
  EXPECT_EQ(in->read_at(14, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), " b");
  EXPECT_EQ(in->read_at(16, buf, sizeof buf), 2);
  EXPECT_EQ(in->read_at(18, buf, sizeof buf), 0);
  EXPECT_EQ(in->read_at(1000, buf, sizeof buf), 0);
  in.reset();

  // The returned file is a temporary that closes at the end of its expression, so the file is free
  // again for the checks below.
  ASSERT_TRUE(fs_.create_locked(path).file) << "an existing file is emptied";
  EXPECT_EQ(fs_.file_length(path), 0u);
  EXPECT_TRUE(fs_.delete_file(path));
  EXPECT_FALSE(fs_.file_exists(path));
  EXPECT_FALSE(fs_.delete_file(path));
  EXPECT_FALSE(fs_.open_read(path));
}

TEST_F(Win32Files, NamesIgnoreCase) {
  EXPECT_TRUE(fs_.ignores_case());
  make_folder("Dynamic");
  ASSERT_TRUE(put(root_ + "Dynamic\\Lok1.MMD", "x"));
  EXPECT_TRUE(fs_.folder_exists(root_ + "dynamic\\"));
  EXPECT_TRUE(fs_.file_exists(root_ + "DYNAMIC\\lok1.mmd"));
  // A forward slash works as a separator too.
  EXPECT_EQ(fs_.file_length(root_ + "dynamic/LOK1.mmd"), 1u);
}

TEST_F(Win32Files, ListFolder) {
  make_folder(utf8(u8"Łódź"));
  make_folder("b");
  ASSERT_TRUE(put(root_ + utf8(u8"ą.mmd"), "x"));
  ASSERT_TRUE(put(root_ + "b\\c.t3d", "x"));

  // The same folder with and without the final backslash. Only direct children are listed, so
  // b\c.t3d must not show up.
  for (const std::string& path : {root_, root_.substr(0, root_.size() - 1)}) {
    const auto listing = fs_.list_folder(path);
    ASSERT_TRUE(listing.has_value()) << path;
    auto subfolders = listing->subfolders;
    // Sorted so the test does not depend on the listing order. The comparison is by bytes: "b" is
    // 0x62 and "Ł" starts with 0xC5, so "b" comes first.
    std::sort(subfolders.begin(), subfolders.end());
    EXPECT_EQ(subfolders, (std::vector<std::string>{"b", utf8(u8"Łódź")}));
    EXPECT_EQ(listing->files, (std::vector<std::string>{utf8(u8"ą.mmd")}));
  }
  const auto empty = fs_.list_folder(root_ + utf8(u8"Łódź\\"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->subfolders.empty());
  EXPECT_TRUE(empty->files.empty());
  // A missing folder gives no listing at all, unlike an empty one, which gives a listing with
  // nothing in it.
  EXPECT_FALSE(fs_.list_folder(root_ + "brak\\").has_value());
}

TEST_F(Win32Files, FolderIdentity) {
  make_folder("a");
  make_folder("b");
  const auto a = fs_.folder_identity(root_ + "a");
  ASSERT_TRUE(a.has_value());
  // Identity belongs to the folder, not to the spelling: other case, a final backslash or a detour
  // through ".." must all give the same value.
  EXPECT_EQ(fs_.folder_identity(root_ + "A\\"), a);
  EXPECT_EQ(fs_.folder_identity(root_ + "b\\..\\a\\"), a);
  EXPECT_NE(fs_.folder_identity(root_ + "b"), a);
  EXPECT_FALSE(fs_.folder_identity(root_ + "brak").has_value());
}

TEST_F(Win32Files, FileIdentity) {
  make_folder("a");
  ASSERT_TRUE(put(root_ + "a\\lok.mmd", "x"));
  ASSERT_TRUE(put(root_ + "a\\inny.mmd", "x"));
  const auto lok = fs_.file_identity(root_ + "a\\lok.mmd");
  ASSERT_TRUE(lok.has_value());
  EXPECT_EQ(fs_.file_identity(root_ + "A\\.\\LOK.mmd"), lok);
  // Both files hold the same single byte, so an identity taken from content or size would fail
  // here.
  EXPECT_NE(fs_.file_identity(root_ + "a\\inny.mmd"), lok);
}

TEST_F(Win32Files, AnOutputFileIsLockedUntilItIsRenamedIntoPlace) {
  const std::string result = root_ + "wynik.txt";
  const std::string tmp = root_ + "wynik.txt.tmp";
  ASSERT_TRUE(put(result, "stare\r\n"));
  // The lock lasts as long as first.file, which is why the object is kept through the rename
  // further down.
  OutputAttempt first = fs_.create_locked(tmp);
  ASSERT_TRUE(first.file);
  const OutputAttempt second = fs_.create_locked(tmp);
  EXPECT_FALSE(second.file);
  // Tells a file that another holder has locked apart from one that could not be created for some
  // other reason.
  EXPECT_TRUE(second.held_elsewhere);
  ASSERT_TRUE(first.file->write("Plik: a\r\n"));
  EXPECT_EQ(fs_.file_length(result), 7u) << "the old one is there until the rename";
  // The result may be deleted meanwhile: the lock is the temporary file's.
  EXPECT_TRUE(fs_.delete_file(result));
  EXPECT_TRUE(fs_.create_locked(tmp).held_elsewhere);
  // Put back so that the rename has an existing file to replace: the length must go from 7 to 9.
  ASSERT_TRUE(put(result, "stare\r\n"));
  ASSERT_TRUE(first.file->rename_to(result));
  EXPECT_FALSE(fs_.file_exists(tmp));
  EXPECT_EQ(fs_.file_length(result), 9u);
  first.file.reset();
  auto in = fs_.open_read(result);
  ASSERT_TRUE(in);
  char buf[16];
  EXPECT_EQ(in->read_at(0, buf, sizeof buf), 9);
  EXPECT_EQ(std::string(buf, 9), "Plik: a\r\n");
  in.reset();

  // Removed while still held, as a run that fails removes it.
  OutputAttempt again = fs_.create_locked(tmp);
  ASSERT_TRUE(again.file);
  EXPECT_TRUE(again.file->remove());
  again.file.reset();
  // Checked only after the file object is gone, as Windows can keep a deleted file's name until
  // the last handle to it closes.
  EXPECT_FALSE(fs_.file_exists(tmp));
  EXPECT_FALSE(fs_.create_locked(root_).file) << "a folder is no output file";
}

TEST_F(Win32Files, RealPathAndLinks) {
  make_folder("Kat");
  ASSERT_TRUE(put(root_ + "Kat\\Lok.mmd", "x"));
  const auto real = fs_.real_path(root_ + "kat\\..\\KAT\\.\\lok.MMD");
  ASSERT_TRUE(real.has_value());
  // The result has the case stored on disk, not the case asked for. The root goes through
  // real_path as well, since the temporary folder may itself be given in another form, and comes
  // back without its final backslash.
  EXPECT_EQ(*real, *fs_.real_path(root_) + "\\Kat\\Lok.mmd");
  EXPECT_EQ(real->find("\\\\?\\"), std::string::npos);
  EXPECT_FALSE(fs_.real_path(root_ + "brak.txt").has_value());
  EXPECT_EQ(fs_.link_count(root_ + "Kat\\Lok.mmd"), 1u);
  // Some file systems have no hard links. The skip ends the test here, after the checks above have
  // already run.
  if (!CreateHardLinkW(widen(root_ + "inna.txt").c_str(), widen(root_ + "Kat\\Lok.mmd").c_str(),
                       nullptr))
    GTEST_SKIP() << "no hard links here";
  EXPECT_EQ(fs_.link_count(root_ + "inna.txt"), 2u);
}

TEST_F(Win32Files, PathsLongerThanMaxPath) {
  std::string relative;
  // Counts UTF-8 bytes, while Windows counts UTF-16 units: each level adds 32 bytes but 29 units.
  // From a 40-character ASCII root, nine levels give 328 bytes and 301 units, still above the 260
  // of MAX_PATH.
  while ((root_ + relative).size() < 300) {
    relative += utf8(u8"podkatalog_żółwia_0123456789");
    // Each level is created before the next is appended, and without the final backslash, which is
    // added only afterwards.
    make_folder(relative);
    relative += "\\";
  }
  const std::string folder = root_ + relative;
  const std::string path = folder + "lok1.mmd";
  ASSERT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_TRUE(fs_.folder_exists(folder));
  ASSERT_TRUE(put(path, "models: a.t3d\r\n"));
  EXPECT_TRUE(fs_.file_exists(path));
  EXPECT_EQ(fs_.file_length(path), 15u);
  const auto listing = fs_.list_folder(folder);
  ASSERT_TRUE(listing.has_value());
  EXPECT_EQ(listing->files, (std::vector<std::string>{"lok1.mmd"}));
  EXPECT_TRUE(fs_.folder_identity(folder).has_value());
  auto in = fs_.open_read(path);
  ASSERT_TRUE(in);
  char buf[16];
  EXPECT_EQ(in->read_at(0, buf, sizeof buf), 15);
  in.reset();
  EXPECT_TRUE(fs_.delete_file(path));
}

TEST_F(Win32Files, FolderIsNoFile) {
  make_folder("kat");
  EXPECT_TRUE(fs_.folder_exists(root_ + "kat"));
  EXPECT_TRUE(fs_.folder_exists(root_ + "kat\\"));
  EXPECT_FALSE(fs_.file_exists(root_ + "kat"));
  EXPECT_FALSE(fs_.file_length(root_ + "kat").has_value());
  EXPECT_FALSE(fs_.open_read(root_ + "kat"));
}

// --- Process ---------------------------------------------------------------------------

TEST(Win32Process, ProgramFolderHoldsTheProgram) {
  const std::string folder = program_folder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '\\');
  wchar_t exe[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  ASSERT_GT(n, 0u);
  std::wstring w(exe, n);
  // From "C:\t\a.exe" this takes "a.exe". Without any backslash, npos + 1 wraps to 0 and the whole
  // text is kept.
  const std::wstring name = w.substr(w.find_last_of(L'\\') + 1);
  const int len = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string name8(static_cast<std::size_t>(len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), name8.data(), len,
                      nullptr, nullptr);
  // The backslash is added here because program_folder() returns its path without one.
  EXPECT_TRUE(system_file_system().file_exists(folder + "\\" + name8));
}

TEST(Win32Process, SecondInstanceIsRefusedUntilTheFirstEnds) {
  // The process id keeps two test runs at the same time from refusing each other.
  const std::string name = "kirsal-test-" + std::to_string(GetCurrentProcessId());
  auto first = InstanceLock::acquire(name);
  ASSERT_TRUE(first);
  // Refused even within the same process, so the lock belongs to the object and not to the
  // process. A different name is independent of it.
  EXPECT_FALSE(InstanceLock::acquire(name));
  EXPECT_TRUE(InstanceLock::acquire(name + "-other"));
  first.reset();
  // Succeeds only because reset() gave up the lock while the process kept running.
  EXPECT_TRUE(InstanceLock::acquire(name));
}

}  // namespace
}  // namespace kirsal
