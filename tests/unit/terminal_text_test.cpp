#include "run/terminal_text.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kirsal {
namespace {

TEST(TerminalSafe, ControlCharactersAndBrokenUtf8AreShownEscaped) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Dynamic/ąę/lok.mmd", "Dynamic/ąę/lok.mmd"},
      {"a\x1b[2Jb", "a\\x1b[2Jb"},
      {"a\rb\nc\td\x7f", "a\\x0db\\x0ac\\x09d\\x7f"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"a\xc2\x9b"
       "31m",
       "a\\u009b31m"},                     // C1 CSI in UTF-8
      {"\xb9\xea.mmd", "\\xb9\\xea.mmd"},  // Windows-1250 bytes, not UTF-8
      {"\xc4", "\\xc4"},                   // a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(terminal_safe(c.in), c.out) << c.in;
}

TEST(ShownText, NamesInTheCodePageAreReadAndControlsEscaped) {
  // What the terminal and the window show, and what the result file holds
  // (written_text, given back in the code page's bytes).
  const Codec& cp = test::cp1250();
  const struct {
    std::string in, shown, written_bytes;
  } cases[] = {
      {"/gry/Dynamic/\xa3\xf3\x64\x9f/lok.mmd", "/gry/Dynamic/Łódź/lok.mmd",
       "/gry/Dynamic/\xa3\xf3\x64\x9f/lok.mmd"},
      // A message in UTF-8 around a name that is not: each piece on its own.
      {"Nie można odczytać pliku: /a/\xb3\xf3\x64\x9f.t3d", "Nie można odczytać pliku: /a/łódź.t3d",
       cp.encode("Nie można odczytać pliku: /a/łódź.t3d")},
      // "ZÓŁW_Ą": Ó and Ł together spell a valid UTF-8 pair, Ą does not.
      {"kat\\\x5a\xd3\xa3\x57_\xa5", "kat\\ZÓŁW_Ą", "kat\\\x5a\xd3\xa3\x57_\xa5"},
      // 0x81 is undefined in Windows-1250: a C1 control.
      {"a\x81\xb9", "a\\u0081ą", "a\\u0081\xb9"},
      {"b\r\nPlik: FORGED LINE\r\n", "b\\x0d\\x0aPlik: FORGED LINE\\x0d\\x0a",
       "b\\x0d\\x0aPlik: FORGED LINE\\x0d\\x0a"},
      {"\x1b]0;TITLE\x07\x1b[31mx", "\\x1b]0;TITLE\\x07\\x1b[31mx", "\\x1b]0;TITLE\\x07\\x1b[31mx"},
      {"Dynamic/ąę/lok.mmd", "Dynamic/ąę/lok.mmd", "Dynamic/\xb9\xea/lok.mmd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_text(c.in, cp), c.shown) << c.in;
    EXPECT_EQ(cp.encode(written_text(c.in, cp)), c.written_bytes) << c.in;
    EXPECT_FALSE(plain_text(c.in)) << c.in;
  }
  for (const char* plain : {"", "/gry/Dynamic/lok/lok.mmd", "a b~"}) {
    EXPECT_TRUE(plain_text(plain));
    EXPECT_EQ(written_text(plain, cp), plain);
  }
  // With UTF-8 as the code page nothing can be read another way: shown
  // escaped, written as the bytes were.
  EXPECT_EQ(shown_text("/a/\xb3\x1b.t3d", test::utf8()), "/a/\\xb3\\x1b.t3d");
  EXPECT_EQ(written_text("/a/\xb3\x1b.t3d", test::utf8()), "/a/\xb3\\x1b.t3d");
}

TEST(CutAtCharacter, NeverSplitsACharacter) {
  const std::string text = "ab\xc4\x85\xe2\x82\xac";  // a b ą €
  const struct {
    std::size_t max;
    std::string out;
  } cases[] = {{0, ""},           {2, "ab"}, {3, "ab"},  {4, "ab\xc4\x85"},
               {6, "ab\xc4\x85"}, {7, text}, {100, text}};
  for (const auto& c : cases) EXPECT_EQ(cut_at_character(text, c.max), c.out) << c.max;
}

}  // namespace
}  // namespace kirsal
