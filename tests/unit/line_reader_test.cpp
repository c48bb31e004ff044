/*
 * Runs LineReader over byte strings and checks the lines it returns against written-out
 * expectations or a plain reference splitter. The bytes come from an in-memory file system, from a
 * real file in a temporary directory, or from a memory file that caps the size of its reads. The
 * end of the lines and a read error both make next() return false, so the checks ask failed()
 * afterwards to tell them apart.
 */
#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "plain_rules.h"
#include "test_support.h"

namespace kirsal {
namespace {

std::vector<std::string> lines_in(InputFile& file) {
  LineReader reader(file);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  // Not fatal: after a failure the lines read so far still go back to the caller and are compared.
  EXPECT_FALSE(reader.failed());
  return lines;
}

std::vector<std::string> lines_of(const std::string& bytes) {
  test::FakeFileSystem fs;
  fs.add_file("/f", bytes);
  // The opened file is a temporary that lives until the full expression ends, so it outlasts the
  // reader inside lines_in.
  return lines_in(*fs.open_read("/f"));
}

// The same through the system's files, whose reads of a long file start
// with one page.
std::vector<std::string> lines_on_disk(const std::string& bytes) {
  const test::TempDir dir;
  return lines_in(*system_file_system().open_read(dir.write("f", bytes)));
}

using Lines = std::vector<std::string>;

// A single CR anywhere makes every lone LF an ordinary character; LF ends lines only in a file
// without CR. A final terminator adds no empty line.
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
  for (const auto& c : cases) {
    EXPECT_EQ(lines_of(c.bytes), c.expected) << c.name;
    EXPECT_EQ(lines_on_disk(c.bytes), c.expected) << c.name;
  }
}

// Reads that end anywhere, a CR LF cut between two of them among others:
// the lines of the plain reference.
TEST(LineReader, ReadsCutAnywhere) {
  // With full reads of 2 the first file arrives as "a\r", "\nb", and so on, cutting its first CR
  // LF. In the last file the first CR is the fifth byte, past a first read of at most 4.
  const std::string files[] = {"a\r\nbc\r\n\r\nd", "a\rb\r\r\nc\n\r", "a\nb\n\nc\n", "\r\n\r\n\r",
                               "x\n\ny\rz\r\n"};
  for (const std::string& bytes : files) {
    for (std::size_t step = 1; step <= 4; ++step) {
      test::MemoryFile file(bytes, step);  // reads of at most `step` bytes
      LineReader reader(file);
      Lines lines;
      std::string line;
      while (reader.next(line)) lines.push_back(line);
      EXPECT_FALSE(reader.failed());
      const auto plain = test::plain_lines(bytes);
      EXPECT_EQ(lines, Lines(plain.begin(), plain.end())) << "reads of " << step << " bytes";
    }
  }
}

TEST(LineReader, ALineIsHeldUpToItsFirst64KiB) {
  // The boundary cases cut where they say only while `read` matches the reader's own size: read -
  // 1 characters put the CR at offset 131071, and its LF opens the next read.
  const std::size_t held = kLongestHeld, read = 128 * 1024;  // a read's size
  auto of = [](std::size_t n, char c) { return std::string(n, c); };
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"as long as held", of(held, 'a') + "\r\nb", {of(held, 'a'), "b"}},
      {"one byte more", of(held + 1, 'a') + "\r\nb", {of(held, 'a'), "b"}},
      {"many reads long", of(700 * 1024, 'x') + "\r\ny", {of(held, 'x'), "y"}},
      {"its CR the last byte of a read", of(read - 1, 'a') + "\r\nb", {of(held, 'a'), "b"}},
      {"... and an LF of the next line after",
       of(read - 1, 'a') + "\r\n\nb",
       {of(held, 'a'), "\nb"}},
      {"... and no LF", of(read - 1, 'a') + "\rb", {of(held, 'a'), "b"}},
      {"CR LF in the next read", of(read + 10, 'a') + "\r\nb\r\n", {of(held, 'a'), "b"}},
      {"the last line, without terminator", "c\r\n" + of(200 * 1024, 'z'), {"c", of(held, 'z')}},
      {"LF line ends", of(300 * 1024, 'x') + "\nq\n", {of(held, 'x'), "q"}},
      {"zero-filled", of(3 * read + 5, '\0'), {of(held, '\0')}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lines_of(c.bytes), c.expected) << c.name;
    EXPECT_EQ(lines_on_disk(c.bytes), c.expected) << c.name;
  }
  // Short lines after a long one, in a block of their own and across reads.
  std::string bytes = of(read + 3, 'l') + "\r\n";
  Lines expected{of(held, 'l')};
  // The numbered lines take 198890 bytes, more than one read, and all differ, so a lost or
  // repeated line shows.
  for (int i = 0; i < 30000; ++i) {
    bytes += std::to_string(i) + "\r\n";
    expected.push_back(std::to_string(i));
  }
  EXPECT_EQ(lines_of(bytes), expected);
  EXPECT_EQ(lines_on_disk(bytes), expected);
}

TEST(LineReader, ReadErrorEndsTheLines) {
  test::FakeFileSystem fs;
  fs.add_file("/f", "a\r\nb");
  fs.read_fails.insert("/f");
  auto file = fs.open_read("/f");
  LineReader reader(*file);
  std::string line;
  // Fails at the first call, although the file holds a complete line.
  EXPECT_FALSE(reader.next(line));
  EXPECT_TRUE(reader.failed());
}

}  // namespace
}  // namespace kirsal
