/*
 * Runs wykonaj_analize from end to end and checks what it leaves behind: the bytes of the result
 * file, the returned outcome and the notifications an observer receives. A test fills a file
 * system, builds a RunState with state_for, starts the run and then inspects the file system and
 * the observer. Tests that need two runs in a row keep the same file system, state and observer,
 * so anything carried over between runs would show. Several tests repeat with different worker
 * counts and expect the same result, which keeps thread timing out of the output. The last two
 * tests work in a real temporary folder; the others stay in memory.
 */
#include "run/analysis_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "run/result_file.h"
#include "test_support.h"

namespace kirsal {
namespace {

using Strings = std::vector<std::string>;

// The data folder is passed with its trailing slash. The result path points at /prog/, which
// exists just in the fake file system, so a test on a real folder has to replace plik_wyniku
// before the run.
RunState state_for(const std::string& data) {
  RunState s;
  s.sciezka_programu = "/prog/";
  s.sciezka_dostepu = data;
  s.plik_wyniku = "/prog/wynik.txt";
  return s;
}

TEST(WykonajAnalize, ShowsEachFileAndWritesItsLinesInListOrder) {
  test::FakeFileSystem fs;
  // Folder b is added before folder a, so the expected order a, b can't come from the order of
  // insertion.
  fs.add_file("/gry/Dynamic/b/lok.mmd", "animaprefix: a\r\n");
  fs.add_file("/gry/Dynamic/a/lok.mmd", "animaprefix: a\r\n");
  fs.add_file("/prog/wynik.txt", "stare\r\n");
  RunState state = state_for("/gry/");
  test::RecordingObserver obs;
  const RunOutcome out = wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs);
  EXPECT_EQ(out.status, RunStatus::kFindings);
  EXPECT_EQ(fs.bytes("/prog/wynik.txt"),
            test::result_bytes({test::no_main_model("/gry/Dynamic/a/lok.mmd"),
                                test::no_main_model("/gry/Dynamic/b/lok.mmd")}));
  // The whole sequence is compared, so an extra, missing or moved notification fails the test. The
  // reading phase is announced again for each file, and both labels are emptied before the final
  // enabled:1 and busy:0.
  EXPECT_EQ(obs.events, (Strings{"enabled:0", "busy:1", "phase:FAZA - wypisywanie plików mmd...",
                                 "events", "phase:FAZA - Sortowanie plików mmd...", "events",
                                 "phase:FAZA - Czytanie plików mmd...",
                                 "file:Czytam plik: /gry/Dynamic/a/lok.mmd", "events",
                                 "phase:FAZA - Czytanie plików mmd...",
                                 "file:Czytam plik: /gry/Dynamic/b/lok.mmd", "events",
                                 "phase:", "file:", "enabled:1", "busy:0"}));
}

TEST(WykonajAnalize, NothingFoundDeletesTheResultFile) {
  test::FakeFileSystem fs;
  fs.add_file("/gry/Dynamic/a/lok.mmd", "// nic\r\n");
  fs.add_file("/prog/wynik.txt", "z poprzedniej analizy\r\n");
  RunState state = state_for("/gry/");
  test::RecordingObserver obs;
  EXPECT_EQ(wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs).status,
            RunStatus::kNoFindings);
  // Without findings the result file is removed instead of being left empty or stale, so the lines
  // of an earlier analysis can't be taken for the new result.
  EXPECT_FALSE(fs.has("/prog/wynik.txt"));
  EXPECT_EQ(obs.label1, "");
  EXPECT_EQ(obs.label2, "");
  EXPECT_TRUE(obs.enabled);
  EXPECT_FALSE(obs.busy);
}

