// The result file: written beside it and put in place whole at the end, or
// not at all. A fault stops the run with the message the user needs and
// leaves the old result as it was; nothing that is not the program's own is
// replaced or deleted.

#include "run/result_file.h"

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

TEST(ResultFile, CannotBeCreated) {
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

TEST(ResultFile, TheOldResultStaysUntilTheNewOneIsWhole) {
  // Written to the temporary file beside it, which takes its place at the end.
  TwoVehicles inst;
  inst.fs.add_file(kWynik, "stara linia\r\n");
  WatchingFs fs(inst.fs);
  std::string seen_during_run;
  fs.before_open = [&](const std::string&) { seen_during_run += inst.fs.bytes(kWynik); };
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(inst.state, fs, obs);
  EXPECT_EQ(outcome.status, RunStatus::kFindings);
  EXPECT_EQ(inst.fs.bytes(kWynik), result_bytes({no_main_model(kZwykly)}));
  ASSERT_FALSE(seen_during_run.empty());
  EXPECT_EQ(seen_during_run.find_first_not_of("stara linia\r\n"), std::string::npos);
  const std::string tmp = temporary_result_path(kWynik);
  EXPECT_EQ(tmp, "/prog/wynik.txt.kirsal.tmp");
  EXPECT_FALSE(inst.fs.has(tmp));
  EXPECT_EQ(fs.changed, (std::vector<std::string>{"create " + tmp, "write " + tmp,
                                                  "rename " + tmp + " " + kWynik}));
}

TEST(ResultFile, AWriteOrTheRenameThatFailsLeavesTheOldResult) {
  // The lines go out in blocks: a full block is written during the run, the
  // last one before the rename.
  struct Case {
    const char* what;
    int b_entries;  // each one a line of b's
    int writes_left;
    bool rename_fails;
    bool run_ends_early;
    std::vector<std::string> changed;  // after "create TMP"
  } cases[] = {
      {"the last block", 2, 0, false, false, {"write", "delete"}},
      {"a block during the run", 3000, 1, false, true, {"write", "write", "delete"}},
      {"the rename", 2, -1, true, false, {"write", "rename", "delete"}},
  };
  for (const auto& c : cases) {
    for (bool existed : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (existed ? ", old result there" : ""));
      FakeFileSystem fake;
      fake.add_folder("/prog/");
      std::string b = "models: b.t3d\r\n";
      for (int i = 0; i < c.b_entries; ++i) b += "animxprefix: x" + std::to_string(i) + "\r\n";
      fake.add_file(kDyn + "a/a.mmd", "models: a.t3d\r\nanimxprefix: x\r\n");
      fake.add_file(kDyn + "b/b.mmd", b);
      fake.add_file(kDyn + "b/b.t3d", "name: q\r\n");
      fake.add_file(kDyn + "c/c.mmd", "models: c.t3d\r\nanimxprefix: x\r\n");
      if (existed) fake.add_file(kWynik, "stara linia\r\n");
      fake.rename_fails = c.rename_fails;
      WatchingFs fs(fake);
      fs.writes_left = c.writes_left;
      RunState state;
      state.sciezka_dostepu = "/gry/sym/";
      state.plik_wyniku = kWynik;
      RecordingObserver obs;
      const RunOutcome outcome = run_analysis(state, fs, obs);
      EXPECT_EQ(outcome.status, RunStatus::kResultFileError);
      EXPECT_EQ(obs.errors,
                std::vector<std::string>{"Nie można zapisać pliku wyniku: /prog/wynik.txt"});
      EXPECT_EQ(fake.has(kWynik), existed);
      if (existed) {
        EXPECT_EQ(fake.bytes(kWynik), "stara linia\r\n");
      }
      const std::string tmp = temporary_result_path(kWynik);
      EXPECT_FALSE(fake.has(tmp));
      std::vector<std::string> changed{"create " + tmp};
      for (const auto& step : c.changed)
        changed.push_back(step == "rename" ? "rename " + tmp + " " + kWynik : step + " " + tmp);
      EXPECT_EQ(fs.changed, changed);
      // The run ends at the first block that fails.
      EXPECT_EQ(fake.opens.count(kDyn + "c/c.mmd"), c.run_ends_early ? 0u : 1u);
      EXPECT_TRUE(obs.enabled);
      EXPECT_FALSE(obs.busy);
    }
  }
}

