// One vehicle end to end: the result file's bytes for each kind of finding.

#include "analysis/czytaj_mmd.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "analysis/model_cache.h"
#include "platform/thread_spare.h"
#include "test_support.h"

namespace kirsal {
namespace {

using namespace std::string_literals;
using test::cp;
using test::cp1250;
using test::crlf;
using test::FakeFileSystem;
using test::RecordingWarnings;

// Ends in a slash because file names are appended to it directly.
const std::string kKat = "/gry/Dynamic/lok/";
const std::string kWynik = "/program/wynik.txt";
const std::string kMmd = kKat + "lok.mmd";
// Stands in for the bytes when no file exists, so that "nothing written" and "wrong lines" go
// through one comparison.
const std::string kNoFile = "(no result file)";

// A text model that starts with a comment line.
std::string t3d(const std::vector<std::string>& subs) { return "// model\r\n" + test::t3d(subs); }

// The names follow the "nam0" marker, each ended by a zero byte. The s suffix matters: without it
// the literals would be cut at their first zero. A binary model built here carries names but no
// lamp states, which is why the cases on selfillum use text models.
std::string e3d(const std::vector<std::string>& subs) {
  std::string s = "E3D0hdr nam0\0\0\0\0"s;
  for (const auto& sub : subs) s += sub + '\0';
  return s + "\0\0\0"s;
}

// No findings means that no result file is made, not that an empty one is.
std::string expected_bytes(const std::vector<std::string>& lines) {
  return lines.empty() ? kNoFile : test::result_bytes(lines);
}

std::string result_of(FakeFileSystem& fs) { return fs.has(kWynik) ? fs.bytes(kWynik) : kNoFile; }

// One vehicle folder and the result lines it must give, in order. Filled by position, so a case
// that sets poczatki_kabin has to spell out pomijaj_identyczne first.
struct ReportCase {
  const char* what;
  std::map<std::string, std::string> files;  // below kKat; "lok.mmd" is the vehicle
  std::vector<std::string> expected;
  // On: a cab naming the same file as the main model is skipped. Two missing names count as equal
  // too.
  bool pomijaj_identyczne = true;
  // Cabs whose file name starts with one of these are skipped, in any letter case.
  std::vector<std::string> poczatki_kabin = {};
};

// File system, cache and warnings are made anew for each case, so a model cached under the same
// path in one case cannot answer for the next.
void run_cases(const std::vector<ReportCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.add_folder("/program/");
    for (const auto& [name, bytes] : c.files) fs.add_file(kKat + name, bytes);
    RecordingWarnings warnings;
    ModelCache cache;
    Srodowisko env{fs, cp1250(), cache, &warnings};
    const OpcjeAnalizy opcje{c.pomijaj_identyczne, c.poczatki_kabin};
    // True also when there is nothing to report and no file appears.
    EXPECT_TRUE(test::write_findings(env, kKat, {"lok.mmd"}, opcje, kWynik));
    EXPECT_EQ(result_of(fs), expected_bytes(c.expected));
    // A missing model, one of three bytes or a binary one without names leads to result lines or
    // to silence, but not to a warning. Warnings are left to files that exist and cannot be read,
    // see UnreadableFiles.
    EXPECT_TRUE(warnings.texts.empty());
  }
}

// The result lines of lok.mmd.
const std::string R1 = test::no_main_model(kMmd);
// An empty plik stands for a vehicle without that cab's model line; the result line then ends in
// the space before the name.
std::string R2(const std::string& plik) { return test::no_cab_model(kMmd, plik); }
// plik is the model name as the vehicle spells it, nazwa the submodel looked for, klucz the row's
// key with its colon.
std::string R3(const std::string& plik, const std::string& nazwa, const std::string& klucz) {
  return test::no_submodel(kMmd, plik, nazwa, klucz);
}
// For an "_on" submodel whose state says not lit.
std::string R4(const std::string& plik, const std::string& nazwa) {
  return test::selfillum_false(kMmd, plik, nazwa);
}
// For an "_off" submodel whose state says lit.
std::string R5(const std::string& plik, const std::string& nazwa) {
  return test::selfillum_true(kMmd, plik, nazwa);
}

TEST(Report, LineBytesInTheCodePage) {
  // Written out byte by byte: cp1250 letters, CR LF, R2's final space.
  FakeFileSystem fs;
  // One prefix row asks for a main model and one moving row for the cabs. None of the three models
  // is named, so three lines come out.
  fs.add_file(kKat + "lok.mmd", cp(crlf({"animkoloprefix: kółko", "ruch: Łapa mov 1"})));
  ModelCache cache;
  Srodowisko env{fs, cp1250(), cache, nullptr};
  // The option must be off. On, both cabs would count as equal to the main model, whose name is
  // missing as well, and the two cab lines would be gone.
  ASSERT_TRUE(test::write_findings(env, kKat, {"lok.mmd"}, OpcjeAnalizy{false, {}}, kWynik));
  EXPECT_EQ(
      fs.bytes(kWynik),
      "Plik: /gry/Dynamic/lok/lok.mmd Brak definicji g\xb3\xf3wnego modelu lub brak pliku t3d z "
      "g\xb3\xf3wnym modelem.\r\n"
      "Plik: /gry/Dynamic/lok/lok.mmd Brak definicji modelu kabiny lub brak pliku t3d kabiny. "
      "Plik t3d z kabina \r\n"
      "Plik: /gry/Dynamic/lok/lok.mmd Brak definicji modelu kabiny lub brak pliku t3d kabiny. "
      "Plik t3d z kabina \r\n");
}

TEST(Report, NamesReachTheLineAsWritten) {
  FakeFileSystem fs;
  fs.add_file(kKat + "lok.mmd",
              cp(crlf({"models: m.t3d", "animŻółwprefix: Żółw_", "cab1model: Kabina.t3d",
                       "Ruch1: Drzwi_L mov 1", "Ruch2: Łącznik rot 1"})));
  fs.add_file(kKat + "m.t3d", cp(t3d({"żółw_1"})));
  // "drzwi_l" satisfies "Drzwi_L", as case is ignored. "ŁĄCZNIK_2" does not satisfy "Łącznik": a
  // moving part needs the whole name, while the prefix "Żółw_" above is content with "żółw_1".
  fs.add_file(kKat + "Kabina.t3d", cp(t3d({"drzwi_l", "ŁĄCZNIK_2"})));
  ModelCache cache;
  Srodowisko env{fs, cp1250(), cache, nullptr};
  ASSERT_TRUE(test::write_findings(env, kKat, {"lok.mmd"}, OpcjeAnalizy{false, {}}, kWynik));
  // The "c" is written \x63 because a hex escape runs on through all hex digits; "\xb9c" would be
  // read as one number. The submodel and the key keep the vehicle's capitals although matching
  // ignores them.
  EXPECT_EQ(fs.bytes(kWynik),
            "Plik: /gry/Dynamic/lok/lok.mmd Plik t3d: Kabina.t3d Brak submodelu: "
            "\xa3\xb9\x63znik z wpisu mmd: Ruch2:\r\n"
            "Plik: /gry/Dynamic/lok/lok.mmd Brak definicji modelu kabiny lub brak "
            "pliku t3d kabiny. Plik t3d z kabina \r\n");
}

TEST(Report, FolderNamesInTheCodePage) {
  // The path comes from the disk in UTF-8: Polish letters become their
  // cp1250 bytes, a letter the code page lacks becomes "?".
  FakeFileSystem fs;
  // "Ω" is the letter that cp1250 lacks.
  const std::string kat = "/gry/Dynamic/Łódź Ω/";
  fs.add_file(kat + "wagon.mmd", crlf({"animkoloprefix: kolo"}));
  ModelCache cache;
  Srodowisko env{fs, cp1250(), cache, nullptr};
  ASSERT_TRUE(test::write_findings(env, kat, {"wagon.mmd"}, OpcjeAnalizy{}, kWynik));
  // Forty bytes in the code page: 19 up to the folder name, 6 for "Łódź ?", 10 for "/wagon.mmd"
  // and 5 for " Brak". "d" is \x64 for it would otherwise join the escape before it.
  EXPECT_EQ(fs.bytes(kWynik).substr(0, 40), "Plik: /gry/Dynamic/\xa3\xf3\x64\x9f ?/wagon.mmd Brak");
}

// The main model matters only when there are prefix rows. If it is missing or under four bytes,
// one line covers the vehicle, however many rows ask. "abcd" is just long enough to count as a
// model with no submodels, so there each row gets its own line. A prefix is met by a submodel that
// starts with it, not the other way round: "KOLO_1" meets "kolo", "kolo" does not meet
// "kolo_przod".
TEST(Report, MainModel) {
  // The binary form wins over the text form: "x" stands in M.t3d, but M.e3d is searched and the
  // line still says "M.t3d". A "#" at the end of a model name is dropped for the lookup and kept
  // in the line; inside the name it is an ordinary character, so "m#.t3d" does not find m.t3d.
  run_cases({
      {"prefix rows, no models: line",
       {{"lok.mmd", crlf({"animkoloprefix: kolo", "animdrzwiprefix: d"})}},
       {R1}},
      {"prefix rows, model file missing",
       {{"lok.mmd", crlf({"models: brak.t3d", "animkoloprefix: kolo"})}},
       {R1}},
      {"prefix rows, model of 3 bytes",
       {{"lok.mmd", crlf({"models: m.t3d", "animkoloprefix: kolo"})}, {"m.t3d", "abc"}},
       {R1}},
      {"no prefix rows, model missing", {{"lok.mmd", crlf({"models: brak.t3d"})}}, {}},
      {"prefix satisfied by a longer name in capitals",
       {{"lok.mmd", crlf({"models: m.t3d", "animkoloprefix: kolo"})},
        {"m.t3d", t3d({"pudlo", "KOLO_1"})}},
       {}},
      {"prefix longer than the submodel",
       {{"lok.mmd", crlf({"models: m.t3d", "animkoloprefix: kolo_przod"})},
        {"m.t3d", t3d({"kolo"})}},
       {R3("m.t3d", "kolo_przod", "animkoloprefix:")}},
      {"missing prefixes in row order",
       {{"lok.mmd", crlf({"models: m.t3d", "anim1prefix: b", "anim2prefix: a", "anim3prefix: c"})},
        {"m.t3d", t3d({"a1"})}},
       {R3("m.t3d", "b", "anim1prefix:"), R3("m.t3d", "c", "anim3prefix:")}},
      {"model without submodels",
       {{"lok.mmd", crlf({"models: m.t3d", "anim1prefix: a", "anim2prefix: b"})},
        {"m.t3d", "abcd"}},
       {R3("m.t3d", "a", "anim1prefix:"), R3("m.t3d", "b", "anim2prefix:")}},
      {"binary model: the label stays and the name is as written",
       {{"lok.mmd", crlf({"models: M.t3d", "animkoloprefix: kolo", "animxprefix: x"})},
        {"M.e3d", e3d({"kolo1"})},
        {"M.t3d", t3d({"x"})}},
       {R3("M.t3d", "x", "animxprefix:")}},
      {"binary model without marker: accepted, nothing found",
       {{"lok.mmd", crlf({"models: m.t3d", "animkoloprefix: kolo"})},
        {"m.e3d", "E3D0 bez nazw"},
        {"m.t3d", t3d({"kolo"})}},
       {R3("m.t3d", "kolo", "animkoloprefix:")}},
      {"model name ending in #",
       {{"lok.mmd", crlf({"models: m.t3d#", "animkoloprefix: kolo", "animxprefix: x"})},
        {"m.t3d", t3d({"kolo"})}},
       {R3("m.t3d#", "x", "animxprefix:")}},
      {"model name with # in the middle",
       {{"lok.mmd", crlf({"models: m#.t3d", "animkoloprefix: kolo"})},
        {"m.t3d", t3d({"kolo"})},
        {"m.e3d", e3d({"kolo"})}},
       {R1}},
      {"model name looked up ignoring case",
       {{"lok.mmd", crlf({"models: MODEL.T3D", "animkoloprefix: kolo"})},
        {"model.t3d", t3d({"kolo"})}},
       {}},
  });
}

TEST(Report, CabModels) {
  // "=1" gives a submodel a lit state and "=2" one that is not lit; without a suffix it has no
  // state to complain about.
  const std::string cab_ok = t3d({"drzwi", "lampka_on=1", "lampka_off=2"});
  // Cabs are examined only when moving or indicator rows apply to them. Cabs 1 and 2 are both
  // expected, so a missing cab2model line is a finding of its own, while a vehicle without
  // cab0model gets no line for the machine room. In the case with definitions, both cabs read
  // k.t3d, yet "b" is reported once: r2 stands under cab2definition and applies to cab 2 alone.
  // The machine room's lines come after both cabs.
  run_cases({
      {"moving rows, cab 1 fine, no cab2model: line",
       {{"lok.mmd", crlf({"models: m.t3d", "cab1model: k.t3d", "ruch: drzwi mov 1"})},
        {"k.t3d", cab_ok}},
       {R2("")}},
      {"no models: line either: cab 2 skipped as equal to the main model",
       {{"lok.mmd", crlf({"cab1model: k.t3d", "ruch: drzwi mov 1"})}, {"k.t3d", cab_ok}},
       {}},
      {"no models: line, option off",
       {{"lok.mmd", crlf({"cab1model: k.t3d", "ruch: drzwi mov 1"})}, {"k.t3d", cab_ok}},
       {R2("")},
       false},
      {"no model lines at all, option off",
       {{"lok.mmd", crlf({"i-lampa: lampka"})}},
       {R2(""), R2("")},
       false},
      {"no model lines at all, option on", {{"lok.mmd", crlf({"i-lampa: lampka"})}}, {}},
      {"cab model missing",
       {{"lok.mmd",
         crlf({"models: m.t3d", "cab1model: brak.t3d", "cab2model: k.t3d", "ruch: drzwi mov 1"})},
        {"k.t3d", cab_ok}},
       {R2("brak.t3d")}},
      {"indicator rows only, cab missing",
       {{"lok.mmd",
         crlf({"models: m.t3d", "cab1model: brak.t3d", "cab2model: k.t3d", "i-l: lampka"})},
        {"k.t3d", cab_ok}},
       {R2("brak.t3d")}},
      {"cab of 3 bytes",
       {{"lok.mmd",
         crlf({"models: m.t3d", "cab1model: k.t3d", "cab2model: k.t3d", "ruch: drzwi mov 1"})},
        {"k.t3d", "abc"}},
       {R2("k.t3d"), R2("k.t3d")}},
      {"no moving or indicator rows, cabs missing",
       {{"lok.mmd", crlf({"models: m.t3d", "cab1model: brak1.t3d", "cab2model: brak2.t3d"})}},
       {},
       false},
      {"moving part in cab 1 only",
       {{"lok.mmd",
         crlf({"models: m.t3d", "cab1model: k1.t3d", "cab2model: k2.t3d", "ruch: drzwi mov 1"})},
        {"k1.t3d", t3d({"drzwi"})},
        {"k2.t3d", t3d({"okno"})}},
       {R3("k2.t3d", "drzwi", "ruch:")}},
      {"both cabs name one file: findings twice",
       {{"lok.mmd",
         crlf({"models: m.t3d", "cab1model: k.t3d", "cab2model: K.t3d", "ruch: drzwi mov 1"})},
        {"k.t3d", t3d({"okno"})}},
       {R3("k.t3d", "drzwi", "ruch:"), R3("K.t3d", "drzwi", "ruch:")}},
      {"cab without submodels",
       {{"lok.mmd", crlf({"models: m.t3d", "cab1model: k.t3d", "cab2model: k.t3d", "r: drzwi rot 1",
                          "i-l: lampka"})},
        {"k.t3d", "abcd"}},
       {R3("k.t3d", "drzwi", "r:"), R3("k.t3d", "lampka_on", "i-l:"),
        R3("k.t3d", "lampka_off", "i-l:"), R3("k.t3d", "drzwi", "r:"),
        R3("k.t3d", "lampka_on", "i-l:"), R3("k.t3d", "lampka_off", "i-l:")}},
      {"cabs sharing a model, each with rows of its own, and the machine room",
       {{"lok.mmd", crlf({"models: m.t3d", "cab1model: k.t3d", "cab2model: k.t3d",
                          "cab0model: k0.t3d", "cab2definition:", "r2: b mov 1",
                          "cab1definition:", "r12: a mov 1", "cab0definition:", "r0: c mov 1"})},
        {"k.t3d", t3d({"a"})},
        {"k0.t3d", t3d({"a", "b"})}},
       {R3("k.t3d", "b", "r2:"), R3("k0.t3d", "c", "r0:")}},
      {"cab name ending in #, name kept in the line",
       {{"lok.mmd",
         crlf({"models: m.t3d", "cab1model: k.t3d#", "cab2model: k.t3d", "ruch: okno mov 1"})},
        {"k.t3d", t3d({"drzwi"})}},
       {R3("k.t3d#", "okno", "ruch:"), R3("k.t3d", "okno", "ruch:")}},
  });
}

TEST(Report, SkippedCabs) {
  // "Loco.t3d" and "loco.t3d" are the same file, as case is ignored, and neither exists here. A
  // cab 1 that is not skipped therefore shows itself by the line R2("Loco.t3d").
  const std::string vehicle =
      crlf({"models: loco.t3d", "cab1model: Loco.t3d", "cab2model: k2.t3d", "ruch: drzwi mov 1"});
  // The option and the prefixes skip a cab independently: "lo" works with the option off. The
  // prefix has to stand at the start, so "kab_" skips "KAB_lok2.t3d" but not "lok2_kab.t3d". With
  // the prefix "k", cab 1 is skipped and cab 2, which has no name, is still reported.
  run_cases({
      {"same file as the main model, option on",
       {{"lok.mmd", vehicle}, {"k2.t3d", t3d({"drzwi"})}},
       {}},
      {"same file as the main model, option off",
       {{"lok.mmd", vehicle}, {"k2.t3d", t3d({"drzwi"})}},
       {R2("Loco.t3d")},
       false},
      {"configured prefix in another case",
       {{"lok.mmd", crlf({"models: m.t3d", "cab1model: KAB_lok2.t3d", "cab2model: lok2_kab.t3d",
                          "ruch: drzwi mov 1"})}},
       {R2("lok2_kab.t3d")},
       true,
       {"kab_"}},
      {"second prefix matches",
       {{"lok.mmd", vehicle}, {"k2.t3d", t3d({"drzwi"})}},
       {},
       false,
       {"x", "lo"}},
      {"prefix longer than the cab name",
       {{"lok.mmd", vehicle}, {"k2.t3d", t3d({"drzwi"})}},
       {R2("Loco.t3d")},
       false,
       {"loco.t3d_stara"}},
      {"prefix never skips an empty cab name",
       {{"lok.mmd", crlf({"models: m.t3d", "cab1model: k.t3d", "ruch: drzwi mov 1"})},
        {"k.t3d", t3d({"drzwi"})}},
       {R2("")},
       true,
       {"k"}},
  });
}

TEST(Report, Indicators) {
  // Both cabs name one model, so whatever is wrong with it is reported twice.
  const std::string vehicle =
      crlf({"models: m.t3d", "cab1model: k.t3d", "cab2model: k.t3d", "i-lampa: lampka"});
  auto cab = [&](const char* what, std::vector<std::string> subs,
                 std::vector<std::string> one_cab) {
    // The list is repeated as a block, since cab 1's lines are complete before cab 2's begin. A
    // copy is needed, because a vector must not be given its own elements as the range to insert.
    std::vector<std::string> both = one_cab;
    both.insert(both.end(), one_cab.begin(), one_cab.end());
    return ReportCase{what, {{"lok.mmd", vehicle}, {"k.t3d", t3d(subs)}}, both};
  };
  // The row "lampka" asks for lampka_on and lampka_off. A wrong state is listed before a missing
  // name, even if the model has them in another order. Of two submodels with equal names the first
  // decides. In the binary case k.t3d has both states wrong, but k.e3d is the one read, so only
  // the missing lampka_off is reported.
  run_cases({
      cab("right states", {"lampka_on=1", "lampka_off=2"}, {}),
      cab("no states", {"lampka_on", "lampka_off"}, {}),
      cab("on found in capitals, off missing", {"LAMPKA_on=1"},
          {R3("k.t3d", "lampka_off", "i-lampa:")}),
      cab("on not lit, off missing", {"lampka_on=2"},
          {R4("k.t3d", "lampka_on"), R3("k.t3d", "lampka_off", "i-lampa:")}),
      cab("off lit", {"lampka_on=1", "lampka_off=1"}, {R5("k.t3d", "lampka_off")}),
      cab("both wrong", {"lampka_off=1", "lampka_on=2"},
          {R4("k.t3d", "lampka_on"), R5("k.t3d", "lampka_off")}),
      cab("only the first of two equal names", {"lampka_on=1", "lampka_on=2", "lampka_off"}, {}),
      cab("first of two equal names is wrong", {"lampka_on=2", "lampka_on=1", "lampka_off"},
          {R4("k.t3d", "lampka_on")}),
      cab("both missing", {"inna"},
          {R3("k.t3d", "lampka_on", "i-lampa:"), R3("k.t3d", "lampka_off", "i-lampa:")}),
      {"binary cab: no selfillum lines",
       {{"lok.mmd", vehicle},
        {"k.e3d", e3d({"lampka_on"})},
        {"k.t3d", t3d({"lampka_on=2", "lampka_off=1"})}},
       {R3("k.t3d", "lampka_off", "i-lampa:"), R3("k.t3d", "lampka_off", "i-lampa:")}},
  });
}

TEST(Report, OrderOfTheLines) {
  // Prefix, indicator and moving rows are mixed on purpose: the result has to group them by kind
  // and keep the row order inside each group.
  const std::string vehicle = crlf({
      "models: m.t3d",
      "cab1model: k1.t3d",
      "cab2model: k2.t3d",
      "animbprefix: b",
      "i-l1: jeden",
      "ruch1: r1 mov 1",
      "i-l2: dwa",
      "animaprefix: a",
      "ruch2: r2 rot 1",
  });
  // In cab 1 the moving parts r1 and r2 come first, then the wrong states in the order of the
  // indicator rows: jeden_on before the two of dwa, although the model lists dwa first. The
  // missing jeden_off closes the cab. In cab 2, r2 is present and jeden_on has no state, which
  // leaves r1 and the lit jeden_off.
  run_cases({{"main, then cab 1 and cab 2, each: moving, states, missing indicators",
              {{"lok.mmd", vehicle},
               {"m.t3d", t3d({"x"})},
               {"k1.t3d", t3d({"dwa_on=2", "dwa_off=1", "jeden_on=2"})},
               {"k2.t3d", t3d({"r2", "jeden_off=1", "jeden_on", "dwa_on=1", "dwa_off=2"})}},
              {R3("m.t3d", "b", "animbprefix:"), R3("m.t3d", "a", "animaprefix:"),
               R3("k1.t3d", "r1", "ruch1:"), R3("k1.t3d", "r2", "ruch2:"), R4("k1.t3d", "jeden_on"),
               R4("k1.t3d", "dwa_on"), R5("k1.t3d", "dwa_off"), R3("k1.t3d", "jeden_off", "i-l1:"),
               R3("k2.t3d", "r1", "ruch1:"), R5("k2.t3d", "jeden_off")}}});
}

// Current vehicle files: block syntax, LF line ends, "#" after the model name.
TEST(Report, RealVehicleHabits) {
  // The name "i-ham_post_zal" looks like an indicator key, but here it is a submodel and must be
  // matched as one.
  const std::string cab = t3d({"nastaw_jazdy", "radio_on=1", "radio_off=2", "i-ham_post_zal_on=1",
                               "i-ham_post_zal_off=2", "kolo_1"});
  // Drops each CR, which turns a CR LF text into one with LF ends only.
  auto lf = [](std::string s) {
    std::string out;
    for (char ch : s)
      if (ch != '\r') out += ch;
    return out;
  };
  // Braces around a value are not part of it, and only the first word after the key names the
  // submodel: mainctrl asks for "nastaw_jazdy", the sounds are ignored. The blocks without
  // content, i-puste and animpusteprefix, ask for nothing.
  const std::string blocks = crlf({
      "models: e4dcu.t3d#",
      "animkoloprefix: { kolo }",
      "cab1model: e4dcu.t3d#",
      "cab2model: { e4dcu.t3d }",
      "mainctrl: { nastaw_jazdy rot 0.023 0.0 0.1 soundinc: a.wav sounddec: b.wav }",
      "i-radio: { radio soundinc: [ x.wav y.wav ] }",
      "i-springbrakeactive: { i-ham_post_zal soundinc: { soundmain: s.wav range: 15 } }",
      "i-puste: {",
      "}",
      "animpusteprefix: {",
      "}",
  });
  // The option is off in the block cases because the cabs use the main model's file and would be
  // skipped. With the lone LF, cab 1's name becomes "k.t3d", LF, "ruch:", which no file has. The
  // joined line also holds "mov", so it counts as a moving row with the key "cab1model:", and cab
  // 2 is searched for that odd name. In the last case the LF likewise hides "okno" in the line of
  // "drzwi".
  run_cases({
      {"block syntax, CR LF", {{"lok.mmd", blocks}, {"e4dcu.t3d", cab}}, {}, false},
      {"block syntax, LF only", {{"lok.mmd", lf(blocks)}, {"e4dcu.t3d", lf(cab)}}, {}, false},
      {"block syntax, a true finding",
       {{"lok.mmd", lf(blocks)},
        {"e4dcu.t3d", lf(t3d({"radio_on=1", "radio_off=2", "i-ham_post_zal_on=1",
                              "i-ham_post_zal_off=2", "kolo_1"}))}},
       {R3("e4dcu.t3d#", "nastaw_jazdy", "mainctrl:"),
        R3("e4dcu.t3d", "nastaw_jazdy", "mainctrl:")},
       false},
      // Any CR in the file: the lone LF stays inside the line, and the cab line
      // runs on into the next entry.
      {"CR LF vehicle with a lone LF inside",
       {{"lok.mmd",
         "models: m.t3d\r\ncab1model: k.t3d\nruch: drzwi mov 1\r\ncab2model: k.t3d\r\nr: okno rot "
         "1\r\n"},
        {"k.t3d", t3d({"drzwi", "okno"})}},
       {R2("k.t3d\\x0aruch:"), R3("k.t3d", "k.t3d\\x0aruch:", "cab1model:")}},
      {"LF-only text model beside a CR LF vehicle",
       {{"lok.mmd", crlf({"models: m.t3d", "cab1model: k.t3d", "cab2model: k.t3d", "i-l: lampka"})},
        {"k.t3d", "name: lampka_on\nselfillum: false\nname: lampka_off\n"}},
       {R4("k.t3d", "lampka_on"), R4("k.t3d", "lampka_on")}},
      {"CR LF text model with a lone LF inside",
       {{"lok.mmd",
         crlf({"models: m.t3d", "cab1model: k.t3d", "cab2model: k.t3d", "ruch: okno mov 1"})},
        {"k.t3d", "name: drzwi\nname: okno\r\n"}},
       {R3("k.t3d", "okno", "ruch:"), R3("k.t3d", "okno", "ruch:")}},
  });
}

TEST(Report, TablesBeyondAThousand) {
  std::vector<std::string> subs;
  // Names run from s1 to s1500.
  for (int i = 1; i <= 1500; ++i) subs.push_back(std::string("s").append(std::to_string(i)));
  std::vector<std::string> lines = {"models: m.t3d", "cab1model: k.t3d", "cab2model: k.e3d"};
  // Rows r1 to r1200 ask for s301 to s1500, all present. A table cut at a thousand names or rows
  // would add findings or lose the last one.
  for (int i = 1; i <= 1200; ++i)
    lines.push_back(std::string("r")
                        .append(std::to_string(i))
                        .append(": s")
                        .append(std::to_string(i + 300))
                        .append(" mov 1"));
  // The one row that fails is also the last, so it is reported only if all rows before it were
  // kept.
  lines.push_back("r_ostatni: s1501 mov 1");
  // Cab 1 reads the text form and cab 2 names the binary file directly, so both readers are put to
  // the test. m.t3d does not exist, which goes unnoticed without prefix rows.
  run_cases({{"1500 submodels, 1201 moving rows",
              {{"lok.mmd", crlf(lines)}, {"k.t3d", t3d(subs)}, {"k.e3d", e3d(subs)}},
              {R3("k.t3d", "s1501", "r_ostatni:"), R3("k.e3d", "s1501", "r_ostatni:")}}});
}

TEST(Report, UnreadableFiles) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    // File below kKat that exists but cannot be opened or read.
    std::string broken;
    std::vector<std::string> expected;
  };
  const std::string vehicle = crlf({"models: m.t3d", "animkoloprefix: kolo", "cab1model: k.t3d",
                                    "cab2model: k.t3d", "i-l: lampka"});
  // lampka_on is wrong, so each cab that could be read gives one R4 line; lampka_off is right.
  const std::string cab = t3d({"lampka_on=2", "lampka_off=2"});
  // One bad file does not stop the rest. Without the main model there is R1 and the cabs are still
  // checked; without the cab model each cab gets R2. If the binary form fails, the text form is
  // used, which the R4 lines prove, as binary models have no states. An unreadable vehicle file
  // gives no result line, just the warning.
  const std::vector<Case> cases = {
      {"vehicle file",
       {{"lok.mmd", vehicle}, {"m.t3d", t3d({"kolo"})}, {"k.t3d", cab}},
       "lok.mmd",
       {}},
      {"main text model",
       {{"lok.mmd", vehicle}, {"m.t3d", t3d({"kolo"})}, {"k.t3d", cab}},
       "m.t3d",
       {R1, R4("k.t3d", "lampka_on"), R4("k.t3d", "lampka_on")}},
      {"cab text model",
       {{"lok.mmd", vehicle}, {"m.t3d", t3d({"kolo"})}, {"k.t3d", cab}},
       "k.t3d",
       {R2("k.t3d"), R2("k.t3d")}},
      {"cab binary model: the text form is read",
       {{"lok.mmd", vehicle},
        {"m.t3d", t3d({"kolo"})},
        {"k.t3d", cab},
        {"k.e3d", e3d({"lampka_on", "lampka_off"})}},
       "k.e3d",
       {R4("k.t3d", "lampka_on"), R4("k.t3d", "lampka_on")}},
  };
  // Failing to open and failing to read must have the same outcome.
  for (const bool open_fails : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (open_fails ? ", cannot open" : ", read fails"));
      FakeFileSystem fs;
      for (const auto& [name, bytes] : c.files) fs.add_file(kKat + name, bytes);
      (open_fails ? fs.cannot_open : fs.read_fails).insert(kKat + c.broken);
      RecordingWarnings warnings;
      ModelCache cache;
      Srodowisko env{fs, cp1250(), cache, &warnings};
      // An unreadable input does not count as failure here; true is expected even when it is the
      // vehicle file itself.
      EXPECT_TRUE(test::write_findings(env, kKat, {"lok.mmd"}, OpcjeAnalizy{false, {}}, kWynik));
      EXPECT_EQ(result_of(fs), expected_bytes(c.expected));
      // ASSERT, because the next line takes the first element.
      ASSERT_FALSE(warnings.texts.empty());
      EXPECT_EQ(warnings.texts[0], test::cannot_read(kKat + c.broken));
      // The number of warnings is left open, but they must all be about the broken file.
      for (const auto& w : warnings.texts) EXPECT_EQ(w, warnings.texts[0]);
    }
  }
}

