// The simulator's rules: each rule of how the simulator reads a vehicle file
// and looks its submodels up, as a few small files, with the exact lines
// under both rule sets.

#include "analysis/sim_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analysis/czytaj_mmd.h"
#include "analysis/model_cache.h"
#include "test_support.h"

namespace kirsal {
namespace {

using namespace std::string_literals;
using test::crlf;
using test::FakeFileSystem;
using test::RecordingWarnings;
using test::t3d;

const std::string kDane = "/gry/";
const std::string kKat = "/gry/Dynamic/lok/";
// Equals kDane plus the "Dynamic/lok/lok.mmd" that the cases list among their files, and it
// appears in the expected texts, so the three must change together.
const std::string kMmd = "/gry/Dynamic/lok/lok.mmd";

// The lines' texts, in UTF-8.
std::string glowny() { return test::no_main_model(kMmd); }
std::string kabina(const std::string& model) { return test::no_cab_model(kMmd, model); }
// The name is put into the line as text, which lets the lamp cases pass "c_on/_off" where one line
// stands for both states. The key keeps the letter case and any quotes the line is expected to
// show.
std::string brak(const std::string& model, const std::string& name, const std::string& key) {
  return test::no_submodel(kMmd, model, name, key);
}
// The underscore is there because false and true are keywords. In the lamp cases an "_on" submodel
// written with "=2" gives this line, and an "_off" one written with "=1" gives the line of true_.
std::string false_(const std::string& model, const std::string& name) {
  return test::selfillum_false(kMmd, model, name);
}
std::string true_(const std::string& model, const std::string& name) {
  return test::selfillum_true(kMmd, model, name);
}
std::string brak_modelu(const std::string& name) {
  return "Plik: " + kMmd + " Brak modelu: " + name + " z wpisu mmd: lowpolyinterior:";
}

// A cab section's first line: its key and the six tokens of its header.
std::string sekcja(int n) { return "cab" + std::to_string(n) + "definition: 0 0 0 0 0 0"; }

// Filled by position, so a new field belongs after those the cases already write out. Most cases
// stop after the simulator's lines and take the defaults for the rest.
struct Case {
  const char* what;
  std::map<std::string, std::string>
      files;                           // below the data folder; the vehicle is Dynamic/lok/lok.mmd
  std::vector<std::string> klasyczne;  // the lines under the classic rules
  std::vector<std::string> symulator;  // ... and under the simulator's
  bool pomijaj_identyczne = true;
  // Compared even when left empty, so a case that says nothing here fails if the simulator's rules
  // warn.
  std::vector<std::string> warnings = {};  // under the simulator's rules
};

// The results are compared as whole vectors: their order and their repeats count, not just which
// lines occur.
std::vector<std::string> lines(FakeFileSystem& fs, Reguly reguly, const Case& c,
                               RecordingWarnings* warnings) {
  // A new cache for each call: the same files are read under both rule sets, and a model kept from
  // the first reading could otherwise answer in the second.
  ModelCache cache;
  Srodowisko env{fs, test::cp1250(), cache, warnings};
  // Also filled by position, so this list must follow the order of the fields of OpcjeAnalizy, as
  // must the two tests at the end that build their own options.
  OpcjeAnalizy opcje{c.pomijaj_identyczne, {}, kDane, reguly};
  std::vector<std::string> out;
  for (const Uwaga& u : uwagi_mmd(kKat, "lok.mmd", opcje, env)) out.push_back(linia_wyniku(u));
  return out;
}

// Runs each case on its own file system, first under the classic rules and then under the
// simulator's. The classic run gets no warnings object, so its warnings are not checked.
void run_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    for (const auto& [name, bytes] : c.files) fs.add_file(kDane + name, bytes);
    EXPECT_EQ(lines(fs, Reguly::kKlasyczne, c, nullptr), c.klasyczne) << "classic";
    RecordingWarnings warnings;
    EXPECT_EQ(lines(fs, Reguly::kSymulator, c, &warnings), c.symulator) << "simulator";
    EXPECT_EQ(warnings.texts, c.warnings);
  }
}

// A model that can be read but holds no name the cases ask for. A failed lookup in it therefore
// gives the line about the submodel, not the one about a model that is missing.
const std::string kModel = t3d({"pudlo"});

