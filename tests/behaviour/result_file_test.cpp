// A result file that cannot be created, written or deleted: the run stops with
// the message the user needs, keeps whole lines only, and deletes nothing that
// is not its own.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/analysis_run.h"
#include "test_support.h"

namespace kirsal::test {
namespace {

using namespace std::string_literals;

TEST(ResultFile, CannotBeCreatedOrEmptied) {
  for (bool existed : {false, true}) {
    TwoVehicles inst;
    if (existed) inst.fs.add_file(kWynik, "stara linia\r\n");
    inst.fs.create_fails = true;
    RecordingObserver obs;
    const RunOutcome outcome = run_analysis(inst.state, inst.fs, obs);
    EXPECT_EQ(outcome.status, RunStatus::kResultFileError);
    EXPECT_EQ(obs.errors,
              std::vector<std::string>{"Nie można utworzyć pliku wyniku: /prog/wynik.txt"});
    // Nothing analysed, the window back to idle at once.
    EXPECT_EQ(obs.events, (std::vector<std::string>{"enabled:0", "enabled:1"}));
    EXPECT_TRUE(inst.fs.opens.empty());
    EXPECT_EQ(inst.fs.has(kWynik), existed);
    if (existed) {
      EXPECT_EQ(inst.fs.bytes(kWynik), "stara linia\r\n");
    }
  }
}

TEST(ResultFile, CannotBeAppendedTo) {
  TwoVehicles inst;
  inst.fs.append_fails = true;
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(inst.state, inst.fs, obs);
  EXPECT_EQ(outcome.status, RunStatus::kResultFileError);
  EXPECT_EQ(obs.errors,
            std::vector<std::string>{"Nie można zapisać pliku wyniku: /prog/wynik.txt"});
  EXPECT_EQ(outcome.lines, 0u);
  // It stayed empty, so it goes like any empty result file.
  EXPECT_FALSE(inst.fs.has(kWynik));
  EXPECT_TRUE(obs.enabled);
  EXPECT_FALSE(obs.busy);
}

TEST(ResultFile, StopsAtTheFirstLineThatCannotBeWritten) {
  FakeFileSystem fake;
  fake.add_folder("/prog/");
  fake.add_file(kDyn + "a/a.mmd", "models: a.t3d\r\nanimxprefix: x\r\n");
  fake.add_file(kDyn + "b/b.mmd", "models: b.t3d\r\nanimxprefix: x\r\nanimyprefix: y\r\n");
  fake.add_file(kDyn + "b/b.t3d", "name: q\r\n");
  fake.add_file(kDyn + "c/c.mmd", "models: c.t3d\r\nanimxprefix: x\r\n");
  WatchingFs fs(fake);
  fs.appends_left = 2;
  RunState state;
  state.sciezka_dostepu = "/gry/sym/";
  state.plik_wyniku = kWynik;
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(state, fs, obs);
  EXPECT_EQ(outcome.status, RunStatus::kResultFileError);
  EXPECT_EQ(obs.errors,
            std::vector<std::string>{"Nie można zapisać pliku wyniku: /prog/wynik.txt"});
  EXPECT_EQ(fake.bytes(kWynik),
            result_bytes({no_main_model(kDyn + "a/a.mmd"),
                          no_submodel(kDyn + "b/b.mmd", "b.t3d", "x", "animxprefix:")}));
  EXPECT_EQ(outcome.lines, 2u);
  EXPECT_EQ(fs.changed, (std::vector<std::string>{"create " + kWynik, "append " + kWynik,
                                                  "append " + kWynik, "append " + kWynik}));
  EXPECT_EQ(fake.opens.count(kDyn + "c/c.mmd"), 0u);
}

TEST(ResultFile, EmptyOneThatCannotBeDeleted) {
  TwoVehicles inst;
  inst.fs.remove(kZwykly);
  inst.fs.delete_fails = true;
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(inst.state, inst.fs, obs);
  EXPECT_EQ(outcome.status, RunStatus::kResultFileError);
  EXPECT_EQ(obs.errors,
            std::vector<std::string>{"Nie można usunąć pustego pliku wyniku: /prog/wynik.txt"});
  ASSERT_TRUE(inst.fs.has(kWynik));
  EXPECT_EQ(inst.fs.bytes(kWynik), "");
  EXPECT_TRUE(obs.enabled);
}

TEST(ResultFile, DeviceIsNeverDeleted) {
  // A run without findings deletes an empty result file; a device given as
  // the result file (as --result /dev/null) is no file of the program's.
  EXPECT_EQ(system_file_system().file_length("/dev/null"), std::nullopt);
  TempDir t;
  t.write("dane/Dynamic/v/v.mmd", "models: v.t3d\r\n");
  const std::string device = t.path() + "null";
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "mknod not allowed here";
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = device;
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(state, system_file_system(), obs);
  EXPECT_EQ(outcome.status, RunStatus::kNoFindings);
  EXPECT_TRUE(obs.errors.empty());
  struct stat st;
  ASSERT_EQ(::lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// kirsal-cli as a process, as a user meets these faults.

class ResultFileCli : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(cli_path().c_str(), X_OK) != 0)
      GTEST_SKIP() << "kirsal-cli not built: " << cli_path();
    for (const char* v : {"a", "b", "c"})
      t.write("dane/Dynamic/"s + v + "/" + v + ".mmd", "models: brak.t3d\r\nanimxprefix: x\r\n");
  }
  std::string line(const char* v) const {
    return cp(no_main_model(t.path() + "dane/Dynamic/" + v + "/" + v + ".mmd")) + "\r\n";
  }
  TempDir t;
};

TEST_F(ResultFileCli, CannotBeCreated) {
  t.mkdir("folder");
  const std::string fifo = t.path() + "rura";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // A missing folder, a folder, and a pipe nobody reads (which must not hold the run).
  for (const std::string& result : {t.path() + "brak/wynik.txt", t.path() + "folder", fifo}) {
    SCOPED_TRACE(result);
    const CliRun r = run_cli({"--data", t.path() + "dane", "--result", result, "--quiet"}, t);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Nie można utworzyć pliku wyniku: " + result + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(t.path() + "brak"));
  EXPECT_TRUE(std::filesystem::is_directory(t.path() + "folder"));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(ResultFileCli, FullDiskKeepsWholeLinesOnly) {
  const std::string result = t.path() + "wynik.txt";
  const std::string two = line("a") + line("b");
  // Room for two lines and part of the third.
  const CliRun r =
      run_cli({"--data", t.path() + "dane", "--result", result, "--quiet"}, t, two.size() + 20);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Nie można zapisać pliku wyniku: " + result + "\n");
  EXPECT_EQ(read_file(result), two);
}

}  // namespace
}  // namespace kirsal::test