TEST(Report, ModelsAreReadOnlyWhenEntriesAreChecked) {
  FakeFileSystem fs;
  // Model lines alone, with no prefix, moving or indicator row that would need a model.
  fs.add_file(kKat + "lok.mmd", crlf({"models: m.t3d", "cab1model: k.t3d", "cab2model: k2.t3d"}));
  for (const char* name : {"m.t3d", "m.e3d", "k.t3d", "k.e3d", "k2.t3d"})
    fs.add_file(kKat + name, e3d({"x"}));
  ModelCache cache;
  Srodowisko env{fs, cp1250(), cache, nullptr};
  EXPECT_TRUE(test::write_findings(env, kKat, {"lok.mmd"}, OpcjeAnalizy{false, {}}, kWynik));
  EXPECT_FALSE(fs.has(kWynik));
  // Counts the different files opened: of the five model files, text or binary, none was touched.
  EXPECT_EQ(fs.opens.size(), 1u);
  EXPECT_EQ(fs.opens[kKat + "lok.mmd"], 1);
}

// A model read with one submodel, as a loader gives it to the cache.
Model one_submodel(const std::string& name) {
  Model m;
  m.wczytano = true;
  m.dodaj(name);
  m.index();
  return m;
}

// Two threads ask for one key while its loader is still running. The second must get the first
// one's model instead of loading its own.
TEST(ModelCacheUse, AModelBeingReadIsWaitedForAndReadOnce) {
  ModelCache cache;
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  std::promise<void> loading;
  // Signals that loading has begun, then holds it open until the test says go. A second call would
  // throw, since a promise can be set only once.
  auto slow = [&] {
    loading.set_value();
    released.wait();
    return one_submodel("kolo");
  };
  std::shared_ptr<const Model> first;
  std::thread reader([&] { first = cache.get("m", slow); });
  // Without this wait the second thread could reach the cache first and run the loader that must
  // not run.
  loading.get_future().wait();
  auto never = []() -> Model {
    ADD_FAILURE() << "loaded twice";
    return {};
  };
  std::shared_ptr<const Model> second;
  std::thread waiter([&] { second = cache.get("m", never); });
  // The waiter may or may not have reached the cache by now. Both ways are right: it waits for the
  // load or finds it finished.
  go.set_value();
  reader.join();
  waiter.join();
  ASSERT_NE(second, nullptr);
  // Compares the pointers: both threads share one object, not two equal ones.
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->nazwa(0), "kolo");
  EXPECT_EQ(cache.loads(), 1u);
}

