// Allocations that fail anywhere in a run, on the writer or on a worker: the
// run never ends the program nor hangs. A file it cannot take yields nothing,
// with a warning, and the run goes on; a run that cannot go on says so, ends
// with its own status and leaves the old result as it was. This program has
// an operator new of its own, which fails on demand.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "run/analysis_run.h"
#include "run/result_file.h"
#include "test_support.h"

namespace {

// Allocations counted while armed. The one numbered `fail_at` fails, and
// in the other modes more after it: every later one on the workers (not on
// the test's thread, which writes), or the next few hundred on every thread.
enum class Mode { kOne, kWorkersFromOn, kAWhileEverywhere };
std::atomic<bool> armed{false};
std::atomic<long> counted{0};
std::atomic<long> fail_at{-1};
std::atomic<Mode> mode{Mode::kOne};
thread_local bool test_thread = false;
thread_local int suspended = 0;

bool should_fail() {
  if (!armed.load(std::memory_order_relaxed) || suspended > 0) return false;
  const long n = counted.fetch_add(1, std::memory_order_relaxed);
  const long at = fail_at.load(std::memory_order_relaxed);
  if (at < 0 || n < at) return false;
  switch (mode.load(std::memory_order_relaxed)) {
    case Mode::kOne:
      return n == at;
    case Mode::kWorkersFromOn:
      return n == at || !test_thread;
    case Mode::kAWhileEverywhere:
      return n < at + 300;
  }
  return false;
}

void* allocate(std::size_t size) {
  if (should_fail()) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kirsal::test {
namespace {

using namespace std::string_literals;

// Records what the user would see; its own allocations never fail.
class Observer : public RunObserver {
 public:
  struct Quiet {
    Quiet() { ++suspended; }
    ~Quiet() { --suspended; }
  };
  std::vector<std::string> warnings, errors;
  std::vector<Uwaga> uwagi;
  void set_phase(const std::string&) override {}
  void set_current_file(const std::string&) override {}
  void process_events() override {}
  void set_busy(bool) override {}
  void set_analyse_enabled(bool) override {}
  void finding(const Uwaga& u) override {
    Quiet q;
    uwagi.push_back(u);
  }
  void warning(const std::string& t) override {
    Quiet q;
    warnings.push_back(t);
  }
  void error(const std::string& t) override {
    Quiet q;
    errors.push_back(t);
  }
};

// Twelve vehicles in four folders, their models shared, named in another
// letter case than on disk (so folders are listed), text and binary.
struct Installation {
  FakeFileSystem fs;
  RunState state;
  Installation() {
    state.sciezka_dostepu = "/gry/sym/";
    state.plik_wyniku = kWynik;
    fs.add_folder("/prog/");
    fs.add_file(kWynik, "stara linia\r\n");
    for (const char* folder : {"a", "b", "c", "d"}) {
      const std::string kat = kDyn + folder + "/";
      fs.add_file(kat + "Lok.t3d", t3d({"rama", "drzwi", "l1_on=1", "l1_off=1", "l2_on=2"}));
      fs.add_file(kat + "Kab.e3d", "E3D0nam0\0\0\0\0drzwi\0l1_on\0\0\0"s);
      for (int v = 0; v < 3; ++v)
        fs.add_file(kat + "v" + std::to_string(v) + ".mmd",
                    crlf({"models: lok.t3d", "cab1model: kab.t3d", "animkoloprefix: kolo",
                          "ruch: drzwi mov 1", "ruch2: okno" + std::to_string(v) + " rot 1",
                          "i-l1: l1", "i-l2: l2"}));
    }
  }
};

struct Outcome {
  RunOutcome outcome;
  Observer obs;
  std::string result;  // the result file's bytes, or "-" when there is none
  bool temporary_left = false;
};

Outcome run(unsigned jobs, long fail, Mode how) {
  Installation inst;
  Outcome r;
  test_thread = true;
  counted = 0;
  fail_at = fail;
  mode = how;
  armed = true;
  RunOptions options;
  options.jobs = jobs;
  r.outcome = wykonaj_analize(inst.state, inst.fs, cp1250(), polish_collation(), r.obs, options);
  armed = false;
  r.result = inst.fs.has(kWynik) ? inst.fs.bytes(kWynik) : "-";
  r.temporary_left = inst.fs.has(temporary_result_path(kWynik));
  return r;
}

TEST(OutOfMemory, AnAllocationThatFailsAnywhere) {
  (void)polish_collation();
  const Outcome whole = run(1, -1, Mode::kOne);
  ASSERT_EQ(whole.outcome.status, RunStatus::kFindings);
  ASSERT_TRUE(whole.obs.warnings.empty());
  const long allocations = counted;
  ASSERT_GT(allocations, 100);
  int gone_on = 0, could_not = 0;
  for (const Mode how : {Mode::kOne, Mode::kWorkersFromOn, Mode::kAWhileEverywhere}) {
    for (const unsigned jobs : {1u, 4u}) {
      if (how == Mode::kWorkersFromOn && jobs == 1) continue;  // no workers
      // Every allocation of the sequential run, and a spread of them for the others.
      const long step = (jobs == 1 && how == Mode::kOne) ? 1 : std::max(1L, allocations / 150);
      for (long at = 0; at < allocations; at += step) {
        SCOPED_TRACE(testing::Message() << "allocation " << at << " of " << allocations << ", mode "
                                        << static_cast<int>(how) << ", jobs " << jobs);
        const Outcome r = run(jobs, at, how);
        EXPECT_FALSE(r.temporary_left);
        if (r.outcome.status == RunStatus::kOutOfMemory) {
          ++could_not;
          EXPECT_EQ(r.result, "stara linia\r\n");
          EXPECT_LE(r.obs.errors.size(), 1u);
          if (!r.obs.errors.empty()) {
            EXPECT_EQ(r.obs.errors[0], kBrakPamieci + kWynik);
          }
          continue;
        }
        ++gone_on;
        ASSERT_TRUE(r.outcome.status == RunStatus::kFindings ||
                    r.outcome.status == RunStatus::kNoFindings)
            << static_cast<int>(r.outcome.status);
        EXPECT_TRUE(r.obs.errors.empty());
        // Whole lines, exactly those the run reported.
        std::vector<std::string> lines;
        for (const Uwaga& u : r.obs.uwagi) lines.push_back(linia_wyniku(u));
        EXPECT_EQ(r.result, lines.empty() ? "-" : result_bytes(lines));
        // A file that yielded nothing or less is named in a warning.
        if (r.obs.uwagi != whole.obs.uwagi) {
          EXPECT_FALSE(r.obs.warnings.empty());
        }
      }
    }
  }
  // Both ends were met.
  EXPECT_GT(gone_on, 0);
  EXPECT_GT(could_not, 0);
}

}  // namespace
}  // namespace kirsal::test
