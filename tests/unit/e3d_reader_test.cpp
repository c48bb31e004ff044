// The binary model reader: where its names are, and which it keeps.

#include "analysis/e3d_reader.h"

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

// ------------------------------------------------------------- binary reader

struct BinaryCase {
  std::string what;
  std::string bytes;
  std::string expected;
};

void run_binary(const std::vector<BinaryCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.add_file(kKat + "m.e3d", c.bytes);
    fs.add_file(kKat + "m.t3d",
                "name: z_tekstu\r\n");  // never read while the binary form is accepted
    EXPECT_EQ(read(fs, "m.t3d"), c.expected);
  }
}

TEST(BinaryReader, Marker) {
  const std::string names = "A\0B\0\0\0"s;
  run_binary({
      {"lower case", e3d("hdr", names, "nam0"), "e3d:A|B"},
      {"upper case", e3d("hdr", names, "NAM0"), "e3d:A|B"},
      {"mixed case", e3d("hdr", names, "nAm0"), "e3d:A|B"},
      {"at the very start", e3d("", names), "e3d:A|B"},
      {"after na", e3d("na", names), "e3d:A|B"},
      {"after n", e3d("n", names), "e3d:A|B"},
      {"after nam", e3d("nam", names), "e3d:A|B"},
      {"nam then NUL is no marker", "nam\0"s + "0xxxxA\0\0\0"s, "e3d:"},
      {"none at all", "EOB3" + filler(70000), "e3d:"},
      {"a marker cut by the end of the file", "hdr" + filler(10) + "nam", "e3d:"},
      {"the first marker wins", e3d("hdr", "A\0\0\0\0"s) + e3d("", "B\0\0\0"s), "e3d:A"},
      {"a second marker inside the skipped bytes", "nam0nam0B\0\0\0"s, "e3d:B"},
      {"the four bytes after the marker are skipped, NULs too", "nam0\0\0\0\0A\0B\0\0\0"s,
       "e3d:A|B"},
      {"the four skipped bytes are not a name", "nam0WXYZimie\0\0\0"s, "e3d:imie"},
  });
}

// The marker search looks at many bytes at a time on the faster paths: the
// tests of where it stands run on every path.
class BinaryReaderPaths : public OnEveryByteScanPath {};
INSTANTIATE_TEST_SUITE_P(Paths, BinaryReaderPaths, kEveryByteScanPath, path_name);

TEST_P(BinaryReaderPaths, MarkerAtBlockBoundaries) {
  const std::string names = "Pudlo\0Drzwi\0\0\0"s;
  std::vector<BinaryCase> cases;
  // Offsets, counted from 0, at which the marker starts: the last whole one
  // in a 30000-byte block, straddling, the first of the next block; the same
  // around each size the reader may read in (powers of two).
  std::vector<std::size_t> offsets = {29996, 29997, 29998, 29999, 30000, 59999};
  for (const std::size_t read : kReadSizes)
    for (std::size_t at = read - 4; at <= read; ++at) offsets.push_back(at);
  for (const std::size_t at : offsets)
    cases.push_back(
        {"marker at offset " + std::to_string(at), e3d(filler(at), names), "e3d:Pudlo|Drzwi"});
  // The straddling marker is the first whole one in the file and wins.
  cases.push_back({"straddling marker before a whole one",
                   e3d(filler(29998), "pierwszy\0\0\0\0"s) + filler(5000) + e3d("", "drugi\0\0\0"s),
                   "e3d:pierwszy"});
  // A piece of a marker at the end of a block and a whole one later.
  cases.push_back({"partial marker at the block end",
                   filler(29997) + "nam" + filler(100) + e3d("", "dalej\0\0\0"s), "e3d:dalej"});
  run_binary(cases);
}

// The search looks at many bytes at a time, 16 or 32 to a step and more to a
// filter: a marker at any offset, behind bytes that pass the filters (zeros,
// broken markers), is found, and nothing before it.
TEST_P(BinaryReaderPaths, MarkerAtEveryOffsetBehindNearMisses) {
  const std::string near_misses = "0na0NAM\0na m0am0xnaM 0m0n0"s;
  std::vector<BinaryCase> cases;
  for (std::size_t at = 0; at <= 400; ++at) {
    std::string before;
    while (before.size() < at) before += near_misses;
    before.resize(at);
    cases.push_back(
        {"marker at offset " + std::to_string(at), e3d(before, "Pudlo\0\0\0"s), "e3d:Pudlo"});
  }
  run_binary(cases);
}