// Each worker frees what it loaded as it ends, and only that.
TEST(ModelCacheUse, AThreadDropsWhatItLoadedAndNothingElse) {
  ModelCache cache;
  // Returns a loader for the given name. The inner lambda copies the pointer, which stays good
  // because the names are literals.
  auto model = [](const char* name) { return [name] { return one_submodel(name); }; };
  auto path = [](const char* p) { return [p] { return ModelCache::Path{p, false}; }; };
  // Loads one model and one path under this thread's account, apart from those of the main thread.
  std::thread other([&] {
    cache.get("b:jego", model("jego"));
    cache.resolved("jego", path("/jego"));
  });
  other.join();  // a thread that ends without dropping: the cache frees it at its own end
  cache.get("b:moj", model("moj"));
  cache.resolved("moj", path("/moj"));
  // A weak pointer, so the test itself does not keep the model alive. This second get finds the
  // model in the cache, as the count of two loads below confirms.
  const std::weak_ptr<const Model> moj = cache.get("b:moj", model("moj"));
  // Acts for the calling thread: "moj" goes, "jego" belongs to the other thread and stays.
  ThreadSpare::release_all();
  EXPECT_TRUE(moj.expired());
  EXPECT_EQ(cache.loads(), 2u);
  cache.get("b:jego", model("jego"));  // still there
  EXPECT_EQ(cache.loads(), 2u);
  cache.get("b:moj", model("moj"));  // read again
  EXPECT_EQ(cache.loads(), 3u);
  // The resolver offers a different path to tell the two apart: "/inna" means the entry was gone
  // and resolved anew, "/jego" in the next line means the stored one was returned.
  EXPECT_EQ(cache.resolved("moj", path("/inna")).path, "/inna");
  EXPECT_EQ(cache.resolved("jego", path("/inna")).path, "/jego");
}

