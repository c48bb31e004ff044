// The text model reader: which submodels and selfillum states it gives.

#include "analysis/t3d_reader.h"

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

// --------------------------------------------------------------- text reader

struct TextCase {
  // Shown by SCOPED_TRACE when the case fails, since every case goes through the same EXPECT_EQ in
  // run_text.
  const char* what;
  std::string bytes;
  // The rows as one text: "t3d:", then the names joined by "|", with "=1" for selfillum true, "=2"
  // for false and nothing for no state. "t3d:a=1|b=2|c" is three submodels, the last without a
  // state.
  std::string expected;
};

// Each case gets a file system of its own, so no m.t3d is left from the case before. EXPECT_EQ
// lets the cases after a failing one still run.
void run_text(const std::vector<TextCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.add_file(kKat + "m.t3d", c.bytes);
    EXPECT_EQ(read(fs, "m.t3d"), c.expected);
  }
}

// A name opens a pairing and the next selfillum line closes it, even when its value is neither
// true nor false. So "name: a", "selfillum: yes", "selfillum: true" gives "a" with no state: the
// second selfillum has no name left to pair with.
TEST(TextReader, NamesAndSelfillum) {
  run_text({
      {"names with and without states",
       "name: a\r\nselfillum: true\r\nname: b\r\nselfillum: false\r\nname: c\r\n", "t3d:a=1|b=2|c"},
      {"keys in any case, tabs", "NAME:\ta\r\nSelfIllum:\tTRUE\r\nName: b\r\nSELFILLUM: False\r\n",
       "t3d:a=1|b=2"},
      {"values in any case", "name: a\r\nselfillum: tRuE\r\nname: b\r\nselfillum: fALSE\r\n",
       "t3d:a=1|b=2"},
      {"other values leave no state", "name: a\r\nselfillum: yes\r\nname: b\r\nselfillum: 1\r\n",
       "t3d:a|b"},
      {"other value ends the pairing", "name: a\r\nselfillum: yes\r\nselfillum: true\r\n", "t3d:a"},
      {"only the first selfillum counts", "name: a\r\nselfillum: true\r\nselfillum: false\r\n",
       "t3d:a=1"},
      {"selfillum before the first name", "selfillum: true\r\nname: a\r\n", "t3d:a"},
      {"selfillum far after its name", "name: a\r\nx: 1\r\n1 2 3\r\nselfillum: false\r\n",
       "t3d:a=2"},
      {"selfillum without a value ends the pairing", "name: a\r\nselfillum:\r\nselfillum: true\r\n",
       "t3d:a"},
      {"name anywhere in the line", "mojename: a\r\n", "t3d:a"},
      {"only the second piece", "name: a b c\r\n", "t3d:a"},
      {"name glued to the key", "name:a\r\n", "t3d:"},
      {"name without a value: the next selfillum is the previous row's",
       "name: a\r\nname:\r\nselfillum: true\r\n", "t3d:a=1"},
      {"name without a value and no row before", "name:\r\nselfillum: true\r\nname: b\r\n",
       "t3d:b"},
      {"both keys on one line", "name: true selfillum:\r\n", "t3d:true=1"},
      {"both keys on one line, selfillum first", "selfillum: FALSE name:\r\n", "t3d:FALSE=2"},
      {"both keys, value not a state", "name: a selfillum: true\r\nselfillum: false\r\n", "t3d:a"},
      {"semicolons count as spaces", "name:;a;\r\nselfillum:;true\r\n", "t3d:a=1"},
      {"Polish letters and case kept", cp("name: Łącznik_Góra\r\n"), "t3d:Łącznik_Góra"},
      {"4 bytes, no names", "abcd", "t3d:"},
      {"last line without a line end", "name: a\r\nselfillum: true", "t3d:a=1"},
  });
}

// A line is a comment only when "//" are its very first two bytes. A blank or tab before them
// makes it an ordinary line, which is why "  //name: a" gives a row.
TEST(TextReader, Comments) {
  run_text({
      {"// at the raw start", "//name: a\r\n// name: b\r\nname: c\r\n", "t3d:c"},
      {"// after blanks is no comment", "  //name: a\r\n", "t3d:a"},
      {"// after a tab is no comment", "\t// name: a\r\n", "t3d:name:"},
      {"commented selfillum is skipped", "name: a\r\n//selfillum: true\r\nselfillum: false\r\n",
       "t3d:a=2"},
      {"selfillum with // after blanks counts", "name: a\r\n  //selfillum: true\r\n", "t3d:a=1"},
      // Cleaned as a name line, the line then starts with "//": its selfillum
      // is not taken, and the next one pairs with the name.
      {"name line cleaned to //", "  //name: a selfillum: true\r\nselfillum: false\r\n", "t3d:a=2"},
      {"commented name does not start a pairing",
       "name: a\r\nselfillum: true\r\n//name: b\r\nselfillum: false\r\n", "t3d:a=1"},
  });
}