TEST(BinaryReader, NamesAreaAndTheThirdEmptyPiece) {
  run_binary({
      {"example: A, B, C", e3d("hdr", "A\0B\0\0C\0\0\0D\0\0\0"s), "e3d:A|B|C"},
      {"last name with four NULs", e3d("hdr", "A\0B\0\0\0\0X\0\0\0"s), "e3d:A|B"},
      {"last name with three NULs only", e3d("hdr", "A\0B\0\0\0X\0"s), "e3d:A|B|X"},
      {"names area starting with a NUL", e3d("hdr", "\0A\0\0B\0\0C\0\0\0"s), "e3d:A|B"},
      {"empty pieces counted over the whole area", e3d("hdr", "A\0\0B\0\0C\0\0D\0\0\0"s),
       "e3d:A|B|C"},
      {"three NULs at once", e3d("hdr", "\0\0\0A\0"s), "e3d:"},
      {"name cut by the end of the file", e3d("hdr", "A\0BC"s), "e3d:A|BC"},
      {"end of the file after a NUL", e3d("hdr", "A\0B\0"s), "e3d:A|B"},
      {"names area starts at the end of the file", e3d("hdr", ""), "e3d:"},
      {"marker in the last four bytes", "hdrnam0", "e3d:"},
      {"marker with part of the skip", "hdrnam0ab", "e3d:"},
      {"letter case and code page kept", e3d("hdr", cp("Łącznik_GÓRA\0pantograf\0\0\0"s)),
       "e3d:Łącznik_GÓRA|pantograf"},
      {"other control bytes belong to the name",
       e3d("hdr",
           "a\x01"
           "b\0\0\0"s),
       "e3d:a\x01"
       "b"},
  });
}

TEST(BinaryReader, EachNameOnceAndEachHeldUpTo64KiB) {
  std::string many;
  for (int i = 0; i < 100000; ++i) many += i % 3 ? "a\0"s : "B\0b\0"s;
  const std::string held(kLongestHeld, 'x');
  run_binary({
      {"millions of copies of a few names", e3d("hdr", many + "c\0\0\0"s), "e3d:B|b|a|c"},
      {"a name longer than 64 KiB", e3d("hdr", held + "yz\0d\0"s + held + "\0\0\0"s),
       "e3d:" + held + "|d"},
  });
}

TEST(BinaryReader, NamesAreaLongerThan30000Bytes) {
  // 9000 names of 9 bytes (with the NUL): 81000 bytes, across 30000 and the
  // reader's own reads; more than 1000 submodels.
  std::string names;
  for (int i = 0; i < 9000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "sub%05d", i);
    names.append(name).push_back('\0');
  }
  names.append("\0\0\0ukryty\0"s);
  FakeFileSystem fs;
  fs.add_file(kKat + "m.e3d", e3d(filler(25000), names));
  ModelCache cache;
  const auto model = model_of(fs, cache, "m.t3d");
  ASSERT_TRUE(model->wczytano_e3d);
  ASSERT_EQ(model->liczba(), 9000u);
  for (int i = 0; i < 9000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "sub%05d", i);
    ASSERT_EQ(model->nazwa(i), name) << i;
    EXPECT_EQ(model->selfillum(i), 0);
  }
}

// ------------------------------------------------------ binary chunk files