TEST(WykonajAnalize, TheCheckBoxIsReadForEachRun) {
  test::FakeFileSystem fs;
  // The main model and the cab 1 model name the same file in different case. With the default
  // options cab 1 is therefore skipped as identical, and its missing submodel "drzwi" isn't
  // reported.
  fs.add_file("/gry/Dynamic/lok.mmd",
              "models: lok.t3d\r\ncab1model: LOK.t3d\r\nr: drzwi mov 1\r\n");
  fs.add_file("/gry/Dynamic/lok.t3d", "name: kadlub\r\n");
  RunState state = state_for("/gry/");
  test::RecordingObserver obs;
  EXPECT_EQ(wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs).status,
            RunStatus::kFindings);  // cab 2 has no name
  // The vehicle has no cab2model entry, so the model name in the expected line is empty.
  const std::string cab2 = test::no_cab_model("/gry/Dynamic/lok.mmd", "");
  EXPECT_EQ(fs.bytes("/prog/wynik.txt"), test::result_bytes({cab2}));
  RunOptions analyse_same_cab;
  analyse_same_cab.pomijaj_identyczne = false;
  // The second run uses the same file system, state and observer and differs just in the option.
  // Cab 1 is now analysed, and its line comes before that of cab 2. The cab 2 line appears once,
  // because the new result replaces the old one and isn't appended to it.
  wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs, analyse_same_cab);
  EXPECT_EQ(fs.bytes("/prog/wynik.txt"),
            test::result_bytes(
                {test::no_submodel("/gry/Dynamic/lok.mmd", "LOK.t3d", "drzwi", "r:"), cab2}));
}

// The folders of the made-up installation below.
std::string installation_folder(int f) {
  // Folders seven apart share a parent: 0 gives seria0/f0 and 7 gives seria0/f7. With 12 folders
  // the creation order therefore differs from a listing sorted by path.
  return "/gry/Dynamic/seria" + std::to_string(f % 7) + "/f" + std::to_string(f) + "/";
}

// A made-up installation where vehicles of one folder share their models.
void add_installation(test::FakeFileSystem& fs, int folders, int vehicles) {
  // Creates two models and the given number of vehicles in each folder, so 12 folders with 9
  // vehicles give 24 models and 108 vehicle files.
  for (int f = 0; f < folders; ++f) {
    const std::string dir = installation_folder(f);
    // The models have the same file names in each folder, but the content of kab.t3d varies:
    // selfillum is false in folders 0, 3, 6 and so on, and true in the others.
    std::string body = "name: kolo_1\r\nname: drzwi\r\nname: lampa_on\r\nselfillum: " +
                       std::string(f % 3 ? "true" : "false") + "\r\nname: lampa_off\r\n";
    fs.add_file(dir + "kab.t3d", body);
    fs.add_file(dir + "lok.t3d", "name: kolo_1\r\n");
    for (int v = 0; v < vehicles; ++v) {
      // Odd vehicles name the existing kab.t3d for cab 2, even ones the absent kabx.t3d. The
      // prefixes brak0 to brak2 match no submodel created above, and the i-m entry carries the
      // vehicle number, so the vehicles of one folder don't all give the same lines.
      std::string mmd = "models: lok.t3d\r\ncab1model: kab.t3d\r\ncab2model: kab" +
                        std::string(v % 2 ? "" : "x") +
                        ".t3d\r\nanimkprefix: kolo\r\nanimbprefix: brak" + std::to_string(v % 3) +
                        "\r\nr: drzwi rot 1\r\ni-l: lampa\r\ni-m: m" + std::to_string(v) + "\r\n";
      fs.add_file(dir + "v" + std::to_string(v) + ".mmd", mmd);
    }
  }
}