// LF ends a line only in a file without any CR. In the case with a lone LF inside, the line is
// "name: a\nname: b"; it is split at the blanks, so its second piece is "a\nname:", and b is lost
// as the third.
TEST(TextReader, LineEnds) {
  run_text({
      {"CR LF", "name: a\r\nselfillum: true\r\nname: b\r\n", "t3d:a=1|b"},
      {"lone CR", "name: a\rselfillum: true\rname: b\r", "t3d:a=1|b"},
      {"LF only", "name: a\nselfillum: true\nname: b\n", "t3d:a=1|b"},
      {"LF only, last line without end", "name: a\nselfillum: false\nname: b", "t3d:a=2|b"},
      {"LF only, comments", "//name: a\nname: b\n", "t3d:b"},
      // Any CR: a lone LF stays inside its line.
      {"CR LF with a lone LF inside", "name: a\nname: b\r\nname: c\r\n", "t3d:a\nname:|c"},
      {"lone LF at the start of a line", "name: a\r\n\n//name: b\r\n", "t3d:a|b"},
      {"CR LF CR", "name: a\r\n\rname: b\r\n", "t3d:a|b"},
  });
}

TEST(TextReader, LinesAcrossTheReadersOwnReads) {
  // Colon-free vertex lines before the interesting part, ending at `at`.
  auto pad_to = [](std::size_t at) {
    std::string s;
    while (at - s.size() > 14) s += "1.0 2.0 3.0\r\n";
    // A vertex line is 13 bytes, so the loop stops with 2 to 14 bytes to fill and the subtraction
    // of the CR LF can't go below zero. For at = 30: two lines make 26 bytes, then "77" and CR LF
    // end at 30. `at` must be 2 or more.
    return s + std::string(at - s.size() - 2, '7') + "\r\n";
  };
  for (const std::size_t b : kReadSizes) {
    SCOPED_TRACE("reads of " + std::to_string(b));
    // The distances from b count the bytes that come before the boundary. "name:" is 5 bytes, so b
    // - 5 puts the key in one read and its value in the next; "name: a\r" is 8, so b - 8 leaves
    // the LF to the next read.
    run_text({
        {"name line across the boundary", pad_to(b - 5) + "name: graniczny\r\nselfillum: true\r\n",
         "t3d:graniczny=1"},
        {"CR before, LF after the boundary", pad_to(b - 8) + "name: a\r\n//name: b\r\n", "t3d:a"},
        {"lone CR at the boundary", pad_to(b - 8) + "name: a\rname: c\r\n", "t3d:a|c"},
        {"comment line starting at the boundary", pad_to(b) + "//name: x\r\nname: y\r\n", "t3d:y"},
        {"selfillum across the boundary", pad_to(b - 12) + "name: a\r\nselfillum: false\r\n",
         "t3d:a=2"},
        {"LF only across the boundary", std::string(b - 3, '1') + "\nname: lf\nselfillum: true\n",
         "t3d:lf=1"},
        {"last line after the boundary without an end", pad_to(b + 10) + "name: z", "t3d:z"},
        {"long line without a colon across two reads", std::string(3 * b, '5') + "\r\nname: po\r\n",
         "t3d:po"},
    });
  }
}

TEST(TextReader, MoreThanAThousandSubmodels) {
  std::string bytes;
  // Odd numbers get true and even ones false, so neighbouring rows differ and a state moved by one
  // row would show.
  for (int i = 1; i <= 2500; ++i)
    bytes.append("name: s")
        .append(std::to_string(i))
        .append("\r\nselfillum: ")
        .append(i % 2 ? "true" : "false")
        .append("\r\n");
  FakeFileSystem fs;
  fs.add_file(kKat + "m.t3d", bytes);
  ModelCache cache;
  const auto model = model_of(fs, cache, "m.t3d");
  // An ASSERT, since the checks below ask for rows by index. Indexes start at 0: row 2498 is
  // s2499, odd and so '1', and row 2499 is s2500, even and so '2'.
  ASSERT_EQ(model->liczba(), 2500u);
  EXPECT_EQ(model->nazwa(2498), "s2499");
  EXPECT_EQ(model->selfillum(2498), '1');
  EXPECT_EQ(model->selfillum(2499), '2');
}

