// Today's vehicle files end to end: which cab checks which rows, cab 0, and
// text models built from included parts. Each case is a few small files and
// the result file's exact lines.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/czytaj_mmd.h"
#include "analysis/includes.h"
#include "analysis/model_cache.h"
#include "test_support.h"

namespace kirsal {
namespace {

using test::crlf;
using test::FakeFileSystem;
using test::RecordingWarnings;
using test::t3d;

const std::string kDane = "/gry/";
const std::string kKat = "/gry/Dynamic/lok/";
const std::string kMmd = "/gry/Dynamic/lok/lok.mmd";
// Lies outside the data folder, so each test also adds /program/ to the fake file system before
// writing there.
const std::string kWynik = "/program/wynik.txt";

// The line for a cab that has rows to check but no model to check them in: `model` is "" when the
// vehicle names none for that cab, or the name as written when its file cannot be read, as
// "brak.t3d".
std::string R2(const std::string& model) { return test::no_cab_model(kMmd, model); }
// `key` is the row's key with its colon and `name` the submodel looked for. A lamp row looks for
// two, so "i-l: lampka" can give one line for lampka_on and another for lampka_off.
std::string R3(const std::string& model, const std::string& name, const std::string& key) {
  return test::no_submodel(kMmd, model, name, key);
}
std::string R4(const std::string& model, const std::string& name) {
  return test::selfillum_false(kMmd, model, name);
}

// The defaulted fields come last so that most cases can leave them out. A case that lists no
// warnings still demands that there are none.
struct Case {
  const char* what;
  std::map<std::string, std::string> files;  // below the data folder /gry/
  std::vector<std::string> expected;
  std::vector<std::string> warnings = {};
  // When true, a cab whose model is also the vehicle's main model is skipped; letter case does not
  // count, so "cab0model: M.t3d" matches "models: m.t3d".
  bool pomijaj_identyczne = true;
  // A cab is skipped when its model's name begins with one of these, in either letter case: "K0"
  // leaves out k0.t3d.
  std::vector<std::string> poczatki_kabin = {};
};

// Every case gets its own file system, warnings and model cache. The cache matters most: many
// cases use the same path k.t3d with other contents, and a shared cache could answer with the
// model of an earlier case.
void run_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.add_folder("/program/");
    for (const auto& [name, bytes] : c.files) fs.add_file(kDane + name, bytes);
    RecordingWarnings warnings;
    ModelCache cache;
    Srodowisko env{fs, test::cp1250(), cache, &warnings};
    const OpcjeAnalizy opcje{c.pomijaj_identyczne, c.poczatki_kabin, kDane};
    EXPECT_TRUE(test::write_findings(env, kKat, {"lok.mmd"}, opcje, kWynik));
    // A run without findings leaves no result file, so a placeholder text stands for that on both
    // sides and one comparison covers both outcomes.
    EXPECT_EQ(fs.has(kWynik) ? fs.bytes(kWynik) : "(no result file)",
              c.expected.empty() ? "(no result file)" : test::result_bytes(c.expected));
    EXPECT_EQ(warnings.texts, c.warnings);
  }
}

// The row "przed" stands before any section and belongs to no cab. Cab 1 checks its own section
// and cab 2's as well (r1, r2, i-l), cab 2 only its own (r2, i-l), and cab 0 only r0.
const std::string kThreeSections = crlf({
    "models: m.t3d",
    "cab1model: k1.t3d",
    "cab2model: k2.t3d",
    "cab0model: k0.t3d",
    "przed: poza mov 1",
    "cab1definition:",
    "r1: a mov 1",
    "cab2definition:",
    "r2: b mov 1",
    "i-l: lampka",
    "cab0definition:",
    "r0: c mov 1",
});