TEST(WykonajAnalize, EveryJobsValueGivesTheSameBytesAndModelsAreParsedOnce) {
  std::string first;
  // One worker goes first, so its bytes become the reference for 2 and 8 workers. The file system
  // is built anew in each pass, which starts the open counters from zero.
  for (unsigned jobs : {1u, 2u, 8u}) {
    test::FakeFileSystem fs;
    add_installation(fs, 12, 9);
    RunState state = state_for("/gry/");
    test::RecordingObserver obs;
    RunOptions opts;
    opts.jobs = jobs;
    const RunOutcome out =
        wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs, opts);
    ASSERT_EQ(out.status, RunStatus::kFindings);
    // 12 folders with 9 vehicles each.
    EXPECT_EQ(out.files, 108u);
    // Per folder: lok.t3d and kab.t3d; kabx.t3d and the binary forms are found
    // missing by the lookup and not opened.
    for (int f = 0; f < 12; ++f) {
      const std::string dir = installation_folder(f);
      EXPECT_EQ(fs.opens[dir + "kab.t3d"], 1) << dir;
      EXPECT_EQ(fs.opens[dir + "lok.t3d"], 1) << dir;
    }
    // Nine vehicles ask for the same two models in each folder, yet each model is parsed once, so
    // the count follows the folders and not the vehicles.
    EXPECT_EQ(out.models_parsed, 12u * 2u);
    const std::string bytes = fs.bytes("/prog/wynik.txt");
    if (first.empty())
      first = bytes;
    else
      EXPECT_EQ(bytes, first) << "jobs " << jobs;
  }
}

// Nothing read in one run is taken for the next: the user may have mended
// the model in between.
TEST(WykonajAnalize, AModelChangedBetweenRunsIsReadAgain) {
  for (unsigned jobs : {1u, 4u}) {
    test::FakeFileSystem fs;
    // Three vehicles share one model, so the first run has a reason to keep the parsed model for
    // reuse. That reuse must end with the run.
    for (int v = 0; v < 3; ++v)
      fs.add_file("/gry/Dynamic/lok/v" + std::to_string(v) + ".mmd",
                  "models: lok.t3d\r\nanimkprefix: kolo\r\n");
    fs.add_file("/gry/Dynamic/lok/lok.t3d", "name: kadlub\r\n");
    RunState state = state_for("/gry/");
    test::RecordingObserver obs;
    RunOptions opts;
    opts.jobs = jobs;
    EXPECT_EQ(
        wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs, opts).status,
        RunStatus::kFindings);
    // Adding the same path again replaces the model. The new submodel kolo_1 satisfies the prefix
    // kolo, so a second run that still used the old content would report findings and fail here.
    fs.add_file("/gry/Dynamic/lok/lok.t3d", "name: kadlub\r\nname: kolo_1\r\n");
    EXPECT_EQ(
        wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs, opts).status,
        RunStatus::kNoFindings)
        << "jobs " << jobs;
  }
}

// Model files that take a while to open, so that workers ask for models that
// another worker is still reading, and wait for them.
class SlowModels : public test::FakeFileSystem {
 public:
  // The delay applies to models and not to vehicle files, so workers get through the vehicle files
  // quickly and meet at the same few models.
  std::unique_ptr<InputFile> open_read(const std::string& path) override {
    if (path.ends_with(".t3d")) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return FakeFileSystem::open_read(path);
  }
};

TEST(WykonajAnalize, WorkersWaitForAModelBeingReadAndGiveTheSameBytes) {
  std::string first;
  for (unsigned jobs : {1u, 8u}) {
    SlowModels fs;
    // 96 vehicles compete for 8 models. A worker that opened a model itself instead of waiting for
    // the one already reading it would raise the open count above 1.
    add_installation(fs, 4, 24);
    RunState state = state_for("/gry/");
    test::RecordingObserver obs;
    RunOptions opts;
    opts.jobs = jobs;
    const RunOutcome out =
        wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs, opts);
    EXPECT_EQ(out.files, 96u);
    EXPECT_EQ(out.models_parsed, 4u * 2u);
    for (int f = 0; f < 4; ++f) {
      const std::string dir = installation_folder(f);
      EXPECT_EQ(fs.opens[dir + "kab.t3d"], 1) << dir;
      // Each vehicle file is read once.
      for (int v = 0; v < 24; ++v)
        EXPECT_EQ(fs.opens[dir + "v" + std::to_string(v) + ".mmd"], 1) << dir << v;
    }
    const std::string bytes = fs.bytes("/prog/wynik.txt");
    if (first.empty())
      first = bytes;
    else
      EXPECT_EQ(bytes, first) << "jobs " << jobs;
  }
}