// What a thread keeps of a cache that is gone is given back without touching it.
TEST(ModelCacheUse, AThreadOutlivingItsCacheReleasesSafely) {
  auto one = [] { return one_submodel("kolo"); };
  // Declared outside the block to look at the model after its cache has ended.
  std::weak_ptr<const Model> old;
  {
    ModelCache cache;
    old = cache.get("b:m", one);
    cache.resolved("m", [] { return ModelCache::Path{"/m", false}; });
  }
  // The end of the cache frees the model, before the thread has released anything.
  EXPECT_TRUE(old.expired());
  // The first call meets entries of a cache that no longer exists, the second has nothing left to
  // give back.
  ThreadSpare::release_all();
  ThreadSpare::release_all();
  ModelCache next;
  EXPECT_EQ(next.get("b:m", one)->nazwa(0), "kolo");
  // The new cache loads for itself; nothing kept for the old one under the same key may answer.
  EXPECT_EQ(next.loads(), 1u);
}

// One folder whose vehicles name more models than a worker keeps at hand
// for it: those it let go are found again, each read once.
TEST(ModelCacheUse, AFolderNamingManyModels) {
  FakeFileSystem fs;
  const int kModels = 20;
  // Each model has a submodel name of its own, so mixing up two models would show as a finding.
  for (int i = 0; i < kModels; ++i)
    fs.add_file(kKat + "k" + std::to_string(i) + ".t3d", t3d({"drzwi" + std::to_string(i)}));
  fs.add_file(kKat + "lok.mmd",
              crlf({"models: m.t3d", "cab1model: k0.t3d", "cab1definition:", "ruch: drzwi0 mov 1",
                    "cab0model: k1.t3d", "cab0definition:", "r: drzwi0 mov 1"}));
  ModelCache cache;
  RecordingWarnings warnings;
  Srodowisko env{fs, cp1250(), cache, &warnings};
  // The second round comes back to each model after the nineteen others have been used.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kModels; ++i) {
      const std::string k = "k" + std::to_string(i) + ".t3d";
      // Replaces v.mmd on each pass, so the same vehicle name asks for another model.
      fs.add_file(kKat + "v.mmd", crlf({"models: m.t3d", "cab1model: " + k, "cab2model: " + k,
                                        "ruch: drzwi" + std::to_string(i) + " mov 1"}));
      EXPECT_TRUE(uwagi_mmd(kKat, "v.mmd", OpcjeAnalizy{}, env).empty()) << k;
    }
  // Forty passes, two cabs each, and still one load per model.
  EXPECT_EQ(cache.loads(), static_cast<std::size_t>(kModels));
  // Cab 1 finds drzwi0 in k0, the machine room not in k1.
  const std::vector<Uwaga> lok = uwagi_mmd(kKat, "lok.mmd", OpcjeAnalizy{}, env);
  // Cab 2 has no model line, yet adds no finding, because both rows stand under the definitions of
  // other cabs.
  ASSERT_EQ(lok.size(), 1u);
  EXPECT_EQ(linia_wyniku(lok[0]), test::no_submodel(kMmd, "k1.t3d", "drzwi0", "r:"));
  EXPECT_TRUE(warnings.texts.empty());
}