// Expected lines are in cab order 1, 2, 0 and, within a cab, in row order. A cab without rows is
// not reported even if it has no model, while cab 0 with the row r0 and no model is.
TEST(CabSections, EachCabChecksTheRowsOfItsSections) {
  // Its only submodel is one that no row asks for, so each row a cab checks shows up as a finding
  // and the result lists exactly which cab checked what.
  const std::string empty = t3d({"nic"});
  run_cases({
      {"the usual order 1, 2, 0",
       {{"Dynamic/lok/lok.mmd", kThreeSections},
        {"Dynamic/lok/k1.t3d", empty},
        {"Dynamic/lok/k2.t3d", empty},
        {"Dynamic/lok/k0.t3d", empty}},
       {R3("k1.t3d", "a", "r1:"), R3("k1.t3d", "b", "r2:"), R3("k1.t3d", "lampka_on", "i-l:"),
        R3("k1.t3d", "lampka_off", "i-l:"), R3("k2.t3d", "b", "r2:"),
        R3("k2.t3d", "lampka_on", "i-l:"), R3("k2.t3d", "lampka_off", "i-l:"),
        R3("k0.t3d", "c", "r0:")}},
      {"cab 0's lamps and selfillum",
       {{"Dynamic/lok/lok.mmd", crlf({"cab0model: k0.t3d", "cab0definition:", "i-l: lampka"})},
        {"Dynamic/lok/k0.t3d", t3d({"lampka_on=2", "lampka_off=2"})}},
       {R4("k0.t3d", "lampka_on")}},
      {"cab 0 without a model, cabs 1 and 2 without rows",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "cab1definition:", "cab0definition:", "r0: c mov 1"})}},
       {R2("")}},
      {"cab 0's model cannot be read",
       {{"Dynamic/lok/lok.mmd", crlf({"cab0model: brak.t3d", "cab0definition:", "r0: c mov 1"})}},
       {R2("brak.t3d")}},
      {"cab 0 skipped by a prefix",
       {{"Dynamic/lok/lok.mmd", kThreeSections},
        {"Dynamic/lok/k1.t3d", t3d({"a", "b"})},
        {"Dynamic/lok/k2.t3d", t3d({"b", "lampka_on", "lampka_off"})}},
       {R3("k1.t3d", "lampka_on", "i-l:"), R3("k1.t3d", "lampka_off", "i-l:")},
       {},
       true,
       {"K0"}},
      {"cab 0 skipped as the main model",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "cab0model: M.t3d", "cab0definition:", "r0: c mov 1"})}},
       {}},
      {"no section lines: cab 0 checks nothing, as before",
       {{"Dynamic/lok/lok.mmd", crlf({"cab0model: k0.t3d", "cab1model: k1.t3d", "r: a mov 1"})},
        {"Dynamic/lok/k1.t3d", t3d({"a"})}},
       {}},
      {"rows before the first section are checked by no cab",
       {{"Dynamic/lok/lok.mmd", crlf({"r: a mov 1", "cab1definition:"})}},
       {}},
  });
}