TEST(ResultFile, AnOldResultThatCannotBeRemoved) {
  TwoVehicles inst;
  inst.fs.remove(kZwykly);
  inst.fs.add_file(kWynik, "stara linia\r\n");
  inst.fs.delete_fails = true;
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(inst.state, inst.fs, obs);
  EXPECT_EQ(outcome.status, RunStatus::kResultFileError);
  EXPECT_EQ(obs.errors,
            std::vector<std::string>{"Nie można usunąć starego pliku wyniku: /prog/wynik.txt"});
  EXPECT_EQ(inst.fs.bytes(kWynik), "stara linia\r\n");
  EXPECT_TRUE(obs.enabled);
}

ResultFault zapisz(FileSystem& fs, const std::string& path, const std::vector<std::string>& lines) {
  return zapisz_wynik(fs, cp1250(), path, lines.size(), [&](std::size_t i) { return lines[i]; });
}

TEST(ResultFile, AWholeResultAtOnce) {
  // As the window checks a few vehicles again: the lines replace the old
  // result whole, under the same lock a run takes; none remove it.
  FakeFileSystem fs;
  fs.add_file(kWynik, "stara linia\r\n");
  EXPECT_EQ(zapisz(fs, kWynik, {"Plik: ą", "Plik: b"}), ResultFault::kNone);
  EXPECT_EQ(fs.bytes(kWynik), "Plik: \xb9\r\nPlik: b\r\n");
  {
    ResultFile run(fs, cp1250(), kWynik);
    EXPECT_EQ(zapisz(fs, kWynik, {"Plik: c"}), ResultFault::kInUse);
  }
  EXPECT_EQ(fs.bytes(kWynik), "Plik: \xb9\r\nPlik: b\r\n");
  fs.write_fails = true;
  EXPECT_EQ(zapisz(fs, kWynik, {"Plik: c"}), ResultFault::kCannotWrite);
  EXPECT_EQ(fs.bytes(kWynik), "Plik: \xb9\r\nPlik: b\r\n");
  EXPECT_EQ(zapisz(fs, kWynik, {}), ResultFault::kNone);
  EXPECT_FALSE(fs.has(kWynik));
  EXPECT_FALSE(fs.has(temporary_result_path(kWynik)));
}

TEST(ResultFile, TheLockOutlivesTheResultAndIsOneWriterOnly) {
  // On the real file system: a second writer of the same result, by
  // another spelling of its path too, is refused while the first holds it,
  // also once the result file itself is removed; then it may write.
  TempDir t;
  const std::string wynik = t.write("wynik.txt", "stare\r\n");
  auto first = std::make_unique<ResultFile>(system_file_system(), cp1250(), wynik);
  ASSERT_EQ(first->fault(), ResultFault::kNone);
  ASSERT_TRUE(first->dopisz_wynik("Plik: a"));
  EXPECT_EQ(read_file(wynik), "stare\r\n");
  std::filesystem::remove(wynik);
  EXPECT_EQ(ResultFile(system_file_system(), cp1250(), t.path() + "./wynik.txt").fault(),
            ResultFault::kInUse);
  EXPECT_EQ(first->commit(), ResultFault::kNone);
  EXPECT_EQ(read_file(wynik), "Plik: a\r\n");
  first.reset();
  EXPECT_EQ(zapisz(system_file_system(), wynik, {"Plik: b"}), ResultFault::kNone);
  EXPECT_EQ(read_file(wynik), "Plik: b\r\n");
  // Nothing beside the result, whatever became of each writing.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(t.path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"wynik.txt"});
}

TEST(ResultFile, ADeviceIsNeverReplacedOrDeleted) {
  // A run replaces or deletes only a file: a device given as the result
  // file (as --result /dev/null) is no file of the program's.
  EXPECT_EQ(system_file_system().file_length("/dev/null"), std::nullopt);
  TempDir t;
  t.write("dane/Dynamic/v/v.mmd", "animxprefix: x\r\n");
  const std::string device = t.path() + "null";
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "mknod not allowed here";
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = device;
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(state, system_file_system(), obs);
  EXPECT_EQ(outcome.status, RunStatus::kResultFileError);
  EXPECT_EQ(obs.errors, std::vector<std::string>{"Nie można utworzyć pliku wyniku: " + device});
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

TEST_F(ResultFileCli, AFullDiskLeavesTheOldResultAndNothingElse) {
  const std::string result = t.write("wynik.txt", "stare\r\n");
  const std::string two = line("a") + line("b");
  // Room for two lines and part of the third.
  const CliRun r =
      run_cli({"--data", t.path() + "dane", "--result", result, "--quiet"}, t, two.size() + 20);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Nie można zapisać pliku wyniku: " + result + "\n");
  EXPECT_EQ(read_file(result), "stare\r\n");
  EXPECT_FALSE(std::filesystem::exists(temporary_result_path(result)));
}

}  // namespace
}  // namespace kirsal::test
