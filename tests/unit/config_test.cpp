/*
 * Runs the start-up routine uruchom against a fake file system and checks what it leaves behind:
 * the filled run state, the messages shown and whether the analysis is enabled. A table of
 * settings files drives one parameterized test, with helpers building the bytes as code page or
 * UTF-16 text; further tests cover the rule set, long prefix lists, a failing read and an old
 * result file. Each run gets a fresh state and message recorder, so no outcome leaks into the
 * next.
 */
#include "run/config.h"

#include <gtest/gtest.h>

#include "platform/utf8.h"
#include "run/startup.h"
#include "test_support.h"

namespace kirsal {
namespace {

using Strings = std::vector<std::string>;

// Filled by position in the table below. The last two fields share a type, so swapping prefixes
// and messages would still compile.
struct IniCase {
  const char* name;
  std::string ini;          // cp1250 bytes; nullopt-like "\x01" means no file
  // The first line with text after the header, blanks and semicolons collapsed to one space, ends
  // trimmed, slash added: "/gry/moja;;sym  ;" gives "/gry/moja sym/". Empty when no folder is
  // named or the named one has no Dynamic subfolder.
  std::string data_folder;  // expected sciezka_dostepu
  // In file order. Here more than the first line counts, and a line with just one of the brackets,
  // such as "ab]c" or "[inne", is still a value; "[x] y" ends the section.
  Strings prefixes;
  // Exact texts. A file that merely names no folder gives none: TenBytesIsRead leaves the analysis
  // disabled without a message.
  Strings messages;
};

// Test names, not bytes, in the test list.
void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

// Must differ from the empty string, which stands for a file of zero bytes and expects another
// message than a missing file.
const std::string kNoFile = "\x01";

// The parameter is the whole case, so no set-up is needed. GoogleTest lists these under
// "Cases/OdczytIni", which lets the plain tests further down reuse the name.
class OdczytIni : public testing::TestWithParam<IniCase> {};

TEST_P(OdczytIni, SetsTheRunState) {
  const IniCase& c = GetParam();
  test::FakeFileSystem fs;
  // The folders are the same for each case. "/gry/inny/" lacks the Dynamic subfolder so that it
  // can be refused, and "DYNAMIC" under "/gry/mały/" shows that letter case does not matter.
  fs.add_folder("/gry/sym/Dynamic/");
  fs.add_folder("/gry/inny/");
  fs.add_folder("/gry/mały/DYNAMIC/");
  fs.add_folder("/gry/moja sym/Dynamic/");
  if (c.ini != kNoFile) fs.add_file("/prog/kirsal.ini", c.ini);
  RunState state;
  test::RecordingMessages messages;
  const StartupResult r = uruchom(state, "/prog", "", fs, test::cp1250(), messages);
  EXPECT_EQ(state.sciezka_dostepu, c.data_folder);
  EXPECT_EQ(state.poczatki_kabin, c.prefixes);
  EXPECT_EQ(messages.shown, c.messages);
  // In this table an accepted data folder is the one condition for the analysis; prefixes alone,
  // as in PathHeaderDirectlyFollowedByPrefixHeader, do not enable it.
  EXPECT_EQ(r.analiza_enabled, !c.data_folder.empty());
  // The folder was passed without its closing slash. Both paths are expected even when the
  // settings file is missing or refused.
  EXPECT_EQ(state.sciezka_programu, "/prog/");
  EXPECT_EQ(state.plik_wyniku, "/prog/wynik.txt");
}

// The literals are UTF-8, so Polish letters need the conversion to become single code page bytes.
std::string lines(std::initializer_list<const char*> ls) {
  return test::cp(test::crlf({ls.begin(), ls.end()}));
}

// The lines as Notepad's "Unicode" (little endian) or "Unicode big endian" saves them.
std::string utf16(std::initializer_list<const char*> ls, bool little, bool mark) {
  const std::string text = test::crlf({ls.begin(), ls.end()});
  std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
  // No increment here: utf8::next moves i past the character it decodes.
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<char32_t>(utf8::next(text, i));
    // Two bytes per character are enough only below U+10000, which holds for the Polish letters
    // used. "ł" is U+0142: lo is 0x42, hi is 0x01, so little endian writes 42 01 and big endian 01
    // 42.
    const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    // Braces make a string of these two characters; parentheses would mean a count and a fill
    // character. For ASCII the high byte is zero and must stay in the string.
    out += little ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}
// At namespace scope the list's backing array lives as long as the program, so several cases can
// walk it.
const std::initializer_list<const char*> kPolishIni = {
    "[sciezka_dostepu]", "/gry/mały", "[Poczatki naw plikow kabin pomijanych]", "żółw"};

// WorkedExample: "/gry/sym" is taken and "/gry/inny" ignored, since the path is one value. "\tlok1
// x\t" becomes "lok1 x", "[inne" has no closing bracket and so is a prefix, and "[koniec]" ends
// the section before "abc". The size limit lies between nine and ten bytes: "[abc]\r\nxy" has 9
// and counts as empty, "[Poczatki " has 10 and is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, OdczytIni,
    testing::Values(
        IniCase{"WorkedExample",
                lines({";  ustawienia", "[sciezka_dostepu]", "", "/gry/sym", "/gry/inny",
                       "[Poczatki naw plikow kabin pomijanych]", "kab_stara", "\tlok1  x\t",
                       "[inne", "[koniec]", "abc"}),
                "/gry/sym/",
                {"kab_stara", "lok1 x", "[inne"},
                {}},
        IniCase{"NoFile", kNoFile, "", {}, {"Brak pliku kirsal.ini"}},
        IniCase{"NineBytesIsEmpty", "[abc]\r\nxy", "", {}, {"Plik kirsal.ini jest pusty."}},
        IniCase{"ZeroBytes", "", "", {}, {"Plik kirsal.ini jest pusty."}},
        IniCase{"TenBytesIsRead", "[Poczatki ", "", {}, {}},
        IniCase{"HeaderInCapitalsIndentedWithText",
                lines({" \t[SCIEZKA_DOSTEPU] komentarz", "/gry/sym/"}),
                "/gry/sym/",
                {},
                {}},
        IniCase{"HeaderFollowedDirectlyByText",
                lines({"[sciezka_dostepu]xyz", "/gry/sym"}),
                "/gry/sym/",
                {},
                {}},
        IniCase{"HeaderWithoutBracketIsAValue",
                lines({"[sciezka_dostepu]", "[sciezka_dostepu",
                       "[Poczatki naw plikow kabin pomijanych]", "a"}),
                "",
                {"a"},
                {"Brak podkatalogu DYNAMIC. Szukano w folderze: [sciezka_dostepu/"}},
        IniCase{"ValueOnTheHeaderLineIsNotTaken",
                lines({"[sciezka_dostepu] /gry/inny", "/gry/sym"}),
                "/gry/sym/",
                {},
                {}},
        IniCase{"LaterSectionWins",
                lines({"[sciezka_dostepu]", "/gry/inny", "[sciezka_dostepu]", "/gry/sym"}),
                "/gry/sym/",
                {},
                {}},
        IniCase{"LaterHeaderWithoutValueKeepsTheEarlier",
                lines({"[sciezka_dostepu]", "/gry/sym", "[sciezka_dostepu]", "", "  "}),
                "/gry/sym/",
                {},
                {}},
        IniCase{"PathHeaderDirectlyFollowedByPrefixHeader",
                lines({"[sciezka_dostepu]", "[Poczatki naw plikow kabin pomijanych]", "kab"}),
                "",
                {"kab"},
                {}},
        IniCase{"NoDynamicFolder",
                lines({"[sciezka_dostepu]", "/gry/inny", "[Poczatki naw plikow kabin pomijanych]",
                       "k"}),
                "",
                {"k"},
                {"Brak podkatalogu DYNAMIC. Szukano w folderze: /gry/inny/"}},
        IniCase{"DynamicInAnotherCaseAndPolishLetters",
                lines({"[sciezka_dostepu]", "/gry/mały"}),
                "/gry/mały/",
                {},
                {}},
        IniCase{"SpacesAndSemicolonsInThePath",
                lines({"[sciezka_dostepu]", "/gry/moja;;sym  ;", "[x]"}),
                "/gry/moja sym/",
                {},
                {}},
        IniCase{"LfOnlyFile",
                "[sciezka_dostepu]\n/gry/sym\n[Poczatki naw plikow kabin pomijanych]\nkab_\n",
                "/gry/sym/",
                {"kab_"},
                {}},
        IniCase{"LastLineWithoutTerminator", "[sciezka_dostepu]\r\n/gry/sym", "/gry/sym/", {}, {}},
        // As today's Notepad saves it: the mark is no part of the first line.
        IniCase{"Utf8WithByteOrderMark",
                "\xEF\xBB\xBF[sciezka_dostepu]\r\n/gry/mały\r\n[Poczatki naw plikow kabin "
                "pomijanych]\r\nkabina_ż\r\n",
                "/gry/mały/",
                {"kabina_ż"},
                {}},
        IniCase{"Utf8WithByteOrderMarkAsciiOnly",
                "\xEF\xBB\xBF[sciezka_dostepu]\r\n/gry/sym\r\n",
                "/gry/sym/",
                {},
                {}},
        IniCase{
            "Utf8WithoutMarkHoldingPolishLetters",
            "[sciezka_dostepu]\r\n/gry/mały\r\n[Poczatki naw plikow kabin pomijanych]\r\nżółw\r\n",
            "/gry/mały/",
            {"żółw"},
            {}},
        // Windows-1250 bytes that are no valid UTF-8 ("ł" is 0xB3 there).
        IniCase{"CodePageTextThatIsNoUtf8",
                lines({"[Poczatki naw plikow kabin pomijanych]", "żółw", "[sciezka_dostepu]",
                       "/gry/mały"}),
                "/gry/mały/",
                {"żółw"},
                {}},
        // A mark not at the start is no mark: the line is no header.
        IniCase{"ByteOrderMarkInsideTheFile",
                lines({"x"}) + "\xEF\xBB\xBF[sciezka_dostepu]\r\n/gry/sym\r\n",
                "",
                {},
                {}},
        // Refused with what to do about it, whichever byte order, mark or none.
        IniCase{"Utf16LittleEndianWithMark", utf16(kPolishIni, true, true), "", {}, {kMsgIniUtf16}},
        IniCase{
            "Utf16LittleEndianWithoutMark", utf16(kPolishIni, true, false), "", {}, {kMsgIniUtf16}},
        IniCase{"Utf16BigEndianWithMark", utf16(kPolishIni, false, true), "", {}, {kMsgIniUtf16}},
        IniCase{
            "Utf16BigEndianWithoutMark", utf16(kPolishIni, false, false), "", {}, {kMsgIniUtf16}},
        IniCase{"BracketLineWithoutOpeningIsAPrefix",
                lines({"[Poczatki naw plikow kabin pomijanych]", "ab]c", "[x] y", "z"}),
                "",
                {"ab]c"},
                {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The rule set: [reguly]'s first line that is not empty, in any letter case;
// another word is a message at start-up, and "Analiza" stays disabled.
TEST(OdczytIni, RuleSet) {
  // A case without messages is also expected to leave the analysis enabled.
  struct Case {
    std::vector<const char*> lines;
    Reguly reguly;
    Strings messages;
  };
  // Without the section the rules are kKlasyczne. " SYMULATOR " is trimmed and matched in any
  // case, and the "klasyczne" below it is ignored. "symulatora" is no whole match, so the default
  // stays and the word is reported.
  const std::vector<Case> cases = {
      {{"[sciezka_dostepu]", "/gry/sym"}, Reguly::kKlasyczne, {}},
      {{"[reguly]", "", " SYMULATOR ", "klasyczne", "[sciezka_dostepu]", "/gry/sym"},
       Reguly::kSymulator,
       {}},
      {{"[sciezka_dostepu]", "/gry/sym", "[Reguly] dla kolegi", "Klasyczne"},
       Reguly::kKlasyczne,
       {}},
      {{"[sciezka_dostepu]", "/gry/sym", "[reguly]", "symulatora"},
       Reguly::kKlasyczne,
       {"Nieznane reguły w sekcji [reguly] pliku kirsal.ini: symulatora. Wpisz klasyczne albo "
        "symulator."}},
  };
  for (const Case& c : cases) {
    test::FakeFileSystem fs;
    fs.add_folder("/gry/sym/Dynamic/");
    fs.add_file("/prog/kirsal.ini", test::cp(test::crlf({c.lines.begin(), c.lines.end()})));
    RunState state;
    test::RecordingMessages messages;
    const StartupResult r = uruchom(state, "/prog", "", fs, test::cp1250(), messages);
    EXPECT_EQ(state.reguly, c.reguly) << c.lines.back();
    EXPECT_EQ(messages.shown, c.messages);
    // The data folder is good in all four cases, so just the unknown word can disable the
    // analysis.
    EXPECT_EQ(r.analiza_enabled, c.messages.empty());
    // The command line's rules over the file's, and no message then.
    RunState named;
    // A recorder of its own: the first run's message for "symulatora" would spoil the check for
    // silence.
    test::RecordingMessages none;
    EXPECT_TRUE(
        uruchom(named, "/prog", "", fs, test::cp1250(), none, Reguly::kSymulator).analiza_enabled);
    EXPECT_EQ(named.reguly, Reguly::kSymulator);
    EXPECT_TRUE(none.shown.empty());
  }
}

TEST(OdczytIni, KeepsEveryPrefixBeyondAHundred) {
  std::string ini = "[Poczatki naw plikow kabin pomijanych]\r\n";
  Strings expected;
  // File and expectation grow together, "kab1" to "kab150", so a lost, cut off or reordered prefix
  // shows up.
  for (int i = 1; i <= 150; ++i) {
    expected.push_back("kab" + std::to_string(i));
    ini += expected.back() + "\r\n";
  }
  test::FakeFileSystem fs;
  fs.add_file("/prog/kirsal.ini", ini);
  RunState state;
  test::RecordingMessages messages;
  uruchom(state, "/prog", "", fs, test::cp1250(), messages);
  EXPECT_EQ(state.poczatki_kabin, expected);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(OdczytIni, UnreadableFileIsReported) {
  test::FakeFileSystem fs;
  // Content and folder are both good, so the failing read is the one thing that can stop the
  // analysis. The message differs from that for a missing file.
  fs.add_file("/prog/kirsal.ini", "[sciezka_dostepu]\r\n/gry/sym\r\n");
  fs.add_folder("/gry/sym/Dynamic/");
  fs.read_fails.insert("/prog/kirsal.ini");
  RunState state;
  test::RecordingMessages messages;
  const auto r = uruchom(state, "/prog", "", fs, test::cp1250(), messages);
  EXPECT_EQ(messages.shown, Strings{"Nie można odczytać pliku kirsal.ini."});
  EXPECT_FALSE(r.analiza_enabled);
}

TEST(Startup, LeavesAnOldResultFileAlone) {
  test::FakeFileSystem fs;
  fs.add_file("/prog/wynik.txt", "stary\r\n");
  RunState state;
  test::RecordingMessages messages;
  // There is no settings file either. Start-up stores the result file's name in the state but must
  // not empty or delete what is there.
  uruchom(state, "/prog", "", fs, test::cp1250(), messages);
  EXPECT_EQ(fs.bytes("/prog/wynik.txt"), "stary\r\n");
}

}  // namespace
}  // namespace kirsal