// The workers stay a bounded number of files ahead of the file the window
// shows, so a run held by a modal window (the help window) holds them too.
TEST(WykonajAnalize, WorkersStayABoundedNumberOfFilesAheadOfTheWindow) {
  class Watching : public test::FakeFileSystem {
   public:
    // Atomic because progress stores it while workers load it in open_read.
    std::atomic<long> shown{0};  // the file the window shows
    std::mutex mutex;
    // Guarded by the mutex during the run. The test reads it without the lock after
    // wykonaj_analize has returned.
    long lead = 0;  // the most files a worker opened ahead of it
    std::unique_ptr<InputFile> open_read(const std::string& path) override {
      if (path.ends_with(".mmd")) {
        // Takes the five digits in front of ".mmd": "v00012.mmd" gives "00012" and so 12. This
        // relies on the fixed-width names made below; a path shorter than nine characters would
        // break the substr.
        const long k = std::stol(path.substr(path.size() - 9, 5));
        std::lock_guard lock(mutex);
        // Opening file 300 while 50 is shown gives a lead of 250. The largest value seen is kept.
        lead = std::max(lead, k - shown.load());
      }
      return FakeFileSystem::open_read(path);
    }
  };
  class Showing : public test::RecordingObserver {
   public:
    explicit Showing(Watching& fs) : fs_(fs) {}
    void progress(std::size_t done, std::size_t) override { fs_.shown = static_cast<long>(done); }

   private:
    Watching& fs_;
  };
  Watching fs;
  // Far above the limit of 256 checked below, so workers that ran ahead freely could exceed it.
  constexpr int kFiles = 2000;
  char name[32];
  for (int v = 0; v < kFiles; ++v) {
    // Zero padding makes the path order equal to the numeric order. Without it v10 would sort
    // before v2, and the lead computed from the numbers would mean nothing.
    std::snprintf(name, sizeof name, "/gry/Dynamic/a/v%05d.mmd", v);
    fs.add_file(name, "animxprefix: x\r\n");
  }
  RunState state = state_for("/gry/");
  Showing obs(fs);
  RunOptions opts;
  opts.jobs = 4;
  const RunOutcome out =
      wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs, opts);
  // Each vehicle lacks a main model and gives one line, so the line count shows that the limit on
  // the lead didn't make the run drop files.
  EXPECT_EQ(out.lines, static_cast<std::size_t>(kFiles));
  EXPECT_LE(fs.lead, 256) << "of " << kFiles;
}