// A model this thread had at hand that the thread which read it has since
// dropped is read again.
TEST(ModelCacheUse, AModelDroppedByTheThreadThatReadItIsReadAgain) {
  FakeFileSystem fs;
  fs.add_file(kKat + "k.t3d", t3d({"drzwi"}));
  fs.add_file(kKat + "v.mmd",
              crlf({"models: m.t3d", "cab1model: k.t3d", "cab2model: k.t3d", "ruch: okno mov 1"}));
  ModelCache cache;
  Srodowisko env{fs, cp1250(), cache, nullptr};
  // Two findings: "okno" is missing in cab 1 and in cab 2, which share the model.
  const auto findings = [&] { return uwagi_mmd(kKat, "v.mmd", OpcjeAnalizy{}, env).size(); };
  // These fix the order: the reader loads, this thread uses the model, the reader drops it, this
  // thread asks again. They also keep the two threads from using the fake file system at the same
  // time.
  std::promise<void> read, seen;
  std::thread reader([&] {
    EXPECT_EQ(findings(), 2u);
    read.set_value();
    // Keeps the reader from dropping the model until this thread has had it at hand.
    seen.get_future().wait();
    ThreadSpare::release_all();
  });
  read.get_future().wait();
  EXPECT_EQ(findings(), 2u);
  seen.set_value();
  reader.join();
  EXPECT_EQ(findings(), 2u);
  // One load by the reader and one by this thread after the drop. A count of one would mean that
  // the dropped model was still in use here.
  EXPECT_EQ(cache.loads(), 2u);
}