// With radio_on and bateria_off in the cab model, the classic rules want both states and give four
// lines: radio_off, bateria_on and both of sprezarka. The simulator is content with one state, so
// just sprezarka is left, as one line. In the second case a_off in the low-poly interior and b_on
// in the main model are enough for it, while the classic rules look in the cab model alone and
// give six lines.
TEST(SimulatorRules, Lamps) {
  // In the block case the token after "{" is the name whatever it is: "i-doors: { } i-neutral: x
  // }" asks for "}", and the rest up to the last brace, i-neutral: included, is passed over. In
  // the case on letters, Lampa finds lampa_on, but "ąb" does not find "Ąb_on" under the
  // simulator's rules, since Ą lies outside A-Z; the classic rules find both.
  run_cases({
      {"one state is enough; neither is one line",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d", "i-radio: radio",
               "i-battery: bateria", "i-compressor: sprezarka"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", t3d({"radio_on", "bateria_off"})}},
       {brak("k.t3d", "radio_off", "i-radio:"), brak("k.t3d", "bateria_on", "i-battery:"),
        brak("k.t3d", "sprezarka_on", "i-compressor:"),
        brak("k.t3d", "sprezarka_off", "i-compressor:")},
       {brak("k.t3d", "sprezarka_on/_off", "i-compressor:")}},
      {"found in the low-poly interior or the main model",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "lowpolyinterior: lp.t3d", "endmodels", sekcja(1),
               "cab1model: k.t3d", "i-battery: a", "i-compressor: b", "i-converter: c"})},
        {"Dynamic/lok/m.t3d", t3d({"b_on"})},
        {"Dynamic/lok/lp.t3d", t3d({"a_off"})},
        {"Dynamic/lok/k.t3d", kModel}},
       {brak("k.t3d", "a_on", "i-battery:"), brak("k.t3d", "a_off", "i-battery:"),
        brak("k.t3d", "b_on", "i-compressor:"), brak("k.t3d", "b_off", "i-compressor:"),
        brak("k.t3d", "c_on", "i-converter:"), brak("k.t3d", "c_off", "i-converter:")},
       {brak("k.t3d", "c_on/_off", "i-converter:")}},
      {"selfillum of the states found in a text cab model",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d", "i-battery: a", "i-edenabled b"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", t3d({"a_on=2", "a_off=1", "b_on=1"})}},
       {false_("k.t3d", "a_on"), true_("k.t3d", "a_off")},
       {false_("k.t3d", "a_on"), true_("k.t3d", "a_off")}},
      {"a block, its sounds passed over",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d",
               "i-radio: { radio soundinc: { soundmain: a.wav, range: 5 } sounddec: b.wav }",
               "i-doors: { } i-neutral: x }", "i-forward: y"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", t3d({"radio_on", "y_on"})}},
       {brak("k.t3d", "radio_off", "i-radio:"), brak("k.t3d", "y_off", "i-forward:")},
       {brak("k.t3d", "}_on/_off", "i-doors:")}},
      {"names compared ignoring the case of A-Z only",
       {{"Dynamic/lok/lok.mmd", test::cp(crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d",
                                               "i-battery: Lampa", "i-compressor: ąb"}))},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", test::cp(t3d({"lampa_on", "lampa_off", "Ąb_on", "Ąb_off"}))}},
       {},
       {brak("k.t3d", "ąb_on/_off", "i-compressor:")}},
  });
}