// A cab model built from shared parts below the data folder.
TEST(IncludedModelFiles, PartsStandInPlaceOfTheirIncludeLines) {
  const std::string vehicle = crlf({"cab1model: k.t3d", "cab2model: k.t3d", "i-a: lampka_a",
                                    "i-b: lampka_b", "ruch: dzwignia mov 1"});
  // The first include gives lampka_a_on the selfillum "true". The second passes only lampka_b, so
  // (P2) becomes "none" there. Both _off lamps get "false", and no row has anything to report.
  const std::string lamp =
      crlf({"name: (p1)_on", "selfillum: (P2)", "name: (p1)_off", "selfillum: false"});
  // Include paths start at the data folder, not at the model's own: k.t3d's "brak.t3d" is looked
  // for as /gry/brak.t3d. That warning comes once although two cabs use k.t3d. In the chain case
  // a.t3d's includes of itself and of k.t3d are passed over, and its "name: d" is still read.
  run_cases({
      {"two parts, their parameters in place of (pN)",
       {{"Dynamic/lok/lok.mmd", vehicle},
        {"Dynamic/lok/k.t3d", crlf({"name: dzwignia", "include czesci/lampa.t3d lampka_a true end",
                                    "include czesci\\LAMPA.T3D lampka_b end"})},
        {"czesci/lampa.t3d", lamp}},
       // (p2) of the second include is "none": neither true nor false.
       {}},
      {"a selfillum after an include belongs to the part's last name",
       {{"Dynamic/lok/lok.mmd", crlf({"cab1model: k.t3d", "i-a: lampka"})},
        {"Dynamic/lok/k.t3d", crlf({"include czesc.t3d end", "selfillum: true"})},
        {"czesc.t3d", crlf({"name: lampka_on", "name: lampka_off"})}},
       {test::selfillum_true(kMmd, "k.t3d", "lampka_off")}},
      {"a missing part adds nothing and warns",
       {{"Dynamic/lok/lok.mmd", crlf({"cab1model: k.t3d", "cab2model: k.t3d", "ruch: d mov 1"})},
        {"Dynamic/lok/k.t3d", crlf({"include brak.t3d end", "name: d"})}},
       {},
       {"Brak pliku dołączanego w /gry/Dynamic/lok/k.t3d: /gry/brak.t3d"}},
      {"a chain stops at a file already being read",
       {{"Dynamic/lok/lok.mmd", crlf({"cab1model: k.t3d", "cab2model: k.t3d", "ruch: d mov 1"})},
        {"Dynamic/lok/k.t3d", crlf({"include a.t3d end"})},
        {"a.t3d", crlf({"include a.t3d end", "include Dynamic/lok/k.t3d end", "name: d"})}},
       {}},
      {"a comment or another first piece is no include",
       {{"Dynamic/lok/lok.mmd", crlf({"cab1model: k.t3d", "cab2model: k.t3d", "ruch: d mov 1"})},
        {"Dynamic/lok/k.t3d", crlf({"//include a.t3d end", "x include a.t3d end", "name: e"})},
        {"a.t3d", crlf({"name: d"})}},
       {R3("k.t3d", "d", "ruch:"), R3("k.t3d", "d", "ruch:")}},
      {"the binary form has no includes",
       {{"Dynamic/lok/lok.mmd", crlf({"cab1model: k.t3d", "cab2model: k.t3d", "ruch: d mov 1"})},
        {"Dynamic/lok/k.e3d", std::string("E3D0 nam0\0\0\0\0e\0\0", 15)},
        {"Dynamic/lok/k.t3d", crlf({"include a.t3d end"})},
        {"a.t3d", crlf({"name: d"})}},
       {R3("k.t3d", "d", "ruch:"), R3("k.t3d", "d", "ruch:")}},
  });
}

// k.t3d includes c1, c1 includes c2 and so on, so c20 is the twentieth level. The row for s20
// finds its submodel and the one for s21 does not.
TEST(IncludedModelFiles, ADepthOfTwentyEndsTheChain) {
  std::map<std::string, std::string> files = {
      {"Dynamic/lok/lok.mmd",
       crlf({"cab1model: k.t3d", "cab2model: k.t3d", "ruch: s20 mov 1", "ruch: s21 mov 1"})},
      {"Dynamic/lok/k.t3d", crlf({"include c1.t3d end"})}};
  // The files go on past c21, so it is the depth that ends the chain and not a missing part, which
  // would also give a warning.
  for (int n = 1; n <= 25; ++n) {
    const std::string here = std::to_string(n), next = std::to_string(n + 1);
    files[std::string("c").append(here).append(".t3d")] =
        crlf({std::string("name: s").append(here),
              std::string("include c").append(next).append(".t3d end")});
  }
  // One line for each of the two cabs, and no warning for the part left unread.
  run_cases({{"c1 to c20 read, c21 not",
              files,
              {R3("k.t3d", "s21", "ruch:"), R3("k.t3d", "s21", "ruch:")}}});
}