TEST(WykonajAnalize, AStoppedRunLeavesTheOldResultAsItWas) {
  struct Case {
    int stop_after;  // files done when the stop is seen
    RunStatus status;
  } cases[] = {
      {0, RunStatus::kStopped},  // during the listing
      {2, RunStatus::kStopped},
      {5, RunStatus::kFindings},  // during the last file: the result is whole
  };
  std::vector<std::string> lines;
  // Built from a to e, the order in which the finished run has to write them.
  for (char k = 'a'; k <= 'e'; ++k)
    lines.push_back(test::no_main_model(std::string("/gry/Dynamic/") + k + ".mmd"));
  for (const auto& c : cases) {
    for (unsigned jobs : {1u, 4u}) {
      SCOPED_TRACE(testing::Message() << "stop after " << c.stop_after << ", jobs " << jobs);
      test::FakeFileSystem fs;
      for (char k = 'a'; k <= 'e'; ++k)
        fs.add_file(std::string("/gry/Dynamic/") + k + ".mmd", "animxprefix: x\r\n");
      fs.add_file("/prog/wynik.txt", "stare\r\n");
      RunState state = state_for("/gry/");
      test::RecordingObserver obs;
      obs.stop_after = c.stop_after;
      RunOptions opts;
      opts.jobs = jobs;
      const RunOutcome out =
          wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs, opts);
      EXPECT_EQ(out.status, c.status);
      // Workers may have read further ahead, but the outcome counts the files done up to the stop,
      // so the number is the same for 1 and 4 workers.
      EXPECT_EQ(out.files, static_cast<std::size_t>(c.stop_after));
      EXPECT_EQ(fs.bytes("/prog/wynik.txt"), c.status == RunStatus::kStopped
                                                 ? std::string("stare\r\n")
                                                 : test::result_bytes(lines));
      // Holds for stopped and finished runs alike: the temporary file is gone in both. A stop
      // isn't reported as an error either.
      EXPECT_FALSE(fs.has(temporary_result_path("/prog/wynik.txt")));
      EXPECT_TRUE(obs.errors.empty());
      EXPECT_TRUE(obs.enabled);
      EXPECT_FALSE(obs.busy);
    }
  }
}

// A stop asked for while a vehicle's models fan out to their limits cuts
// that vehicle short: the run reads a small part of what it would.
TEST(WykonajAnalize, AStopTakesEffectWithinAVehicleFile) {
  struct StoppingNow : test::RecordingObserver {
    std::atomic<int> asked{0};
    // True from the first call on, so the run is asked to stop as soon as it looks. The counter
    // proves that it did look, and being atomic it allows calls from several threads.
    bool stop_now() override { return ++asked > 0; }
  };
  constexpr int kVehicles = 40;
  for (unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(testing::Message() << "jobs " << jobs);
    test::FakeFileSystem fs;
    for (int v = 0; v < kVehicles; ++v) {
      const std::string dir = "Dynamic/v" + std::to_string(v) + "/";
      fs.add_file("/gry/" + dir + "v.mmd", "models: m.t3d\r\nanimkoloprefix: kolo\r\n");
      fs.add_file("/gry/" + dir + "m.t3d", "include " + dir + "p1.t3d end\r\n");
      // Each part includes the next one ten times, so p1 is reached once, p2 10 times, p3 100
      // times and p4 1000 times. The growth ends at the limits of the analysis long before p19,
      // and p20 is never created.
      for (int k = 1; k < 20; ++k) {
        std::string part;
        for (int i = 0; i < 10; ++i)
          part += "include " + dir + "p" + std::to_string(k + 1) + ".t3d end\r\n";
        fs.add_file("/gry/" + dir + "p" + std::to_string(k) + ".t3d", part + "name: kolo\r\n");
      }
    }
    RunState state = state_for("/gry/");
    StoppingNow obs;
    RunOptions opts;
    opts.jobs = jobs;
    const RunOutcome out =
        wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs, opts);
    EXPECT_EQ(out.status, RunStatus::kStopped);
    EXPECT_GT(obs.asked, 0);
    EXPECT_FALSE(fs.has("/prog/wynik.txt"));
    int opens = 0;
    for (const auto& [path, n] : fs.opens) opens += n;
    // 40 vehicles with 10000 parts each would make 400000 opens; the test allows fewer than
    // 100000. The sum also includes the vehicle files and the main models.
    EXPECT_LT(opens, kVehicles * 10000 / 4);  // each vehicle's model reads 10000 parts unstopped
  }
}