// An entry takes five tokens after its key: name, type and three more. So "tachometer: t5 0.005 0
// 0" followed by "mainctrl:" takes t5, 0.005, 0, 0 and mainctrl: itself, and nastawnik is never
// looked up. In the first case nastawnik is found as nastawnik_off and bocznik in the low-poly
// interior, but kierunek_on does not stand for kierunek.
TEST(SimulatorRules, Gauges) {
  // In the block case the five counted tokens are nastawnik, rot, 0.023, 0 and the first "}",
  // which therefore does not end the block. The last "}" does, and jointctrl: after it is read as
  // an entry again. For brakes: the numbers 2 and 1 are dropped before the name ws_cyl2, where the
  // classic rules take "2" for the name.
  run_cases({
      {"a name_off is enough, and the low-poly interior answers too",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "lowpolyinterior: lp.t3d", sekcja(1), "cab1model: k.t3d",
               "mainctrl: nastawnik rot 0.1 0 1", "scndctrl: bocznik rot 0.1 0 1",
               "dirkey: kierunek mov 0.1 0 1"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/lp.t3d", t3d({"bocznik"})},
        {"Dynamic/lok/k.t3d", t3d({"nastawnik_off", "kierunek_on"})}},
       {brak("k.t3d", "nastawnik", "mainctrl:"), brak("k.t3d", "bocznik", "scndctrl:"),
        brak("k.t3d", "kierunek", "dirkey:")},
       {brak("k.t3d", "kierunek", "dirkey:")}},
      {"every type word, and none",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d", "tachometer: t1 rotvar 1 0 0 140 1",
               "pipepress: t2 movvar 1 0 0 5 1", "lights_sw: t3 wip 1 0 0",
               "distcounter: t4 dgt 1 0 0", "horn_bt: t5 x 1 0 0"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", kModel}},
       {},
       {brak("k.t3d", "t1", "tachometer:"), brak("k.t3d", "t2", "pipepress:"),
        brak("k.t3d", "t3", "lights_sw:"), brak("k.t3d", "t4", "distcounter:"),
        brak("k.t3d", "t5", "horn_bt:")}},
      {"tokens are counted whatever they are: the next entry is lost",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d", "tachometer: t5 0.005 0 0",
               "mainctrl: nastawnik rot 0.1 0 1"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", kModel}},
       {brak("k.t3d", "nastawnik", "mainctrl:")},
       {brak("k.t3d", "t5", "tachometer:")}},
      {"brakes: and eimscreen: take two numbers first",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d", "brakes: 2 1 ws_cyl2 rot 1.25 0 0.1",
               "eimscreen: 1 2 ekran dgt 0 0 0"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", kModel}},
       {brak("k.t3d", "2", "brakes:")},
       {brak("k.t3d", "ws_cyl2", "brakes:"), brak("k.t3d", "ekran", "eimscreen:")}},
      {"a block: counted tokens, then keys up to the brace that ends it",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d",
               "mainctrl: { nastawnik rot 0.023 0 } soundinc: up.wav sound2: [ a.wav b.wav ],"
               "type: toggle soundproofing: ( 1 1 1 1 1 1 ) }",
               "jointctrl: nastawnik2 rot 1 0 0"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", t3d({"nastawnik"})}},
       {brak("k.t3d", "nastawnik2", "jointctrl:")},
       {brak("k.t3d", "nastawnik2", "jointctrl:")}},
      {"not a key, not looked up",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d", "ruch1: drzwi mov 0 1"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", kModel}},
       {brak("k.t3d", "drzwi", "ruch1:")},
       {}},
  });
}

