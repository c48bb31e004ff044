#include "run/terminal_text.h"

#include <gtest/gtest.h>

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