TEST(ModelCacheUse, ASharedModelIsParsedOnce) {
  FakeFileSystem fs;
  fs.add_file(kKat + "a.mmd", crlf({"models: m.t3d", "cab1model: wspolna.t3d", "ruch: x mov 1"}));
  fs.add_file(kKat + "b.mmd",
              crlf({"models: m.t3d", "cab1model: wspolna.t3d", "ruch: drzwi mov 1"}));
  // Spelled in capitals, but the same file on disk, so it must share the cache entry.
  fs.add_file(kKat + "c.mmd", crlf({"models: m.t3d", "cab1model: WSPOLNA.T3D", "i-l: y"}));
  fs.add_file(kKat + "wspolna.t3d", t3d({"drzwi", "y_on=1", "y_off=1"}));
  ModelCache cache;
  RecordingWarnings warnings;
  Srodowisko env{fs, cp1250(), cache, &warnings};
  const OpcjeAnalizy opcje{true, {}};

  ASSERT_TRUE(test::write_findings(env, kKat, {"a.mmd", "b.mmd", "c.mmd"}, opcje, kWynik));
  EXPECT_EQ(cache.loads(), 1u);
  EXPECT_EQ(fs.opens[kKat + "wspolna.t3d"], 1);
  const std::string a = kKat + "a.mmd", b = kKat + "b.mmd", c = kKat + "c.mmd";
  // Vehicles follow the order of the list passed in, and within each, cab 1 comes before cab 2.
  // b.mmd finds "drzwi" and has only the missing second cab. For c.mmd the line keeps the capitals
  // of its own model name although the model came from the cache.
  EXPECT_EQ(fs.bytes(kWynik),
            test::result_bytes({test::no_submodel(a, "wspolna.t3d", "x", "ruch:"),
                                test::no_cab_model(a, ""), test::no_cab_model(b, ""),
                                test::selfillum_true(c, "WSPOLNA.T3D", "y_off"),
                                test::no_cab_model(c, "")}));
  EXPECT_TRUE(warnings.texts.empty());
}

}  // namespace
}  // namespace kirsal