// The classic rules give no line for any of these entries. Under the simulator's rules the cab
// model holds ClockMhand but neither of the other two hands, so two lines come, ClockShand before
// ClockHhand.
TEST(SimulatorRules, ClockAndScreens) {
  // Screens are looked up in the cab model alone, unlike gauges and lamps: okladka is in lp.t3d
  // and its line is still expected. A target of none, or a block without target:, asks for
  // nothing.
  run_cases({
      {"analog clock hands in the cab model",
       {{"Dynamic/lok/lok.mmd", crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d",
                                      "clock: analog", "clock_seconds: wskazowka rot 1 0 0"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", t3d({"ClockMhand", "wskazowka"})}},
       {},
       {brak("k.t3d", "ClockShand", "clock:"), brak("k.t3d", "ClockHhand", "clock:")}},
      {"screens: a target, none, a block",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "lowpolyinterior: lp.t3d", sekcja(1), "cab1model: k.t3d",
               "pyscreen: wyswietlacz renderer", "pyscreen: none renderer",
               "pyscreen: { scripts/ksiazka target: okladka updatetime: 300 parameters: a=1 }",
               "pyscreen: { scripts/bez_celu updatetime: 300 }", "pyscreenupdatetime: 100"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/lp.t3d", t3d({"okladka"})},
        {"Dynamic/lok/k.t3d", kModel}},
       {},
       {brak("k.t3d", "wyswietlacz", "pyscreen:"), brak("k.t3d", "okladka", "pyscreen:")}},
  });
}

// The numbers after animations: say how many numbered submodels a prefix asks for, up to the -1.
// With 4 in the first place the wheels ask for kolo1 to kolo4, and the model stops at kolo3. The
// doors' 2, in the second place, is met by drzwi1 and drzwi2. The prefix przed comes before the
// counts are known, so it asks for nothing, and neither do the mirrors and wipers, which have no
// count.
TEST(SimulatorRules, ModelsPart) {
  // In the second case "x" reads as 0 and 2.7 as 2, so d asks for d1 and d2. The later
  // "animations: 5" is ignored because the first one left a count above zero; were it taken, k1
  // would be asked for and reported. In the third case animpendulumprefix: takes wah and also the
  // animwheelprefix: after it, so kolo is a stray token, and the wheels are looked up just once,
  // as os1.
  run_cases({
      {"counted prefixes, the counts from animations: on",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "animdoorprefix: przed", "animations: 4 2 0 0 0 2 -1",
               "animwheelprefix: kolo", "animdoorprefix: drzwi", "animpantslprefix: slizg",
               "animmirrorprefix: lusterko", "animwiperprefix: wyc", "endmodels"})},
        {"Dynamic/lok/m.t3d", t3d({"kolo1", "kolo2", "kolo3", "drzwi1", "drzwi2", "slizg1"})}},
       {brak("m.t3d", "przed", "animdoorprefix:"), brak("m.t3d", "lusterko", "animmirrorprefix:"),
        brak("m.t3d", "wyc", "animwiperprefix:")},
       {brak("m.t3d", "kolo4", "animwheelprefix:"), brak("m.t3d", "slizg2", "animpantslprefix:")}},
      {"numbers as C++ reads them; a second animations: only after all zeros",
       {{"Dynamic/lok/lok.mmd", crlf({"models: m.t3d", "animations: x 2.7 -1", "animations: 5",
                                      "animdoorprefix: d", "animwheelprefix: k"})},
        {"Dynamic/lok/m.t3d", t3d({"d1"})}},
       {brak("m.t3d", "k", "animwheelprefix:")},
       {brak("m.t3d", "d2", "animdoorprefix:")}},
      {"names looked up, keys that look nothing up, the pendulum's extra token",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "animations: 1 -1", "brakemode: pokretlo", "loadmode: ladunek",
               "animpistonprefix: tlok", "animpendulumprefix: wah animwheelprefix: kolo",
               "coupleradapter: a b c", "animwheelprefix: os"})},
        {"Dynamic/lok/m.t3d", t3d({"ladunek", "os1"})}},
       {brak("m.t3d", "tlok", "animpistonprefix:"), brak("m.t3d", "wah", "animpendulumprefix:")},
       {brak("m.t3d", "pokretlo", "brakemode:")}},
      {"a prefix key's value endmodels ends the part",
       {{"Dynamic/lok/lok.mmd", crlf({"models: m.t3d", "animations: 1 -1",
                                      "animpistonprefix: endmodels", "animwheelprefix: kolo"})},
        {"Dynamic/lok/m.t3d", kModel}},
       {brak("m.t3d", "endmodels", "animpistonprefix:"), brak("m.t3d", "kolo", "animwheelprefix:")},
       {}},
      {"no main model: one line, at the first lookup",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: brak.t3d", "animations: 2 -1", "animwheelprefix: kolo"})}},
       {glowny()},
       {glowny()}},
      {"a low-poly interior that is not there",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "lowpolyinterior: brak_lp.t3d", "lowpolyinterior: none"})},
        {"Dynamic/lok/m.t3d", kModel}},
       {},
       {brak_modelu("brak_lp.t3d")}},
      {"(p2) at the top is the vehicle's type; parts of other rules are passed over",
       {{"Dynamic/lok/lok.mmd",
         crlf({"sounds: models: inny.t3d endsounds", "models: (p2).t3d", "animations: 1 -1",
               "animwheelprefix: kolo", "internaldata: models: zly.t3d"})},
        {"Dynamic/lok/lok.t3d", kModel}},
       {glowny()},
       {brak("lok.t3d", "kolo1", "animwheelprefix:")}},
  });
}

