// The model readers: which form of a model is read, and which submodels and
// selfillum states each form gives.

#include "analysis/model_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "analysis/model_cache.h"
#include "byte_scan_paths.h"
#include "plain_rules.h"
#include "platform/line_cutter.h"
#include "test_support.h"

namespace kirsal {
namespace {

using namespace std::string_literals;
using test::cp;
using test::cp1250;
using test::FakeFileSystem;
using test::RecordingWarnings;

const std::string kKat = "/d/Dynamic/lok/";

// "(brak)" when no model file was read, else the form and the rows,
// each with "=1" / "=2" for a selfillum state.
std::string opis(const Model& m) {
  if (!m.wczytano) return "(brak)";
  std::string s = m.wczytano_e3d ? "e3d:" : "t3d:";
  for (std::size_t i = 0; i < m.liczba(); ++i) {
    if (i > 0) s += "|";
    s += m.nazwa(i);
    if (m.selfillum(i)) s += "="s + m.selfillum(i);
  }
  return s;
}

std::string read(FakeFileSystem& fs, const std::string& plik_modelu,
                 RecordingWarnings* warnings = nullptr) {
  ModelCache cache;
  return opis(*czytaj_model(fs, cp1250(), kKat, plik_modelu, cache, warnings));
}

std::string filler(std::size_t n) { return std::string(n, 'x'); }

// Sizes the readers may read a file in; lines and markers are cut at each.
const std::size_t kReadSizes[] = {64 * 1024, 128 * 1024, 256 * 1024, 1024 * 1024};

// A binary model: `before`, the marker, four bytes that are skipped, the names area.
std::string e3d(const std::string& before, const std::string& names,
                const std::string& marker = "nam0") {
  return before + marker + "\x01\x02\x03\x04"s + names;
}

// ---------------------------------------------------------------- file names

TEST(ModelFileNames, BinaryNameDropsTheLastFourCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"lok.t3d", "lok.e3d"},
      {"LOK.T3D", "LOK.e3d"},
      {".t3d", ".e3d"},
      {"abcd", ".e3d"},
      {"kabina", "ka.e3d"},
      {"a.b.t3d", "a.b.e3d"},
      {"łódź.t3d", "łódź.e3d"},
      {"kółko", "k.e3d"},
      {"a.x", ""},
      {"", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(nazwa_e3d(name), expected) << name;
}

TEST(ModelFileNames, OneTrailingHashIsDropped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"e4dcu.t3d#", "e4dcu.t3d"},
      {"e4dcu.t3d", "e4dcu.t3d"},
      {"e4#dcu.t3d", "e4#dcu.t3d"},
      {"e4dcu.t3d##", "e4dcu.t3d#"},
      {"#", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(nazwa_pliku_modelu(name), expected) << name;
}

// ------------------------------------------------------------ form selection

struct SelectionCase {
  const char* what;
  std::map<std::string, std::string> files;  // relative to kKat
  std::string plik_modelu;
  std::string expected;
};

const std::string kText = "name: z_tekstu\r\nselfillum: true\r\n";
const std::string kBinary = e3d("hdr", "z_binarnego\0\0\0\0"s);

TEST(ModelSelection, BinaryFirstThenText) {
  const std::vector<SelectionCase> cases = {
      {"both forms: binary wins, no states",
       {{"m.e3d", kBinary}, {"m.t3d", kText}},
       "m.t3d",
       "e3d:z_binarnego"},
      {"binary only", {{"m.e3d", kBinary}}, "m.t3d", "e3d:z_binarnego"},
      {"text only", {{"m.t3d", kText}}, "m.t3d", "t3d:z_tekstu=1"},
      {"binary of 0 bytes", {{"m.e3d", ""}, {"m.t3d", kText}}, "m.t3d", "t3d:z_tekstu=1"},
      {"binary of 1 byte", {{"m.e3d", "n"}, {"m.t3d", kText}}, "m.t3d", "t3d:z_tekstu=1"},
      {"binary of 2 bytes", {{"m.e3d", "na"}, {"m.t3d", kText}}, "m.t3d", "t3d:z_tekstu=1"},
      {"binary of 3 bytes", {{"m.e3d", "nam"}, {"m.t3d", kText}}, "m.t3d", "t3d:z_tekstu=1"},
      {"binary of 4 bytes without names wins",
       {{"m.e3d", "nam0"}, {"m.t3d", kText}},
       "m.t3d",
       "e3d:"},
      {"binary without marker wins",
       {{"m.e3d", "EOB3 bez nazw"}, {"m.t3d", kText}},
       "m.t3d",
       "e3d:"},
      {"neither form", {{"inny.t3d", kText}}, "m.t3d", "(brak)"},
      {"text of 3 bytes", {{"m.t3d", "nam"}}, "m.t3d", "(brak)"},
      {"text of 4 bytes without names", {{"m.t3d", "abcd"}}, "m.t3d", "t3d:"},
      {"binary and 0-byte text", {{"m.e3d", ""}, {"m.t3d", ""}}, "m.t3d", "(brak)"},
      {"name of exactly four characters",
       {{".e3d", kBinary}, {".t3d", kText}},
       ".t3d",
       "e3d:z_binarnego"},
      {"name without extension",
       {{"ka.e3d", kBinary}, {"kabina", kText}},
       "kabina",
       "e3d:z_binarnego"},
      {"name without extension, text form",
       {{"kabina.e3d", kBinary}, {"kabina", kText}},
       "kabina",
       "t3d:z_tekstu=1"},
      {"name of three characters: no binary form",
       {{".e3d", kBinary}, {"a.x", kText}},
       "a.x",
       "t3d:z_tekstu=1"},
      {"name of three characters, no text either", {{".e3d", kBinary}}, "a.x", "(brak)"},
      {"trailing # before the binary name",
       {{"m.e3d", kBinary}, {"m.t3d", kText}},
       "m.t3d#",
       "e3d:z_binarnego"},
      {"trailing # before the text name", {{"m.t3d", kText}}, "m.t3d#", "t3d:z_tekstu=1"},
      {"# in the middle stays", {{"m.e3d", kBinary}, {"m.t3d", kText}}, "m#.t3d", "(brak)"},
      {"# in the middle, files with it", {{"m#.t3d", kText}}, "m#.t3d", "t3d:z_tekstu=1"},
      {"only one trailing # goes", {{"m.t3d", kText}}, "m.t3d##", "(brak)"},
      {"only one trailing # goes, file with one", {{"m.t3d#", kText}}, "m.t3d##", "t3d:z_tekstu=1"},
      {"letter case of the name", {{"m.e3d", kBinary}}, "M.T3D", "e3d:z_binarnego"},
      {"subfolder with a backslash", {{"kabiny/k.t3d", kText}}, "kabiny\\k.t3d", "t3d:z_tekstu=1"},
      {"Polish letters in the name", {{"łódź.e3d", kBinary}}, "łódź.t3d", "e3d:z_binarnego"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.add_folder(kKat);
    for (const auto& [name, bytes] : c.files) fs.add_file(kKat + name, bytes);
    RecordingWarnings warnings;
    EXPECT_EQ(read(fs, c.plik_modelu, &warnings), c.expected);
    EXPECT_TRUE(warnings.texts.empty());
  }
}

TEST(ModelSelection, UnreadableFilesCountAsAbsentWithAWarning) {
  struct Case {
    const char* what;
    std::string broken;
    bool open_fails;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"binary cannot be opened", "m.e3d", true, "t3d:z_tekstu=1"},
      {"binary cannot be read", "m.e3d", false, "t3d:z_tekstu=1"},
      {"text cannot be opened", "m.t3d", true, "(brak)"},
      {"text cannot be read", "m.t3d", false, "(brak)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.add_file(kKat + "m.t3d", kText);
    if (c.broken == "m.e3d") fs.add_file(kKat + "m.e3d", kBinary);
    (c.open_fails ? fs.cannot_open : fs.read_fails).insert(kKat + c.broken);
    RecordingWarnings warnings;
    EXPECT_EQ(read(fs, "m.t3d", &warnings), c.expected);
    EXPECT_EQ(warnings.texts, std::vector<std::string>{test::cannot_read(kKat + c.broken)});
  }
}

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
    fs.add_file(kKat + "m.t3d", kText);  // never read while the binary form is accepted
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
class BinaryReaderPaths : public test::OnEveryByteScanPath {};
INSTANTIATE_TEST_SUITE_P(Paths, BinaryReaderPaths, test::kEveryByteScanPath, test::path_name);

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
  const auto model = czytaj_model(fs, cp1250(), kKat, "m.t3d", cache, nullptr);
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
      {"third empty piece inside the names chunk",
       chunk_file(kBefore + chunk("NAM0", "pudlo\0\0\0\0ukryty\0"s)), "e3d:pudlo"},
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
  const auto model = czytaj_model(fs, cp1250(), kKat, "m.t3d", cache, nullptr);
  ASSERT_EQ(model->liczba(), 10000u);
  EXPECT_EQ(model->nazwa(0), "sub0000");
  EXPECT_EQ(model->nazwa(9999), "sub9999");
}

// --------------------------------------------------------------- text reader

struct TextCase {
  const char* what;
  std::string bytes;
  std::string expected;
};

void run_text(const std::vector<TextCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.add_file(kKat + "m.t3d", c.bytes);
    EXPECT_EQ(read(fs, "m.t3d"), c.expected);
  }
}

// The main model's animation prefixes: any submodel whose folded name begins
// with the prefix, whatever its place among the others.
TEST(ModelLookup, PrefixFoundAsByLookingAtEveryName) {
  std::mt19937 rng(5);
  const std::vector<std::string> parts = {"k", "K", "o", "l", "ł", "Ł", "_", "1"};
  auto word = [&](std::size_t max) {
    std::string w;
    for (std::size_t n = rng() % (max + 1); n > 0; --n) w += parts[rng() % parts.size()];
    return w;
  };
  for (int round = 0; round < 300; ++round) {
    Model m;
    for (std::size_t n = rng() % 12; n > 0; --n) m.dodaj(word(5));
    m.index();
    for (int q = 0; q < 20; ++q) {
      const std::string prefix = fold_case(word(4));
      bool expected = false;
      for (std::size_t i = 0; i < m.liczba(); ++i)
        expected = expected || m.zlozona(i).starts_with(prefix);
      ASSERT_EQ(m.ma_poczatek(prefix), expected) << round << " '" << prefix << "'";
    }
  }
}

// Whole names and prefixes, asked as a vehicle file writes them: short
// and long, ASCII and Polish, the first of the names that fold alike.
TEST(ModelLookup, NamesFoundIgnoringCase) {
  const std::string longer(70, 'W');
  Model m;
  for (const char* name : {"Kolo_Lewe", "ŁAD", "kolo_LEWE", "drzwi"}) m.dodaj(name);
  m.dodaj(longer + "_A");
  m.dodaj("Ab");
  m.index();
  const std::pair<std::string, std::size_t> whole[] = {
      {"KOLO_lewe", 0},
      {"ład", 1},
      {"Ład", 1},
      {"DRZWI", 3},
      {longer + "_a", 4},
      {"kolo", Model::npos},
      {"drzwi_", Model::npos},
      {longer, Model::npos},
      {"", Model::npos},
      {"aB", 5},
      {"a", Model::npos},
  };
  for (const auto& [name, sub] : whole) EXPECT_EQ(m.znajdz(name), sub) << name;
  const std::pair<std::string, bool> prefixes[] = {
      {"KOLO_", true},   {"łA", true},         {"Dr", true},           {"", true},
      {"kolo_p", false}, {longer + "_", true}, {longer + "_B", false}, {"ŁADY", false},
  };
  for (const auto& [prefix, found] : prefixes) EXPECT_EQ(m.ma_poczatek(prefix), found) << prefix;

  Model kelvin;  // the Kelvin sign folds to one byte: the names after it move
  kelvin.dodaj("\u212Aolo");
  kelvin.dodaj("Drzwi");
  kelvin.index();
  EXPECT_EQ(kelvin.znajdz("KOLO"), 0u);
  EXPECT_EQ(kelvin.znajdz("drzwi"), 1u);
  EXPECT_TRUE(kelvin.ma_poczatek("dR"));
  EXPECT_FALSE(kelvin.ma_poczatek("olo"));
}

// A model's lookups are built by the first vehicle that asks: vehicles
// asking one new model at once all get their answers.
TEST(ModelLookup, FirstQuestionsFromManyThreadsAtOnce) {
  Model m;
  for (int i = 0; i < 2000; ++i) m.dodaj("Sub" + std::to_string(i));
  m.index();
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; i += 7) {
        if (t % 2 == 0 && m.znajdz("SUB" + std::to_string(i)) != static_cast<std::size_t>(i))
          ++wrong[t];
        if (t % 2 == 1 && !m.ma_poczatek("sub" + std::to_string(i))) ++wrong[t];
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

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
    return s + std::string(at - s.size() - 2, '7') + "\r\n";
  };
  for (const std::size_t b : kReadSizes) {
    SCOPED_TRACE("reads of " + std::to_string(b));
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
  for (int i = 1; i <= 2500; ++i)
    bytes.append("name: s")
        .append(std::to_string(i))
        .append("\r\nselfillum: ")
        .append(i % 2 ? "true" : "false")
        .append("\r\n");
  FakeFileSystem fs;
  fs.add_file(kKat + "m.t3d", bytes);
  ModelCache cache;
  const auto model = czytaj_model(fs, cp1250(), kKat, "m.t3d", cache, nullptr);
  ASSERT_EQ(model->liczba(), 2500u);
  EXPECT_EQ(model->nazwa(2498), "s2499");
  EXPECT_EQ(model->selfillum(2498), '1');
  EXPECT_EQ(model->selfillum(2499), '2');
}

// The text reader looks only at lines that hold a colon or a "cl" and reads
// the file in blocks; line by line, with the rules applied to every line,
// must give the same rows for any mix of keys, include lines, comments and
// line ends, on every byte scanner path, with include lines followed or not.
std::string rows_text(const std::vector<test::TextModelRow>& rows) {
  std::string s = "t3d:";
  for (const auto& row : rows) {
    if (s.size() > 4) s += "|";
    s += row.nazwa;
    if (row.selfillum) s += "="s + row.selfillum;
  }
  return s;
}

class TextReaderPaths : public test::OnEveryByteScanPath {};
INSTANTIATE_TEST_SUITE_P(Paths, TextReaderPaths, test::kEveryByteScanPath, test::path_name);

TEST_P(TextReaderPaths, SameRowsAsLineByLine) {
  const std::vector<std::string> keys = {
      "name:", "Name:", "selfillum:", "SELFILLUM:", " ",    "  ",         "\t", ";",
      "a",     "b2",    "true",       "False",      "//",   "/",          ":",  "x y",
      "\r\n",  "\r",    "\n",         "\r\n",       "\r\n", "1.0 2.0 3.0"};
  // Include lines and their near misses; a file name is followed by a blank.
  const std::vector<std::string> includes = {
      "include", "INCLUDE a.t3d ",  "include b.t3d ", "\tInclude;a.t3d;", "cl", "inclu",
      "de",      "clude a.t3d end "};
  std::mt19937 rng(20261230);
  auto piece = [&](bool with_includes) -> const std::string& {
    if (with_includes && rng() % 4 == 0) return includes[rng() % includes.size()];
    return keys[rng() % keys.size()];
  };
  for (int round = 0; round < 240; ++round) {
    std::string bytes, part;
    // Some files start with colon-free lines that end near a read size.
    if (round % 4 == 0) {
      const std::size_t to = kReadSizes[(round / 4) % 4] - rng() % 48;
      while (bytes.size() + 14 < to)
        bytes += (round % 8 == 0) ? "1.0 2.0 3.0\n" : "1.0 2.0 3.0\r\n";
    }
    const int n = 20 + static_cast<int>(rng() % 200);
    for (int i = 0; i < n; ++i) bytes += piece(true);
    // The included part: keys and line ends only.
    for (int i = rng() % 12; i > 0; --i) part += piece(false);
    if (bytes.size() < 4) continue;
    SCOPED_TRACE("round " + std::to_string(round));
    FakeFileSystem fs;
    fs.add_file(kKat + "m.t3d", bytes);
    fs.add_file("/d/a.t3d", part);
    ASSERT_EQ(read(fs, "m.t3d"), rows_text(test::text_model_rows(bytes, cp1250())));
    ModelCache cache;
    ASSERT_EQ(opis(*czytaj_model(fs, cp1250(), kKat, "m.t3d", cache, nullptr, "/d/")),
              rows_text(test::text_model_rows(bytes, cp1250(), "a.t3d", part)));
  }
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
}  // namespace kirsal