TEST(WykonajAnalize, EachFindingReachesTheObserverWithTheLineItWrote) {
  test::FakeFileSystem fs;
  fs.add_file("/gry/Dynamic/b/lok.mmd",
              "animaprefix: kolo\r\ncab1model: brak.t3d\r\nx mov drzwi\r\n");
  fs.add_file("/gry/Dynamic/a/lok.mmd", "models: lok.t3d\r\nanimaprefix: kolo\r\n");
  fs.add_file("/gry/Dynamic/a/lok.t3d", "name: inne\r\n");
  RunState state = state_for("/gry/");
  test::RecordingObserver obs;
  RunOptions opts;
  opts.pomijaj_identyczne = false;
  wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs, opts);
  ASSERT_EQ(obs.uwagi.size(), 4u);
  std::string lines;
  // Rebuilds the file from the findings the observer got, each converted to the code page and
  // ended with CR LF. Equality with the file shows that both got the same findings in the same
  // order.
  for (const Uwaga& u : obs.uwagi) lines += test::cp(linia_wyniku(u)) + "\r\n";
  EXPECT_EQ(fs.bytes("/prog/wynik.txt"), lines);
  // With where each one comes from: the main model or a cab, the entry's
  // line, the model file read.
  EXPECT_EQ(obs.uwagi[0],
            (Uwaga{RodzajUwagi::kBrakSubmodelu, "/gry/Dynamic/a/", "lok.mmd", "lok.t3d", "kolo",
                   "animaprefix:", kModelGlownyUwagi, "", 2, "/gry/Dynamic/a/lok.t3d"}));
  // Without a models entry the model name is empty and the line is 0. The prefix kolo in this file
  // gives no finding of its own, as there is no main model to search.
  EXPECT_EQ(obs.uwagi[1], (Uwaga{RodzajUwagi::kBrakModeluGlownego, "/gry/Dynamic/b/", "lok.mmd", "",
                                 "", "", kModelGlownyUwagi, "", 0, ""}));
  EXPECT_EQ(obs.uwagi[2], (Uwaga{RodzajUwagi::kBrakModeluKabiny, "/gry/Dynamic/b/", "lok.mmd",
                                 "brak.t3d", "", "", 1, "", 2, ""}));
  // Cab 2 has no entry at all, and is still reported as a cab without a model.
  EXPECT_EQ(obs.uwagi[3].kabina, 2);
}

