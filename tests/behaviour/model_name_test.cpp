// Model names that point elsewhere: read only what they name inside the
// installation's folders, never anything else, and write nothing but the
// result file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/analysis_run.h"
#include "run/result_file.h"
#include "test_support.h"

namespace kirsal::test {
namespace {

using namespace std::string_literals;

// Each case rewrites the one vehicle file on the real disk, runs the whole analysis and compares
// exactly what was opened and changed. The shared model holds "kolo", the name animkoloprefix asks
// for, so a model that is read gives no findings, and a refused one gives the no-main-model line.
TEST(ModelName, EmptyParentOrAbsolute) {
  TempDir t;
  const std::string kat = t.path() + "dane/Dynamic/v/";
  t.write("dane/Dynamic/wspolne/lok.t3d", "name: kolo\r\n");
  // Lies beside dane/, not below it, with the same bytes as the shared model: reading it by
  // mistake would make the expected no-main-model line disappear.
  const std::string absolute = t.write("abs/lok.t3d", "name: kolo\r\n");
  const std::string shared = kat + "../wspolne/lok.t3d";
  struct Case {
    std::string line;    // the main model line of the vehicle
    std::string opened;  // the model file read, or "" for none
  };
  const std::vector<Case> cases = {
      {"models:", ""},
      {"models: ;", ""},
      {"models:\t\t", ""},
      {"models: ../wspolne/lok.t3d", shared},
      {"models: ..\\wspolne\\lok.t3d", shared},
      {"models: ..\\WSPOLNE\\Lok.T3D", shared},
      {"models: " + absolute, ""},
      {"models: C:\\abs\\lok.t3d", ""},
      {"models: \\abs\\lok.t3d", ""},
      {"models: .", ""},
      {"models: ..", ""},
      {"models: ../../../../../../../../../../../..", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string mmd =
        t.write("dane/Dynamic/v/v.mmd", c.line + "\r\nanimkoloprefix: kolo\r\n");
    RunState state;
    state.sciezka_dostepu = t.path() + "dane/";
    state.plik_wyniku = t.path() + "wynik.txt";
    WatchingFs fs(system_file_system());
    RecordingObserver obs;
    run_analysis(state, fs, obs);
    std::vector<std::string> opened{mmd};
    if (!c.opened.empty()) opened.push_back(c.opened);
    // Whole lists are compared, so one extra open or another order fails the case.
    EXPECT_EQ(fs.opened, opened);
    const std::string tmp = temporary_result_path(state.plik_wyniku);
    if (c.opened.empty()) {
      EXPECT_EQ(read_file(state.plik_wyniku), result_bytes({no_main_model(mmd)}));
      EXPECT_EQ(fs.changed, (std::vector<std::string>{"create " + tmp, "write " + tmp,
                                                      "rename " + tmp + " " + state.plik_wyniku}));
      // The next case must start without an old result: a run with no findings would delete it and
      // add a step to fs.changed.
      std::filesystem::remove(state.plik_wyniku);
    } else {
      EXPECT_FALSE(std::filesystem::exists(state.plik_wyniku));
      // The temporary file is created before anything is found, so a run without findings has to
      // delete it.
      EXPECT_EQ(fs.changed, (std::vector<std::string>{"create " + tmp, "delete " + tmp}));
    }
    EXPECT_EQ(read_file(absolute), "name: kolo\r\n");
  }
}

}  // namespace
}  // namespace kirsal::test