std::string le32(std::size_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A chunk: its tag, a length that counts its own 8-byte head, its body.
std::string chunk(const std::string& tag, const std::string& body) {
  return tag + le32(8 + body.size()) + body;
}

// A chunk file: the header with the file's size (or `size` when given), then the chunks.
std::string chunk_file(const std::string& chunks, const std::string& tag = "E3D0",
                       std::size_t size = 0) {
  return tag + le32(size ? size : 8 + chunks.size()) + chunks;
}

// The chunks of a model before its names; the vertex data spells "nam0" by
// chance, which a file that is no chunk file is read from.
const std::string kSub = chunk("SUB0", filler(40));
const std::string kTra = chunk("TRA0", filler(16));
const std::string kIdx = chunk("IDX2", filler(24));
const std::string kVnt = chunk("VNT2", filler(20) + e3d("", "przypadek\0\0\0\0"s) + filler(20));
const std::string kTex = chunk("TEX0", "tekstury\\lok.dds\0\0\0"s);
const std::string kNam = chunk("NAM0", "pudlo\0drzwi\0"s);
const std::string kBefore = kSub + kTra + kIdx + kVnt + kTex;

TEST(BinaryReader, ChunkFiles) {
  run_binary({
      {"names last", chunk_file(kBefore + kNam), "e3d:pudlo|drzwi"},
      {"names early, a chunk after them that looks like names",
       chunk_file(kSub + chunk("NAM0", "pudlo\0drzwi"s) + chunk("TEX0", "\0obcy\0\0\0"s) + kVnt),
       "e3d:pudlo|drzwi"},
      {"names chunk of its head alone", chunk_file(kSub + chunk("NAM0", "") + kTex), "e3d:"},
      {"empty pieces inside the names chunk end nothing",
       chunk_file(kBefore + chunk("NAM0", "pudlo\0\0\0\0ukryty\0\0\0"s)), "e3d:pudlo|ukryty"},
      {"the first names chunk", chunk_file(kSub + kNam + chunk("nam0", "drugi\0"s)),
       "e3d:pudlo|drzwi"},
      {"no names chunk, a chance marker in the data", chunk_file(kBefore), "e3d:"},
      {"lower case tags", chunk_file(kBefore + chunk("nam0", "pudlo\0"s), "e3d0"), "e3d:pudlo"},
      {"mixed case tags", chunk_file(kBefore + chunk("NaM0", "pudlo\0"s), "e3D0"), "e3d:pudlo"},
      {"exactly 8 bytes: a header and no chunks", chunk_file(""), "e3d:"},
      {"a chunk of only its head", chunk_file(chunk("PAD0", "") + kNam), "e3d:pudlo|drzwi"},
      // Not chunk files, or broken chains: the first marker anywhere, as in any binary file.
      {"another header tag", chunk_file(kBefore + kNam, "E3D1"), "e3d:przypadek"},
      {"size one byte short", chunk_file(kBefore + kNam, "E3D0", kBefore.size() + kNam.size() + 7),
       "e3d:przypadek"},
      {"size one byte over", chunk_file(kBefore + kNam, "E3D0", kBefore.size() + kNam.size() + 9),
       "e3d:przypadek"},
      {"a length under 8", chunk_file(kBefore + "PAD0" + le32(7) + "\0\0\0"s + kNam),
       "e3d:przypadek"},
      {"a length of 0", chunk_file(kBefore + "PAD0" + le32(0) + kNam), "e3d:przypadek"},
      {"the last chunk past the end",
       chunk_file(kBefore + "NAM0" + le32(8 + 13) + "pudlo\0drzwi\0"s), "e3d:przypadek"},
      {"a length far past the end", chunk_file(kBefore + "NAM0" + le32(0xFFFFFFFF) + "pudlo\0"s),
       "e3d:przypadek"},
      {"bytes left over after the last chunk", chunk_file(kBefore + kNam + "\0\0\0"s),
       "e3d:przypadek"},
      {"a broken chain after the names chunk", chunk_file(kBefore + kNam + "PAD0" + le32(3)),
       "e3d:przypadek"},
      {"7 bytes", "E3D0\x07\0\0"s, "e3d:"},
      {"8 bytes with another size", "E3D0\x09\0\0\0"s, "e3d:"},
  });
}

// The heads tell where the names chunk is: each head is read by itself, then
// the names chunk's body, and nothing of the megabyte before it.
TEST(BinaryReader, ChunkFileReadsTheHeadsAndTheNamesOnly) {
  const std::string vnt = chunk("VNT2", filler(300000) + e3d("", "przypadek\0"s) + filler(700000));
  const std::string names = "pudlo\0drzwi\0\0\0\0"s;
  FakeFileSystem fs;
  fs.add_file(kKat + "m.e3d", chunk_file(kSub + vnt + kTex + chunk("NAM0", names)));
  EXPECT_EQ(read(fs, "m.t3d"), "e3d:pudlo|drzwi");
  const std::size_t vnt_at = 8 + kSub.size(), tex_at = vnt_at + vnt.size(),
                    nam_at = tex_at + kTex.size();
  const std::vector<std::pair<std::uint64_t, std::size_t>> expected = {
      {0, 8}, {8, 8}, {vnt_at, 8}, {tex_at, 8}, {nam_at, 8}, {nam_at + 8, names.size()}};
  EXPECT_EQ(fs.reads[kKat + "m.e3d"], expected);
}

// A chain of many tiny chunks (no real model has more than a handful) is
// read on in blocks after its first heads, not 8 bytes at a time.
TEST(BinaryReader, ChunkFileOfManyTinyChunks) {
  std::string chunks;
  for (int i = 0; i < 100000; ++i) chunks += chunk("PAD0", "");
  const std::string bytes = chunk_file(kVnt + chunks + kNam + chunk("TEX0", ""));
  FakeFileSystem fs;
  fs.add_file(kKat + "m.e3d", bytes);
  EXPECT_EQ(read(fs, "m.t3d"), "e3d:pudlo|drzwi");
  const auto& reads = fs.reads[kKat + "m.e3d"];
  ASSERT_GT(reads.size(), 257u);
  for (std::size_t i = 0; i < 257; ++i) EXPECT_EQ(reads[i].second, 8u) << i;
  EXPECT_LT(reads.size(), 257 + bytes.size() / (64 * 1024) + 3);
}

TEST(BinaryReader, NamesChunkLongerThanAReadEndsAtItsEnd) {
  // 10000 names of 8 bytes with the NUL: 80000 bytes, more than one read;
  // the last one is cut by the chunk's end, and the chunk after it is no name.
  std::string names;
  for (int i = 0; i < 10000; ++i) names += "sub" + std::to_string(10000 + i).substr(1) + '\0';
  names.pop_back();
  FakeFileSystem fs;
  fs.add_file(kKat + "m.e3d", chunk_file(kSub + chunk("NAM0", names) + chunk("TEX0", "obcy\0"s)));
  ModelCache cache;
  const auto model = model_of(fs, cache, "m.t3d");
  ASSERT_EQ(model->liczba(), 10000u);
  EXPECT_EQ(model->nazwa(0), "sub0000");
  EXPECT_EQ(model->nazwa(9999), "sub9999");
}

// The binary reader searches and reads in blocks; the first "nam0" of the
// whole file and its names area up to the third empty piece or the end of
// the file must come out, wherever the blocks cut.
std::string rows_of_whole_file(const std::string& bytes) {
  std::string folded = bytes;
  for (char& ch : folded)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  std::string s = "e3d:";
  const auto marker = folded.find("nam0");
  if (marker == std::string::npos || marker + 8 >= bytes.size()) return s;
  int empty = 0;
  bool first = true;
  std::string piece;
  std::set<std::string> seen;  // each name once
  for (std::size_t i = marker + 8; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\0') {
      piece += bytes[i];
      continue;
    }
    if (piece.empty()) {
      if (i < bytes.size() && ++empty == 3) break;
      continue;
    }
    if (seen.insert(piece).second) s += (first ? "" : "|") + piece;
    first = false;
    piece.clear();
  }
  return s;
}

TEST_P(BinaryReaderPaths, SameRowsAsTheWholeFile) {
  const std::string alphabet = "nNaAmM00\0\0\0xyz"s;
  std::mt19937 rng(30122026);
  for (int round = 0; round < 240; ++round) {
    // Filler without the letters of the marker, ending near a block edge.
    const std::size_t edges[] = {30000, 60000, 64 * 1024, 128 * 1024, 256 * 1024};
    std::string bytes(edges[round % 5] - rng() % 8, 'q');
    // A marker in some letter case at or just before the edge, now and then a broken one.
    for (const char ch : std::string(rng() % 4 == 0 ? "nax0" : "nam0"))
      bytes += rng() % 2 ? static_cast<char>(ch - ('a' <= ch && ch <= 'z' ? 32 : 0)) : ch;
    const int n = 4 + static_cast<int>(rng() % 120);
    for (int i = 0; i < n; ++i) bytes += alphabet[rng() % alphabet.size()];
    SCOPED_TRACE("round " + std::to_string(round));
    FakeFileSystem fs;
    fs.add_file(kKat + "m.e3d", bytes);
    ASSERT_EQ(read(fs, "m.t3d"), rows_of_whole_file(bytes));
  }
}

}  // namespace
}  // namespace kirsal::test
