// Files that vanish or cannot be read and folders that cannot be listed: the
// run finishes, warns where the user must know, and writes exactly the lines
// it found.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/analysis_run.h"
#include "run/config.h"
#include "test_support.h"

namespace kirsal::test {
namespace {

using namespace std::string_literals;

enum class Fault { kCannotOpen, kReadFails, kVanishAfterListing, kVanishBeforeOpen };

struct UnreadableCase {
  const char* name;
  std::vector<std::string> files;  // relative to Dynamic
  bool warned;                     // false: the file counts as absent, silently
  std::vector<std::string> lines;
};

TEST(UnreadableFile, CountsAsAbsentWithAWarningAndTheRunGoesOn) {
  const std::string lok_r1 = no_main_model(kLok), zwykly_r1 = no_main_model(kZwykly);
  const std::string lok_r3 = no_submodel(kLok, "lok.t3d", "kolo", "animkoloprefix:");
  const std::string lok_r2 = no_cab_model(kLok, "kab.t3d");
  const std::vector<std::pair<Fault, bool>> faults = {
      {Fault::kCannotOpen, true},
      {Fault::kReadFails, true},
      // Gone before its reader looks: a vehicle file was listed, so it is
      // missed; a model file is simply absent.
      {Fault::kVanishAfterListing, false},
      // Gone between the lookup and the open: the same (the model is opened first).
      {Fault::kVanishBeforeOpen, false},
  };
  const std::vector<UnreadableCase> cases = {
      {"vehicle file", {"lok/lok.mmd"}, true, {zwykly_r1}},
      {"binary model: the text form is read", {"lok/lok.e3d"}, true, {lok_r3, zwykly_r1}},
      {"both forms of the main model", {"lok/lok.e3d", "lok/lok.t3d"}, true, {lok_r1, zwykly_r1}},
      {"cab model", {"lok/kab.t3d"}, true, {lok_r2, zwykly_r1}},
  };
  for (const auto& c : cases) {
    for (const auto& [fault, fault_warns] : faults) {
      for (unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(std::string(c.name) + ", fault " + std::to_string(static_cast<int>(fault)) +
                     ", jobs " + std::to_string(jobs));
        TwoVehicles inst;
        WatchingFs fs(inst.fs);
        std::vector<std::string> expected_warnings;
        for (const auto& f : c.files) {
          const std::string path = kDyn + f;
          switch (fault) {
            case Fault::kCannotOpen:
              inst.fs.cannot_open.insert(path);
              break;
            case Fault::kReadFails:
              inst.fs.read_fails.insert(path);
              break;
            case Fault::kVanishAfterListing:
              inst.fs.vanish_on_list.insert(path);
              break;
            case Fault::kVanishBeforeOpen:
              break;
          }
          const bool is_vehicle = path.ends_with(".mmd");
          if (fault_warns || is_vehicle) expected_warnings.push_back(cannot_read(path));
        }
        if (fault == Fault::kVanishBeforeOpen) {
          fs.before_open = [&](const std::string& p) {
            for (const auto& f : c.files)
              if (p == kDyn + f) inst.fs.remove(p);
          };
        }
        RecordingObserver obs;
        const RunOutcome outcome = run_analysis(inst.state, fs, obs, jobs);
        EXPECT_EQ(obs.warnings, expected_warnings);
        EXPECT_TRUE(obs.errors.empty());
        EXPECT_EQ(outcome.status, RunStatus::kFindings);
        EXPECT_EQ(outcome.files, 2u);
        ASSERT_TRUE(inst.fs.has(kWynik));
        EXPECT_EQ(inst.fs.bytes(kWynik), result_bytes(c.lines));
        EXPECT_TRUE(obs.enabled);
        EXPECT_EQ(obs.label1, "");
        EXPECT_EQ(obs.label2, "");
      }
    }
  }
}

TEST(UnreadableFile, OneTooLargeForTheMemoryLeftDropsItsVehicleAndIsNamed) {
  // Not absent: a model that was not read whole would give false lines. With
  // workers, the one that ran out gives the vehicle back to the writer, which
  // reads it again alone: here it runs out again.
  const struct {
    const char* name;
    std::vector<std::string> files;  // relative to Dynamic; the first one read runs out
  } cases[] = {
      {"vehicle file", {"lok/lok.mmd"}},
      {"binary model", {"lok/lok.e3d"}},
      {"both forms of the main model", {"lok/lok.e3d", "lok/lok.t3d"}},
      {"cab model", {"lok/kab.t3d"}},
  };
  for (const auto& c : cases) {
    for (unsigned jobs : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.name) + ", jobs " + std::to_string(jobs));
      TwoVehicles inst;
      for (const auto& f : c.files) inst.fs.out_of_memory.insert(kDyn + f);
      std::vector<std::string> expected_warnings{out_of_memory(kDyn + c.files[0])};
      if (!c.files[0].ends_with(".mmd")) expected_warnings.push_back(out_of_memory(kLok));
      RecordingObserver obs;
      const RunOutcome outcome = run_analysis(inst.state, inst.fs, obs, jobs);
      EXPECT_EQ(obs.warnings, expected_warnings);
      EXPECT_TRUE(obs.errors.empty());
      EXPECT_EQ(outcome.status, RunStatus::kFindings);
      EXPECT_EQ(inst.fs.bytes(kWynik), result_bytes({no_main_model(kZwykly)}));
    }
  }
}

TEST(UnreadableFile, ConfigurationThatCannotBeReadSetsNothing) {
  for (bool open_fails : {true, false}) {
    FakeFileSystem fs;
    fs.add_folder("/gry/sym/Dynamic/");
    fs.add_file("/prog/kirsal.ini", "[sciezka_dostepu]\r\n/gry/sym\r\n");
    (open_fails ? fs.cannot_open : fs.read_fails).insert("/prog/kirsal.ini");
    RunState state;
    RecordingMessages messages;
    EXPECT_TRUE(odczyt_ini(state, "/prog/kirsal.ini", fs, cp1250(), messages));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Nie można odczytać pliku kirsal.ini."});
    EXPECT_EQ(state.sciezka_dostepu, "");
  }
}

// ---------------------------------------------------------------------------
// Folders that cannot be listed

TEST(UnlistableFolder, IsReportedAndPassedOver) {
  TwoVehicles inst;
  inst.fs.cannot_list.insert(kDyn + "lok/");
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(inst.state, inst.fs, obs);
  EXPECT_EQ(obs.warnings, std::vector<std::string>{cannot_list(kDyn + "lok/")});
  EXPECT_EQ(outcome.status, RunStatus::kFindings);
  EXPECT_EQ(inst.fs.bytes(kWynik), result_bytes({no_main_model(kZwykly)}));
}

TEST(UnlistableFolder, DynamicItselfGivesAnEmptyRun) {
  TwoVehicles inst;
  inst.fs.add_file(kWynik, "stara linia\r\n");
  inst.fs.cannot_list.insert(kDyn);
  RecordingObserver obs;
  const RunOutcome outcome = run_analysis(inst.state, inst.fs, obs);
  EXPECT_EQ(obs.warnings, std::vector<std::string>{cannot_list(kDyn)});
  EXPECT_EQ(outcome.status, RunStatus::kNoFindings);
  EXPECT_FALSE(inst.fs.has(kWynik));
  EXPECT_TRUE(inst.fs.opens.empty());
}

}  // namespace
}  // namespace kirsal::test
