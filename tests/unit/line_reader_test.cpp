#include <gtest/gtest.h>

#include "platform/line_reader.h"
#include "test_support.h"

namespace kirsal {
namespace {

std::vector<std::string> lines_of(const std::string& bytes) {
  test::FakeFileSystem fs;
  fs.add_file("/f", bytes);
  auto file = fs.open_read("/f");
  LineReader reader(*file);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, FollowsTheTextLineRule) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"no final terminator", "a\r\nb", {"a", "b"}},
      {"lone LF in a file with CRs is a character", "a\nb\r\nc", {"a\nb", "c"}},
      {"LF after CR LF starts the next line", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"LF-only file", "a\nb\n\nc", {"a", "b", "", "c"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"empty file", "", {}},
      {"a CR at the very end decides for the whole file", "a\nb\nc\r", {"a\nb\nc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.bytes), c.expected) << c.name;
}

TEST(LineReader, LinesLongerThanItsBuffer) {
  const std::string long_line(700 * 1024, 'x');
  EXPECT_EQ(lines_of(long_line + "\r\n" + "y"), (Lines{long_line, "y"}));
  // A CR LF split across two reads of the buffer.
  const std::string before(256 * 1024 - 1, 'a');
  EXPECT_EQ(lines_of(before + "\r\nb"), (Lines{before, "b"}));
}

TEST(LineReader, ReadErrorEndsTheLines) {
  test::FakeFileSystem fs;
  fs.add_file("/f", "a\r\nb");
  fs.read_fails.insert("/f");
  auto file = fs.open_read("/f");
  LineReader reader(*file);
  std::string line;
  EXPECT_FALSE(reader.next(line));
  EXPECT_TRUE(reader.failed());
}

}  // namespace
}  // namespace kirsal