// Each cab has its own pass over the file, which begins at its section. The pass of cab 1 does not
// stop at cab 2's section, so an entry there can give a line in both passes: b is reported for
// k1.t3d and then for k2.t3d. The section of cab 0 is left to its own pass, which is why c appears
// once. A cab1model: that stands before the section is not seen by the pass.
TEST(SimulatorRules, CabModelsAndSections) {
  // Missing from kModel, so the number of its lines shows how often it was looked up.
  const std::string cab_entries = "mainctrl: nastawnik rot 1 0 0";
  // In the first case both lines come from cab 1, which looks in the main model and reads on into
  // cab 2's section. In the third, x and nastawnik share one line for the absent cab model, while
  // the lamp l is still looked up in the main model. In the fourth, przed is forgotten when
  // cab1model: comes, but tachometer: is kept, and its line names lp.t3d because no cab model was
  // known at that point.
  run_cases({
      {"cab1model: none is the main model; cab2model: none is no model and no line",
       {{"Dynamic/lok/lok.mmd", crlf({"models: m.t3d", sekcja(1), "cab1model: none", cab_entries,
                                      sekcja(2), "cab2model: none", cab_entries})},
        {"Dynamic/lok/m.t3d", kModel}},
       {kabina("none"), kabina("none")},
       {brak("m.t3d", "nastawnik", "mainctrl:"), brak("m.t3d", "nastawnik", "mainctrl:")},
       false},
      {"the same with the same-cab option: cab 1 is passed over",
       {{"Dynamic/lok/lok.mmd", crlf({"models: m.t3d", sekcja(1), "cab1model: none", cab_entries})},
        {"Dynamic/lok/m.t3d", kModel}},
       {kabina("none")},
       {}},
      {"no cab model, or one that cannot be read: the line once, at the first lookup",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "dirkey: x mov 1 0 0", cab_entries, sekcja(2),
               "cab2model: brak.t3d", cab_entries, "i-slippery: l"})},
        {"Dynamic/lok/m.t3d", kModel}},
       {kabina(""), kabina("brak.t3d")},
       {kabina(""), brak("m.t3d", "l_on/_off", "i-slippery:"), kabina("brak.t3d"),
        brak("m.t3d", "l_on/_off", "i-slippery:")}},
      {"entries before cabNmodel: reset, those of Appendix C kept",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "lowpolyinterior: lp.t3d", sekcja(1), "mainctrl: przed rot 1 0 0",
               "tachometer: obrotomierz rot 1 0 0", "cab1model: k.t3d", "dirkey: po mov 1 0 0"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/lp.t3d", kModel},
        {"Dynamic/lok/k.t3d", kModel}},
       {brak("k.t3d", "przed", "mainctrl:"), brak("k.t3d", "obrotomierz", "tachometer:"),
        brak("k.t3d", "po", "dirkey:")},
       {brak("lp.t3d", "obrotomierz", "tachometer:"), brak("k.t3d", "po", "dirkey:")}},
      {"cab 1 reads on through cab 2's section; cab 0 to the end; the header passed over",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "przed: x mov 1 0 0",
               "cab1definition: cablight: 1 2 3 4 5 6 7 8 9 0 0 0 0 0 0 driver1angle: 1 2 "
               "driver1pos: 1 2 3",
               "cab1model: k1.t3d", "mainctrl: a rot 1 0 0", sekcja(2), "cab2model: k2.t3d",
               "scndctrl: b rot 1 0 0", sekcja(0), "cab0model: k0.t3d", "dirkey: c mov 1 0 0"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k1.t3d", kModel},
        {"Dynamic/lok/k2.t3d", kModel},
        {"Dynamic/lok/k0.t3d", kModel}},
       {brak("k1.t3d", "a", "mainctrl:"), brak("k1.t3d", "b", "scndctrl:"),
        brak("k2.t3d", "b", "scndctrl:"), brak("k0.t3d", "c", "dirkey:")},
       {brak("k1.t3d", "a", "mainctrl:"), brak("k1.t3d", "b", "scndctrl:"),
        brak("k2.t3d", "b", "scndctrl:"), brak("k0.t3d", "c", "dirkey:")}},
      {"a cab model named before its section is not its pass's",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "cab1model: k.t3d", sekcja(1), cab_entries})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", kModel}},
       {brak("k.t3d", "nastawnik", "mainctrl:")},
       {kabina("")}},
      {"a file without sections: no cab has controls",
       {{"Dynamic/lok/lok.mmd", crlf({"models: m.t3d", "cab1model: k.t3d", cab_entries})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", kModel}},
       {brak("k.t3d", "nastawnik", "mainctrl:"), kabina("")},
       {}},
  });
}

