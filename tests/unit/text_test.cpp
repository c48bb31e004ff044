/*
 * Checks the conversion between code-page bytes and UTF-8, case-insensitive folding and matching,
 * and Polish sort order. Expected text is written as UTF-8 literals, while code-page bytes are
 * given as hex escapes. The tests share the Windows-1250 codec and the Polish collation from the
 * test helpers. Only the test of the environment variable changes state of the whole process, and
 * it clears the variable again before its first assertion.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kirsal {
namespace {

TEST(Codec, EveryByteRoundTrips) {
  for (const char* name : {"WINDOWS-1250", "CP852", "ISO-8859-2", "UTF-8"}) {
    const auto codec = Codec::by_name(name);
    ASSERT_TRUE(codec) << name;
    std::string all;
    // An int counter is needed, since an 8-bit one would wrap before 256 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // As UTF-8 this string is malformed from 0x80 on, so decoding must keep stray bytes in a form
    // that encoding can turn back.
    EXPECT_EQ(codec->encode(codec->decode(all)), all) << name;
  }
}

// Each direction is compared with fixed bytes, because a round trip alone would also pass with a
// wrong but consistent table.
TEST(Codec, DecodesAndEncodesPolishLetters) {
  const Codec& c = test::cp1250();
  const std::string bytes =
      "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF \xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF";
  EXPECT_EQ(c.decode(bytes), "ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż");
  EXPECT_EQ(c.encode("ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż"), bytes);
  // A character the code page lacks becomes "?".
  EXPECT_EQ(c.encode("a€b日ü"),
            "a\x80"
            "b?\xFC");
  // Bytes the code page leaves undefined still come back as themselves.
  EXPECT_EQ(c.encode(c.decode("\x81\x83\x88\x90\x98")), "\x81\x83\x88\x90\x98");
}

TEST(Codec, DecodesAPolishLetterAtAnyPlaceOfAShortName) {
  // Names of every length up to 20, ASCII and with one letter beyond it at each place.
  const Codec& c = test::cp1250();
  for (std::size_t n = 0; n <= 20; ++n) {
    EXPECT_EQ(c.decode(std::string(n, 'a')), std::string(n, 'a'));
    for (std::size_t at = 0; at < n; ++at) {
      std::string bytes(n, 'a');
      // In Windows-1250 this byte is ł, which takes two bytes in UTF-8: with n = 3 and at = 1,
      // three bytes in give the four bytes of "ała".
      bytes[at] = '\xB3';
      const std::string expected = std::string(at, 'a') + "ł" + std::string(n - at - 1, 'a');
      EXPECT_EQ(c.decode(bytes), expected) << n << " " << at;
      // The text already there must survive, and it shifts the place where writing begins by one
      // byte.
      std::string appended = "x";
      c.decode_append(bytes, appended);
      EXPECT_EQ(appended, "x" + expected) << n << " " << at;
    }
  }
}

TEST(Codec, UnknownOrMultiByteCodePagesAreRefused) {
  EXPECT_FALSE(Codec::by_name("NO-SUCH-CODEPAGE"));
  // The refusal does not extend to UTF-8, which by_name accepts although its characters also vary
  // in length.
  EXPECT_FALSE(Codec::by_name("SHIFT_JIS"));
}

TEST(Codec, KirsalCodepageOverridesTheDefault) {
  setenv("KIRSAL_CODEPAGE", "CP852", 1);
  const auto overridden = Codec::system();
  // Cleared before the assertion below, which would leave the test on failure and let the setting
  // leak into later tests. The first codec must keep its code page after this.
  unsetenv("KIRSAL_CODEPAGE");
  const auto standard = Codec::system();
  ASSERT_TRUE(overridden && standard);
  EXPECT_EQ(overridden->decode("\xA5"), "ą");  // CP852
  EXPECT_EQ(standard->decode("\xA5"), "Ą");    // Windows-1250
  EXPECT_EQ(overridden->decode("\x9D"), "Ł");
  EXPECT_EQ(standard->decode("\xA3"), "Ł");
}

struct CiCase {
  const char* a;
  const char* b;
  bool equal;
};

TEST(CaseInsensitive, FoldsEveryCharacter) {
  const CiCase cases[] = {
      {"Models:", "models:", true}, {"ŁÓDŹ", "łódź", true}, {"Ąb", "ąB", true},
      {"lok", "lok1", false},       {"ä", "a", false},      {"", "", true},
      {"ß", "ss", false},  // simple folding: one character to one
  };
  for (const auto& c : cases) EXPECT_EQ(equals_ci(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_TRUE(starts_with_ci("KAB_lok2.t3d", "kab_"));
  EXPECT_FALSE(starts_with_ci("lok2_kab.t3d", "kab_"));
  EXPECT_FALSE(starts_with_ci("kab", "kab_"));
  EXPECT_TRUE(starts_with_ci("ŻUK_1", "żuk"));
  EXPECT_TRUE(contains_ci("xx MODELS: y", "models:"));
  // The spaces belong to the text sought, so only a separate word matches: in "a rotor b" an "o"
  // follows " rot".
  EXPECT_TRUE(contains_ci("a ROT b", " rot "));
  EXPECT_FALSE(contains_ci("a rotor b", " rot "));
  EXPECT_TRUE(ends_with_ci("x.MmD", ".mmd"));
  EXPECT_TRUE(ends_with_ci("łódź.MMD", ".mmd"));
  EXPECT_FALSE(ends_with_ci("mmd", ".mmd"));
  EXPECT_FALSE(ends_with_ci("x.mmdł", ".mmd"));
  EXPECT_TRUE(ends_with_ci("x.ŁÓDŹ", ".łódź"));
  // The sign takes three bytes in UTF-8 and "k" one, so comparing the last bytes by the suffix's
  // length would miss this match.
  EXPECT_TRUE(ends_with_ci("\u212A", "k"));  // KELVIN SIGN folds to k: the slow way
}

// Names are folded eight bytes at a time while they are ASCII: each length
// around those eight, the letters next to A-Z left alone, and a byte
// beyond ASCII in each place.
TEST(CaseInsensitive, FoldsNamesOfEveryLength) {
  // Ł fills bytes 5 and 6 of "KOLO_ŁAD", inside the first eight, but bytes 10 and 11 of
  // "KOLO_LEWE_ŁAD", inside the second eight.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"A", "a"},
      {"Ab", "ab"},
      {"Ż", "ż"},
      {"KOLO", "kolo"},
      {"LAMPA", "lampa"},
      {"Łód", "łód"},
      {"LAMPŁ", "lampł"},
      {"@AZ[`az{", "@az[`az{"},
      {"KOLO_LEW", "kolo_lew"},
      {"KOLO_LEWE", "kolo_lewe"},
      {"DRZWI_LEWE_OTWAR", "drzwi_lewe_otwar"},
      {"DRZWI_LEWE_OTWARTE", "drzwi_lewe_otwarte"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
      {"ŁAD_KOLO_LEWY", "ład_kolo_lewy"},
      {"KOLO_ŁAD", "kolo_ład"},
      {"KOLO_LEWE_ŁAD", "kolo_lewe_ład"},
      {"KOLO_LEWE_PRZÓD_X", "kolo_lewe_przód_x"},
      {"ZAWÓR_GŁÓWNY_LEWY_DRUGI", "zawór_główny_lewy_drugi"},
      {"KOLO\xff_LEWE_X", "kolo\xff_lewe_x"},
  };
  for (const auto& [name, folded] : cases) {
    EXPECT_EQ(fold_case(name), folded) << name;
    // The capital P shows that appending folds only the new name and leaves the earlier text as it
    // was.
    std::string out = "Przed:";
    fold_case_append(name, out);
    EXPECT_EQ(out, std::string("Przed:") + folded) << name;
  }
}

TEST(Collation, OrdersPolishLettersAndIgnoresCase) {
  const Collation& c = test::polish_collation();
  EXPECT_LT(c.compare("a", "ą"), 0);
  EXPECT_LT(c.compare("ą", "b"), 0);
  EXPECT_LT(c.compare("l", "ł"), 0);
  EXPECT_LT(c.compare("ł", "m"), 0);
  EXPECT_LT(c.compare("z", "ź"), 0);
  EXPECT_LT(c.compare("ź", "ż"), 0);
  EXPECT_EQ(c.compare("Lok.MMD", "lok.mmd"), 0);
  // Keys must agree with compare, so that sorting by either gives the same order.
  EXPECT_EQ(c.sort_key("Lok.MMD"), c.sort_key("lok.mmd"));
  EXPECT_LT(c.sort_key("ą"), c.sort_key("b"));
  // Keys longer than a path's usually are.
  std::string long_path;
  for (int k = 0; k < 100; ++k) long_path += "Łódź/";
  EXPECT_GT(c.sort_key(long_path).size(), 600u);
  // The difference lies after 800 bytes of common UTF-8 text, so a key cut short would fail the
  // comparison after this one.
  EXPECT_EQ(c.sort_key(long_path + "LOK"), c.sort_key(long_path + "lok"));
  EXPECT_LT(c.sort_key(long_path + "ą"), c.sort_key(long_path + "b"));
  EXPECT_LT(c.sort_key("Łódź"), c.sort_key(long_path));
}

}  // namespace
}  // namespace kirsal
