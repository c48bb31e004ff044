// Huge, binary and odd files where vehicle and model files are expected: the
// run never holds or crashes, bytes reach the report unchanged, and names
// that hold control characters stay on their one line.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "run/analysis_run.h"
#include "run/config.h"
#include "test_support.h"

namespace kirsal::test {
namespace {

using namespace std::string_literals;

TEST(HostileContent, TextModelOfOneHugeLineWithoutTerminator) {
  // 200 MB, one line, sparse. The reader holds the whole line in memory
  // (and copies of it while the line is decoded and cleaned).
  TempDir t;
  const std::string mmd =
      t.write("dane/Dynamic/duzy/duzy.mmd",
              "models: kab.t3d\r\nanimdrzwiprefix: drzwi\r\nanimoknoprefix: okno\r\n");
  const std::string model = t.write("dane/Dynamic/duzy/kab.t3d", "name: drzwi ");
  ASSERT_EQ(::truncate(model.c_str(), 200l << 20), 0);
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  run_analysis(state, system_file_system(), obs);
  EXPECT_TRUE(obs.warnings.empty());
  EXPECT_EQ(read_file(state.plik_wyniku),
            result_bytes({no_submodel(mmd, "kab.t3d", "okno", "animoknoprefix:")}));
}

TEST(HostileContent, NulAndInvalidBytesReachTheReportOnOneLine) {
  // 0x81 and 0x98 are undefined in Windows-1250 (read as C1 controls); 0x81
  // and 0xFF are no UTF-8. Controls are escaped; other bytes go back as they
  // were.
  const std::string mmd = kDyn + "bin/bin.mmd";
  for (const char* name : {"WINDOWS-1250", "UTF-8"}) {
    SCOPED_TRACE(name);
    const Codec codec = *Codec::by_name(name);
    FakeFileSystem fs;
    fs.add_folder("/prog/");
    fs.add_file(mmd,
                "cab1model: kab.t3d\r\n"
                "ruch: dr\x81zwi mov 0\r\n"
                "ruch: ok\0no mov 0\r\n"
                "i-lamp\x98: l\xffmp\r\n"
                "\0\0\0\r\n"
                "models\0: inny.t3d\r\n"s);
    fs.add_file(kDyn + "bin/kab.t3d",
                "name: dr\x81zwi\r\n"
                "name: l\xffmp_on\r\n"
                "selfillum: false\r\n"
                "\0\0name: \0\r\n"s);
    RunState state;
    state.sciezka_dostepu = "/gry/sym/";
    state.plik_wyniku = kWynik;
    RecordingObserver obs;
    run_analysis(state, fs, obs, 1, codec);
    const std::string p = "Plik: " + mmd + " Plik t3d: kab.t3d ";
    const std::string x98 = codec.is_utf8() ? "\x98" : "\\u0098";
    EXPECT_EQ(fs.bytes(kWynik), p + "Brak submodelu: ok\\x00no z wpisu mmd: ruch:\r\n" + p +
                                    "Submodel: l\xffmp_on ma SelfIllum na False\r\n" + p +
                                    "Brak submodelu: l\xffmp_off z wpisu mmd: i-lamp" + x98 +
                                    ":\r\n");
    EXPECT_TRUE(obs.warnings.empty());
  }
}

TEST(HostileContent, FolderNamesThatCouldForgeALineOrAreNotUtf8) {
  // kirsal-cli as a user runs it, one folder at a time. A name copied from a
  // Windows disk keeps its Windows-1250 bytes: they go back into the result
  // file as they are, read for stderr, and the files below it still open.
  if (::access(cli_path().c_str(), X_OK) != 0) GTEST_SKIP() << "kirsal-cli not built";
  const struct {
    std::string folder, shown, written;
  } cases[] = {
      {"b\r\nPlik: FORGED LINE\r\n", "b\\x0d\\x0aPlik: FORGED LINE\\x0d\\x0a",
       "b\\x0d\\x0aPlik: FORGED LINE\\x0d\\x0a"},
      {"\x1b]0;TITLE\x07\x1b[31m", "\\x1b]0;TITLE\\x07\\x1b[31m", "\\x1b]0;TITLE\\x07\\x1b[31m"},
      {"\xa3\xf3\x64\x9f", "Łódź", "\xa3\xf3\x64\x9f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    TempDir t;
    const std::string kat = "dane/Dynamic/" + c.folder + "/";
    t.write(kat + "v.mmd", "models: lok.t3d\r\nanimkoloprefix: kolo\r\ninclude brak.inc end\r\n");
    t.write(kat + "lok.t3d", "name: rama\r\n");
    const std::string dane = t.path() + "dane/Dynamic/";
    const CliRun r =
        run_cli({"--data", t.path() + "dane", "--result", t.path() + "wynik.txt", "--quiet"}, t);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Brak pliku dołączanego w " + dane + c.shown + "/v.mmd: " + dane + c.shown +
                         "/brak.inc\n");
    EXPECT_EQ(read_file(t.path() + "wynik.txt"),
              "Plik: " + dane + c.written + "/v.mmd Plik t3d: lok.t3d Brak submodelu: kolo z " +
                  "wpisu mmd: animkoloprefix:\r\n");
  }
}

TEST(HostileContent, NulByteInANameNamesNoOtherFile) {
  // The path must not end at the NUL and so name lok.t3d (or read it as the
  // binary form "lok.t3d" + NUL cut to "lok.t3d").
  TempDir t;
  const std::string mmd =
      t.write("dane/Dynamic/lok/lok.mmd", "models: lok.t3d\0.bak\r\nanimkoloprefix: kolo\r\n"s);
  t.write("dane/Dynamic/lok/lok.t3d", "name: kolo\r\n");
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  run_analysis(state, system_file_system(), obs);
  EXPECT_EQ(read_file(state.plik_wyniku), cp(no_main_model(mmd)) + "\r\n");

  // Nor in the configured data folder: "dane" + NUL + "x" is no folder.
  const std::string ini =
      t.write("kirsal.ini", "[sciezka_dostepu]\r\n" + t.path() + "dane\0x\r\n"s);
  RunState st;
  RecordingMessages messages;
  odczyt_ini(st, ini, system_file_system(), cp1250(), messages);
  EXPECT_EQ(messages.shown,
            std::vector<std::string>{"Brak podkatalogu DYNAMIC. Szukano w folderze: " + t.path() +
                                     "dane\0x/"s});
  EXPECT_EQ(st.sciezka_dostepu, "");
}

TEST(HostileContent, PipesNamedLikeVehicleAndModelFilesDoNotHoldTheRun) {
  TempDir t;
  const std::string dyn = t.mkdir("dane/Dynamic");
  t.mkdir("dane/Dynamic/f");
  ASSERT_EQ(::mkfifo((dyn + "f/f.mmd").c_str(), 0644), 0);
  const std::string g = t.write("dane/Dynamic/g/g.mmd",
                                "cab1model: kab.t3d\r\ncab2model: kab2.t3d\r\nruch: d mov 0\r\n");
  t.write("dane/Dynamic/g/kab.t3d", "name: d\r\n");
  ASSERT_EQ(::mkfifo((dyn + "g/kab.e3d").c_str(), 0644), 0);   // passed over: the text form is read
  ASSERT_EQ(::mkfifo((dyn + "g/kab2.t3d").c_str(), 0644), 0);  // no model
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  run_analysis(state, system_file_system(), obs);
  EXPECT_EQ(obs.warnings, std::vector<std::string>{cannot_read(dyn + "f/f.mmd")});
  EXPECT_EQ(read_file(state.plik_wyniku), result_bytes({no_cab_model(g, "kab2.t3d")}));

  const std::string ini = t.path() + "kirsal.ini";
  ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
  RunState st;
  RecordingMessages messages;
  odczyt_ini(st, ini, system_file_system(), cp1250(), messages);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Nie można odczytać pliku kirsal.ini."});
}

TEST(HostileContent, VehicleFileWithHundredThousandEntries) {
  // Even entries move parts, odd ones indicators. The cab holds the moving
  // part of every fourth entry and the "_on" lamp (lit) of every other odd one.
  const std::string mmd = kDyn + "duzo/duzo.mmd";
  std::string vehicle = "cab1model: kab.t3d\r\n", model;
  std::vector<std::string> moving, lamps;
  for (int i = 0; i < 100000; ++i) {
    const std::string n = std::to_string(i);
    if (i % 2 == 0) {
      vehicle += "ruch" + n + ": d" + n + " mov 0\r\n";
      if (i % 4 == 0)
        model += "name: d" + n + "\r\n";
      else
        moving.push_back(no_submodel(mmd, "kab.t3d", "d" + n, "ruch" + n + ":"));
    } else {
      vehicle += "i-l" + n + ": l" + n + "\r\n";
      if (i % 4 == 1)
        model += "name: l" + n + "_on\r\nselfillum: true\r\n";
      else
        lamps.push_back(no_submodel(mmd, "kab.t3d", "l" + n + "_on", "i-l" + n + ":"));
      lamps.push_back(no_submodel(mmd, "kab.t3d", "l" + n + "_off", "i-l" + n + ":"));
    }
  }
  FakeFileSystem fs;
  fs.add_folder("/prog/");
  fs.add_file(mmd, vehicle);
  fs.add_file(kDyn + "duzo/kab.t3d", model);
  RunState state;
  state.sciezka_dostepu = "/gry/sym/";
  state.plik_wyniku = kWynik;
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(state, fs, obs);
  moving.insert(moving.end(), lamps.begin(), lamps.end());
  EXPECT_EQ(outcome.lines, moving.size());
  EXPECT_EQ(fs.bytes(kWynik), result_bytes(moving));
}

TEST(HostileContent, BinaryNamesAreaRunningToTheEndOfTheFile) {
  // The cab's text form holds all three names: it is never read once the
  // binary form is accepted.
  const std::string mmd = kDyn + "e/e.mmd";
  const std::string missing_a = no_submodel(mmd, "kab.t3d", "a", "ruch:");
  const std::string missing_b = no_submodel(mmd, "kab.t3d", "b", "ruch:");
  const std::string missing_c = no_submodel(mmd, "kab.t3d", "c", "ruch:");
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"nam0\0\0\0\0a\0b"s, {missing_c}},                      // the last name cut by the end
      {"nam0\0\0\0\0a\0\0b\0\0"s, {missing_c}},                // two empty pieces, then the end
      {"nam0\0\0\0\0a\0\0\0b\0c"s, {}},                        // two empty pieces between names
      {"nam0\0\0\0\0a\0\0\0\0b\0c"s, {missing_b, missing_c}},  // the third empty piece ends it
      {"xxnam0\1\2"s, {missing_a, missing_b, missing_c}},      // the area starts past the end
  };
  for (const auto& [binary, lines] : cases) {
    SCOPED_TRACE(testing::PrintToString(binary));
    FakeFileSystem fs;
    fs.add_folder("/prog/");
    fs.add_file(mmd, "cab1model: kab.t3d\r\nruch: a mov 0\r\nruch: b mov 0\r\nruch: c mov 0\r\n");
    fs.add_file(kDyn + "e/kab.e3d", binary);
    fs.add_file(kDyn + "e/kab.t3d", "name: a\r\nname: b\r\nname: c\r\n");
    RunState state;
    state.sciezka_dostepu = "/gry/sym/";
    state.plik_wyniku = kWynik;
    RecordingObserver obs;
    run_analysis(state, fs, obs);
    EXPECT_EQ(fs.has(kWynik) ? fs.bytes(kWynik) : "", result_bytes(lines));
    EXPECT_EQ(fs.opens.count(kDyn + "e/kab.t3d"), 0u);
  }
}