// The text reader looks only at lines that hold a colon or a "cl" and reads
// the file in blocks; line by line, with the rules applied to every line,
// must give the same rows for any mix of keys, include lines, comments and
// line ends, on every byte scanner path, with include lines followed or not.
std::string rows_text(const std::vector<TextModelRow>& rows) {
  std::string s = "t3d:";
  for (const auto& row : rows) {
    // The bare "t3d:" is four characters, so a longer text means a row is already there and needs
    // a separator.
    if (s.size() > 4) s += "|";
    s += row.nazwa;
    // A zero selfillum means no state. The "="s makes this a string joined with a character; a
    // plain "=" plus a char would move a pointer instead.
    if (row.selfillum) s += "="s + row.selfillum;
  }
  return s;
}

// Adds nothing to its base; its name is what ties the INSTANTIATE line to the TEST_P below, which
// then runs once for each path.
class TextReaderPaths : public OnEveryByteScanPath {};
INSTANTIATE_TEST_SUITE_P(Paths, TextReaderPaths, kEveryByteScanPath, path_name);

TEST_P(TextReaderPaths, SameRowsAsLineByLine) {
  // Pieces are drawn with equal odds, so the three CR LF entries make that line end three times as
  // likely as a lone CR or a lone LF.
  const std::vector<std::string> keys = {
      "name:", "Name:", "selfillum:", "SELFILLUM:", " ",    "  ",         "\t", ";",
      "a",     "b2",    "true",       "False",      "//",   "/",          ":",  "x y",
      "\r\n",  "\r",    "\n",         "\r\n",       "\r\n", "1.0 2.0 3.0"};
  // Include lines and their near misses; a file name is followed by a blank.
  const std::vector<std::string> includes = {
      "include", "INCLUDE a.t3d ",  "include b.t3d ", "\tInclude;a.t3d;", "cl", "inclu",
      "de",      "clude a.t3d end "};
  // A fixed seed gives the same files in every run, so a failing round can be repeated by its
  // number.
  std::mt19937 rng(20261230);
  // With includes allowed, about one piece in four comes from that list. The result refers into
  // the two vectors, which must stay unchanged while it is used.
  auto piece = [&](bool with_includes) -> const std::string& {
    if (with_includes && rng() % 4 == 0) return includes[rng() % includes.size()];
    return keys[rng() % keys.size()];
  };
  for (int round = 0; round < 240; ++round) {
    std::string bytes, part;
    // Some files start with colon-free lines that end near a read size.
    if (round % 4 == 0) {
      // The filler stops 2 to 14 bytes short of `to`, which is itself up to 47 bytes below the
      // read size. The random pieces thus begin 2 to 61 bytes before the boundary and can run
      // across it.
      const std::size_t to = kReadSizes[(round / 4) % 4] - rng() % 48;
      while (bytes.size() + 14 < to)
        bytes += (round % 8 == 0) ? "1.0 2.0 3.0\n" : "1.0 2.0 3.0\r\n";
    }
    const int n = 20 + static_cast<int>(rng() % 200);
    for (int i = 0; i < n; ++i) bytes += piece(true);
    // The included part: keys and line ends only.
    for (int i = rng() % 12; i > 0; --i) part += piece(false);
    // Shorter files are left out; the smallest text with a stated result above is the four bytes
    // "abcd".
    if (bytes.size() < 4) continue;
    SCOPED_TRACE("round " + std::to_string(round));
    FakeFileSystem fs;
    fs.add_file(kKat + "m.t3d", bytes);
    fs.add_file("/d/a.t3d", part);
    // Here the plain rules get m.t3d alone. The check after it hands the reader the folder /d/ and
    // the rules the name and text of a.t3d, so included rows must match too.
    ASSERT_EQ(read(fs, "m.t3d"), rows_text(text_model_rows(bytes, cp1250())));
    // Made anew in each round, because every round puts other bytes under the same path.
    ModelCache cache;
    ASSERT_EQ(opis(*model_of(fs, cache, "m.t3d", nullptr, "/d/")),
              rows_text(text_model_rows(bytes, cp1250(), "a.t3d", part)));
  }
}

}  // namespace
}  // namespace kirsal::test