// The classic rules work on lines cut at spaces, so in the first two cases they report pieces such
// as "rot" under the key "a". The simulator joins tokens over line ends: the comment ends
// MainCtrl: and the name a comes from the next line.
TEST(SimulatorRules, TokensCommentsAndIncludes) {
  // Quoting keeps a key's capitals, so "MainCtrl:" in quotes matches no key, while the same word
  // without quotes does. In the include case a.inc gets nastawnik as (p1) and bocznik as (p2).
  // c.inc is included without parameters and uses those two; there is no third, so (p3) becomes
  // none and the name is bocznik_none. b.inc is not read, or zly would be reported.
  run_cases({
      {"comments inside tokens and over lines, quotes, any letter case of keys",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d", "MainCtrl://opis",
               "a rot 1 0 0 /* mainctrl: b rot", "1 0 0 */ dirkey: \"c d\" mov 1 0 0"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", kModel}},
       {brak("k.t3d", "rot", "a"), brak("k.t3d", "0", "1")},
       {brak("k.t3d", "a", "MainCtrl:"), brak("k.t3d", "c d", "dirkey:")}},
      {"a quote keeps its letter case, also in a key",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d", "\"MainCtrl:\" a rot 1 0 0",
               "\"mainctrl:\" \"B c\" rot 1 0 0"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", kModel}},
       {brak("k.t3d", "a", "\"MainCtrl:\""), brak("k.t3d", "\"B", "\"mainctrl:\"")},
       {brak("k.t3d", "B c", "mainctrl:")}},
      {"include with (pN), a set takes its first file, and a file without parameters takes "
       "those around it",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", sekcja(1), "cab1model: k.t3d",
               "include [ a.inc b.inc ] nastawnik bocznik end", "i-radio: x"})},
        {"Dynamic/lok/a.inc", crlf({"mainctrl: (p1) rot 1 0 0 include c.inc end"})},
        {"Dynamic/lok/b.inc", crlf({"mainctrl: zly rot 1 0 0"})},
        {"Dynamic/lok/c.inc", crlf({"scndctrl: (p2)_(p3) rot 1 0 0"})},
        {"Dynamic/lok/m.t3d", kModel},
        {"Dynamic/lok/k.t3d", t3d({"x_on", "x_off"})}},
       {brak("k.t3d", "nastawnik", "mainctrl:")},
       {brak("k.t3d", "nastawnik", "mainctrl:"), brak("k.t3d", "bocznik_none", "scndctrl:")}},
  });
}

TEST(SimulatorRules, ModelFiles) {
  // The s suffix keeps the zero bytes, at which a plain literal would be cut when made into a
  // string. The name must not begin with a hex digit, or \x04 would take that letter into the
  // escape; k is none.
  const std::string e3d_kolo = "nam0\x01\x02\x03\x04kolo1\0\0\0"s;
  // Asks for kolo1 alone, so a single line, or none, tells which model file answered.
  const std::string lookup = crlf({"models: m.t3d", "animations: 1 -1", "animwheelprefix: kolo"});
  // In the second case the text model beside the vehicle has both kolo1 and kolo2, and the binary
  // one under models/ just kolo1. The missing kolo2 thus shows that the binary form was taken. In
  // the first, the empty binary model hides a text model that would have satisfied the lookup.
  run_cases({
      {"the binary form first; one that gives no submodel is no model, the text beside it not "
       "tried",
       {{"Dynamic/lok/lok.mmd", lookup},
        {"Dynamic/lok/m.e3d", "nam0\x01\x02\x03\x04\0\0\0"s},
        {"Dynamic/lok/m.t3d", t3d({"kolo1"})}},
       {brak("m.t3d", "kolo", "animwheelprefix:")},
       {glowny()}},
      {"models/ below the data folder, the binary form there before the text one here",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: m.t3d", "animations: 2 -1", "animwheelprefix: kolo"})},
        {"models/Dynamic/lok/m.e3d", e3d_kolo},
        {"Dynamic/lok/m.t3d", t3d({"kolo1", "kolo2"})}},
       {},
       {brak("m.t3d", "kolo2", "animwheelprefix:")}},
      {"everything from the last dot on is cut; \\ separates, a leading one dropped",
       {{"Dynamic/lok/lok.mmd",
         crlf({"models: \\czesci\\m.v2.t3d", "animations: 1 -1", "animwheelprefix: kolo"})},
        {"Dynamic/lok/czesci/m.v2.t3d", t3d({"kolo1"})}},
       {glowny()},
       {}},
  });
}