std::string repeat(std::size_t n, const std::string& text) {
  std::string out;
  out.reserve(n * text.size());
  for (std::size_t k = 0; k < n; ++k) out += text;
  return out;
}

std::string past(const std::string& limit, const std::string& path) {
  return "Przekroczony limit " + limit + "; dalsza część pominięta: " + path;
}

// One vehicle's files that would take without end, or without bound: the
// vehicle or model keeps what was read within its limits, with one warning,
// at every --jobs. A leading empty block sends every line of a vehicle file
// the line-by-line way.
TEST(HostileContent, OneVehiclesWorkIsBounded) {
  struct Case {
    std::string what;
    std::map<std::string, std::string> files;  // below Dynamic/a/
    std::vector<std::string> lines;            // below: "v.mmd" for the vehicle's path
    std::vector<std::string> warnings;
  };
  const std::string a = kDyn + "a/";
  const std::string v = a + "v.mmd";
  auto fanning_out = [](const std::string& line, const std::string& first, const std::string& next,
                        const std::string& last, const std::string& ending) {
    std::map<std::string, std::string> parts;
    for (int k = 1; k < 20; ++k)
      parts[first + std::to_string(k) + ending] =
          repeat(10, line + std::to_string(k + 1) + ending + " end\r\n") + next;
    parts[first + "20" + ending] = last;
    return parts;
  };
  std::map<std::string, std::string> vehicle_parts =
      fanning_out("include c", "c", "ruch: d mov 0\r\n", "ruch: d rot 0\r\n", ".inc");
  vehicle_parts["v.mmd"] =
      "cab1model: kab.t3d\r\nr0: brak0 mov 0\r\ninclude c1.inc end\r\nr: brak mov 0\r\n";
  vehicle_parts["kab.t3d"] = "name: d\r\n";
  std::map<std::string, std::string> model_parts =
      fanning_out("include Dynamic/a/p", "p", "name: kolo\r\n", "name: lisc\r\n", ".t3d");
  model_parts["v.mmd"] = "models: m.t3d\r\nanimkoloprefix: kolo\r\nanimbrakprefix: brak\r\n";
  model_parts["m.t3d"] = "include Dynamic/a/p1.t3d end\r\n";
  const std::string rows = "cab1model: kab.t3d\r\nr: brak1 mov 0\r\n" +
                           repeat(200000, "r: d mov 0\r\n") + "r: brak2 mov 0\r\n";
  const std::string lines =
      "cab1model: kab.t3d\r\nr: brak1 mov 0\r\n" + repeat(999998, "//\r\n") + "r: brak2 mov 0\r\n";
  const std::vector<std::string> brak1 = {no_submodel(v, "kab.t3d", "brak1", "r:")};
  const std::vector<Case> cases = {
      {"vehicle parts, 10 includes a level",
       vehicle_parts,
       {no_submodel(v, "kab.t3d", "brak0", "r0:")},
       {past("10000 otwarć plików dołączanych", v)}},
      {"text model parts, 10 includes a level",
       model_parts,
       {no_submodel(v, "m.t3d", "brak", "animbrakprefix:")},
       {past("10000 otwarć plików dołączanych", a + "m.t3d")}},
      {"a parameter doubled, cut where any line is",
       {{"v.mmd", "include l1.inc " + std::string(40000, 'x') + " end\r\nr: d mov 0\r\n"},
        {"l1.inc", "cab1model: (p1)(p1)\r\n"}},
       {no_cab_model(v, std::string(65536 - 11, 'x'))},
       {}},
      {"rows past the limit",
       {{"v.mmd", rows}, {"kab.t3d", "name: d\r\n"}},
       brak1,
       {past("200000 wpisów", v)}},
      {"rows past the limit, line by line",
       {{"v.mmd", "a: {\r\n}\r\n" + rows}, {"kab.t3d", "name: d\r\n"}},
       brak1,
       {past("200000 wpisów", v)}},
      {"lines past the limit",
       {{"v.mmd", lines}, {"kab.t3d", "name: d\r\n"}},
       brak1,
       {past("1000000 wierszy", v)}},
      {"lines past the limit, line by line",
       {{"v.mmd", "a: {\r\n}\r\n" + lines.substr(lines.find("//"))}, {"kab.t3d", "name: d\r\n"}},
       {},
       {past("1000000 wierszy", v)}},
  };
  for (const auto& c : cases)
    for (const unsigned jobs : {1u, 4u}) {
      SCOPED_TRACE(c.what + ", --jobs " + std::to_string(jobs));
      FakeFileSystem fs;
      fs.add_folder("/prog/");
      for (const auto& [name, bytes] : c.files) fs.add_file(a + name, bytes);
      fs.add_file(kDyn + "b/b.mmd", "cab1model: brak.t3d\r\nr: d mov 0\r\n");  // the run goes on
      RunState state;
      state.sciezka_dostepu = "/gry/sym/";
      state.plik_wyniku = kWynik;
      RecordingObserver obs;
      run_analysis(state, fs, obs, jobs);
      std::vector<std::string> expected = c.lines;
      expected.push_back(no_cab_model(kDyn + "b/b.mmd", "brak.t3d"));
      EXPECT_EQ(fs.bytes(kWynik), result_bytes(expected));
      EXPECT_EQ(obs.warnings, c.warnings);
    }
}

TEST(HostileContent, AModelPastItsBytesKeepsWhatWasRead) {
  // Sparse: 300 MB of zeros after one name; the model reads its first 256 MiB.
  TempDir t;
  const std::string mmd = t.write(
      "dane/Dynamic/a/v.mmd", "models: zero.t3d\r\nanimkoloprefix: kolo\r\nanimbrakprefix: b\r\n");
  const std::string model = t.write("dane/Dynamic/a/zero.t3d", "name: kolo\r\n");
  ASSERT_EQ(::truncate(model.c_str(), 300l << 20), 0);
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  run_analysis(state, system_file_system(), obs);
  EXPECT_EQ(obs.warnings, std::vector<std::string>{past("256 MiB tekstu", model)});
  EXPECT_EQ(read_file(state.plik_wyniku),
            result_bytes({no_submodel(mmd, "zero.t3d", "b", "animbrakprefix:")}));
}

}  // namespace
}  // namespace kirsal::test