// Set up by hand because run_cases has no way to make a read fail: the part exists here, but
// reading it does not succeed.
TEST(IncludedModelFiles, APartThatCannotBeReadAddsNothing) {
  FakeFileSystem fs;
  fs.add_folder("/program/");
  fs.add_file(kMmd, crlf({"cab1model: k.t3d", "i-a: a"}));
  // With the part unread, a_on is still the last name when "selfillum: false" comes, so the value
  // goes to a_on and gives the first expected line. Had the part been read, the last name would be
  // a_off.
  fs.add_file(kKat + "k.t3d", crlf({"name: a_on", "include czesc.t3d end", "selfillum: false"}));
  fs.add_file(kDane + "czesc.t3d", crlf({"name: a_off", "selfillum: false"}));
  fs.read_fails.insert(kDane + "czesc.t3d");
  RecordingWarnings warnings;
  ModelCache cache;
  Srodowisko env{fs, test::cp1250(), cache, &warnings};
  // Identical models are not skipped here, so cab 2, which has the row i-a to check but no model,
  // adds the closing R2("").
  EXPECT_TRUE(test::write_findings(env, kKat, {"lok.mmd"}, OpcjeAnalizy{false, {}, kDane}, kWynik));
  // a_on keeps waiting for its selfillum; a_off is not there.
  EXPECT_EQ(fs.bytes(kWynik),
            test::result_bytes({R4("k.t3d", "a_on"), R3("k.t3d", "a_off", "i-a:"), R2("")}));
  EXPECT_EQ(warnings.texts, std::vector<std::string>{test::cannot_read("/gry/czesc.t3d")});
}

// Two vehicles with two cabs each ask for k.t3d four times through one cache, yet its part may be
// opened only once.
TEST(IncludedModelFiles, ASharedModelIsReadOnceWithItsParts) {
  FakeFileSystem fs;
  fs.add_folder("/program/");
  for (const char* v : {"a.mmd", "b.mmd"})
    fs.add_file(kKat + v, crlf({"cab1model: k.t3d", "cab2model: k.t3d", "ruch: x mov 1"}));
  fs.add_file(kKat + "k.t3d", crlf({"include czesc.t3d end"}));
  fs.add_file(kDane + "czesc.t3d", crlf({"name: y"}));
  ModelCache cache;
  // No receiver for warnings is given; the run has to manage without one.
  Srodowisko env{fs, test::cp1250(), cache, nullptr};
  const OpcjeAnalizy opcje{true, {}, kDane};
  EXPECT_TRUE(test::write_findings(env, kKat, {"a.mmd", "b.mmd"}, opcje, kWynik));
  EXPECT_EQ(fs.opens[kDane + "czesc.t3d"], 1);
}

// Numbers count from 1, and leading zeros are allowed. Zero, a number past the last parameter and
// one too long for any integer all give "none". A mark without digits or without its closing
// bracket stays as it is, and in "((p2))" only the inner pair is replaced.
TEST(IncludedFiles, ParametersReplaceTheirMarks) {
  const std::vector<std::string> params = {"a", "b"};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(p1)(P2)(p3)", "abnone"},
      {"x(p01)y", "xay"},
      {"(p0) (p99999999999999999999999)", "none none"},
      {"(p) (p1 (pa) p1) ((p2))", "(p) (p1 (pa) p1) (b)"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(substitute_parameters(text, params), expected) << text;
  // No longer than any line: cut at `most` bytes wherever that falls.
  const std::vector<std::string> long_one = {std::string(40000, 'x')};
  // The limit holds for plain text as well as for inserted values: "abcdef(p1)" at 4 stops at
  // "abcd", before the mark is reached. The last row would give 120000 bytes and is cut at 80000,
  // so the limit is the one passed in, not a fixed 65536.
  for (const auto& [text, most, expected] : std::vector<std::tuple<std::string, int, std::string>>{
           {"(p1)(p1)", 65536, std::string(65536, 'x')},
           {"ab(p1)", 5, "abxxx"},
           {"abcdef(p1)", 4, "abcd"},
           {"(p1)(p1)(p1)", 80000, std::string(80000, 'x')},
       })
    EXPECT_EQ(substitute_parameters(text, long_one, most), expected) << text << " " << most;
}

}  // namespace
}  // namespace kirsal