// The models part's lookups of one entry stop at a bound far above any real
// vehicle, with one warning; nesting drives no recursion.
TEST(SimulatorRules, BoundedWhateverTheFileHolds) {
  FakeFileSystem fs;
  std::string nested;
  // Brackets that are never closed: a reader that called itself for each one would go 100000 calls
  // deep.
  for (int i = 0; i < 100000; ++i) nested += "[ ";
  // The count is the largest 32-bit signed number, so going through all of it would take far too
  // long, and a counter that steps past it would overflow.
  fs.add_file(kMmd, crlf({"models: m.t3d", "animations: 2147483647 -1", "animwheelprefix: kolo",
                          sekcja(1), "cab1model: m.t3d",
                          "mainctrl: { a rot 1 0 0 soundinc: " + nested, "i-radio: " + nested}));
  fs.add_file(kKat + "m.t3d", t3d({"kolo1", "a", "l_on"}));
  ModelCache cache;
  RecordingWarnings warnings;
  Srodowisko env{fs, test::cp1250(), cache, &warnings};
  // The first option is false so that cab 1, whose model is also the main one, is still read and
  // its nested blocks are reached.
  const OpcjeAnalizy opcje{false, {}, kDane, Reguly::kSymulator};
  const auto uwagi = uwagi_mmd(kKat, "lok.mmd", opcje, env);
  // The bound is 1000 lookups: kolo1 is in the model, so kolo2 to kolo1000 give 999 lines. This
  // has to be an ASSERT, since back() below needs a vector that is not empty.
  ASSERT_EQ(uwagi.size(), 999u);
  EXPECT_EQ(linia_wyniku(uwagi.back()), brak("m.t3d", "kolo1000", "animwheelprefix:"));
  EXPECT_EQ(warnings.texts,
            std::vector<std::string>{"Wpis mmd animwheelprefix: w pliku " + kMmd +
                                     " prosi o 2147483647 submodeli; sprawdzono pierwsze 1000."});
}

// A vehicle past the simulator's reader's budget keeps what was read within
// it, with one warning naming the file and the limit.
TEST(SimulatorRules, OneVehiclesWorkIsBounded) {
  // The lookups stand at the front, within the limit of 1000000 tokens, and the 1100000 tokens
  // after them pass it. The one line, for kolo2, must survive.
  std::string tokens = "models: m.t3d animations: 2 -1 animwheelprefix: kolo ";
  for (int i = 0; i < 1'100'000; ++i) tokens += "x ";
  // Asks for 300 times 1000 submodels, against a limit of 200000. The first 200 entries use that
  // up, and each misses all but kolo1: 200 times 999 is 199800 lines. A count of 1000 stays within
  // the bound for one entry, so no second warning comes.
  std::string lookups = "models: m.t3d\r\nanimations: 1000 -1\r\n";
  for (int i = 0; i < 300; ++i) lookups += "animwheelprefix: kolo\r\n";
  // Semicolons are separators and make no tokens, so these 9 MiB pass the limit on text without
  // touching the one on tokens. The prefix lies beyond the 8 MiB that are read, hence no lines.
  const std::string bytes = crlf({"models: m.t3d", "animations: 2 -1"}) +
                            std::string(9 << 20, ';') + crlf({"animwheelprefix: kolo"});
  // Hides the Case used by run_cases: here the number of lines is compared, not their texts, which
  // would run to 199800 entries.
  struct Case {
    const char* what;
    std::string mmd;
    std::size_t lines;
    // The part of the warning that differs between the limits, in the exact words of the message.
    std::string limit;
  };
  const std::vector<Case> cases = {
      {"tokens", tokens, 1, "1000000 słów"},
      {"lookups", lookups, 199'800, "200000 wyszukań submodeli"},
      {"bytes", bytes, 0, "8 MiB tekstu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.add_file(kMmd, c.mmd);
    fs.add_file(kKat + "m.t3d", t3d({"kolo1"}));
    ModelCache cache;
    RecordingWarnings warnings;
    Srodowisko env{fs, test::cp1250(), cache, &warnings};
    const OpcjeAnalizy opcje{true, {}, kDane, Reguly::kSymulator};
    EXPECT_EQ(uwagi_mmd(kKat, "lok.mmd", opcje, env).size(), c.lines);
    // The whole list is compared, so a second warning from the same vehicle fails the test too.
    EXPECT_EQ(warnings.texts, std::vector<std::string>{"Przekroczony limit " + c.limit +
                                                       "; dalsza część pominięta: " + kMmd});
  }
}

}  // namespace
}  // namespace kirsal