TEST(WykonajAnalize, ResultFileFaultsAreErrorsAndLeaveTheOldResult) {
  struct Case {
    const char* name;
    // Pointer to the flag in FakeFileSystem that makes one operation fail, so a single loop can
    // cover all the faults.
    bool test::FakeFileSystem::*fault;
    // Decides which path the run takes: a vehicle with a finding leads to writing a result, while
    // the empty one of the "delete" case leads to removing the old file.
    std::string mmd;
    Strings errors;
  } cases[] = {
      {"create",
       &test::FakeFileSystem::create_fails,
       "animxprefix: x\r\n",
       {"Nie można utworzyć pliku wyniku: /prog/wynik.txt"}},
      {"write",
       &test::FakeFileSystem::write_fails,
       "animxprefix: x\r\n",
       {"Nie można zapisać pliku wyniku: /prog/wynik.txt"}},
      {"rename",
       &test::FakeFileSystem::rename_fails,
       "animxprefix: x\r\n",
       {"Nie można zapisać pliku wyniku: /prog/wynik.txt"}},
      {"delete",
       &test::FakeFileSystem::delete_fails,
       "",
       {"Nie można usunąć starego pliku wyniku: /prog/wynik.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeFileSystem fs;
    fs.add_file("/gry/Dynamic/a.mmd", c.mmd);
    fs.add_file("/prog/wynik.txt", "stare\r\n");
    // Set after the files are in place, so the fault hits the run and not the preparation.
    fs.*c.fault = true;
    RunState state = state_for("/gry/");
    test::RecordingObserver obs;
    EXPECT_EQ(wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs).status,
              RunStatus::kResultFileError);
    EXPECT_EQ(obs.errors, c.errors);
    EXPECT_TRUE(obs.enabled);
    // Even a failed write leaves the old bytes, which requires the new lines to go to another file
    // that replaces the old one at the very end.
    EXPECT_EQ(fs.bytes("/prog/wynik.txt"), "stare\r\n");
  }
}

TEST(WykonajAnalize, TargetsRestrictTheRun) {
  test::FakeFileSystem fs;
  for (const char* p : {"/gry/Dynamic/a/x.mmd", "/gry/Dynamic/b/y.mmd", "/gry/Dynamic/b/c/z.mmd",
                        "/gry/Dynamic/d.mmd"})
    fs.add_file(p, "animxprefix: x\r\n");
  RunState state = state_for("/gry/");
  test::RecordingObserver obs;
  RunOptions opts;
  // A single file, a folder taken with its subfolders, and a file that this folder already covers.
  // y.mmd must appear once, a/x.mmd not at all, and the output follows the list order, not the
  // order of the targets.
  opts.targets = {"/gry/Dynamic/d.mmd", "/gry/Dynamic/b", "/gry/Dynamic/b/y.mmd"};
  wykonaj_analize(state, fs, test::cp1250(), test::polish_collation(), obs, opts);
  EXPECT_EQ(fs.bytes("/prog/wynik.txt"),
            test::result_bytes({test::no_main_model("/gry/Dynamic/b/c/z.mmd"),
                                test::no_main_model("/gry/Dynamic/b/y.mmd"),
                                test::no_main_model("/gry/Dynamic/d.mmd")}));
}

TEST(WykonajAnalize, AVehicleNamedTwiceInTwoSpellingsIsAnalysedOnce) {
  test::TempDir dir;
  dir.write("Dynamic/a/x.mmd", "animxprefix: x\r\n");
  RunState state = state_for(dir.path());
  state.plik_wyniku = dir.path() + "wynik.txt";
  test::RecordingObserver obs;
  RunOptions opts;
  // Three targets lead to one file: directly, through a "." component and through its folder. The
  // expected line has the plain spelling.
  opts.targets = {dir.path() + "Dynamic/a/x.mmd", dir.path() + "Dynamic/./a/x.mmd",
                  dir.path() + "Dynamic/a"};
  wykonaj_analize(state, system_file_system(), test::cp1250(), test::polish_collation(), obs, opts);
  EXPECT_EQ(test::read_file(state.plik_wyniku),
            test::result_bytes({test::no_main_model(dir.path() + "Dynamic/a/x.mmd")}));
}

TEST(WykonajAnalize, AResultFileThatAnotherRunWritesIsLeftAlone) {
  // The other run's lock outlives a removal of the result file.
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "result removed" : "result there");
    test::TempDir dir;
    dir.write("Dynamic/a/x.mmd", "animxprefix: x\r\n");
    const std::string wynik = dir.write("wynik.txt", "stare\r\n");
    // Holds the result file as another run would. It lives to the end of the loop body, so the
    // lock is still held during the run below, and it is destroyed before dir, which was declared
    // earlier.
    ResultFile other(system_file_system(), test::cp1250(), wynik);
    // Without the lock in hand the run below would meet no competitor, so the test stops here.
    ASSERT_EQ(other.fault(), ResultFault::kNone);
    if (removed) std::remove(wynik.c_str());
    RunState state = state_for(dir.path());
    state.plik_wyniku = wynik;
    test::RecordingObserver obs;
    EXPECT_EQ(
        wykonaj_analize(state, system_file_system(), test::cp1250(), test::polish_collation(), obs)
            .status,
        RunStatus::kResultFileError);
    EXPECT_EQ(obs.errors, Strings{"Plik wyniku jest zapisywany przez inne uruchomienie: " + wynik});
    // A refused run neither deletes the existing result nor creates one where it was removed.
    EXPECT_EQ(std::filesystem::exists(wynik), !removed);
    if (!removed) {
      EXPECT_EQ(test::read_file(wynik), "stare\r\n");
    }
    // The early refusal must still hand the window back in its enabled state.
    EXPECT_TRUE(obs.enabled);
  }
}

}  // namespace
}  // namespace kirsal
