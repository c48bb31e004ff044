#include "run/analysis_run.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>

#include "analysis/czytaj_mmd.h"
#include "analysis/model_cache.h"
#include "analysis/warnings.h"
#include "platform/thread_spare.h"
#include "run/discovery.h"
#include "run/result_file.h"
#include "run/thread_pool.h"

namespace kirsal {

namespace {

// What one vehicle file gave: its findings and the warnings met on the way.
struct VehicleResult {
  // kLeftToWriter: a worker gave it back unread, for the writer to read.
  enum class Dropped { kNo, kCannotRead, kOutOfMemory, kLeftToWriter };
  std::vector<Uwaga> uwagi;
  std::vector<std::string> warnings;
  Dropped dropped = Dropped::kNo;  // the file yields nothing; its warning is the writer's to make
};

class CollectingWarnings : public WarningSink {
 public:
  explicit CollectingWarnings(std::vector<std::string>& out) : out_(out) {}
  void warning(const std::string& text) override { out_.push_back(text); }

 private:
  std::vector<std::string>& out_;
};

// One vehicle file, from its path to its findings. A file the run cannot
// take (a hostile file, or no memory left with many workers) yields
// nothing, and the run goes on: nothing is thrown from here, and nothing is
// allocated on the way out.
VehicleResult analyse_one(const std::string& path, const OpcjeAnalizy& opcje, FileSystem& fs,
                          const Codec& codec, ModelCache& cache, StopRequest& stop) {
  VehicleResult r;
  try {
    CollectingWarnings warnings(r.warnings);
    Srodowisko env{fs, codec, cache, &warnings, Budget(kVehicleLimits, &stop)};
    const std::string_view mmd = file_name_of(path);
    r.uwagi = uwagi_mmd(path.substr(0, path.size() - mmd.size()), std::string(mmd), opcje, env);
  } catch (const std::bad_alloc&) {
    r.uwagi.clear();
    r.dropped = VehicleResult::Dropped::kOutOfMemory;
  } catch (...) {
    r.uwagi.clear();
    r.dropped = VehicleResult::Dropped::kCannotRead;
  }
  return r;
}

// The warning for a vehicle file that yielded nothing.
std::string dropped_warning(const VehicleResult& r, const std::string& path) {
  return r.dropped == VehicleResult::Dropped::kOutOfMemory ? warning_out_of_memory(path)
                                                           : warning_cannot_read(path);
}

// The vehicle files analysed by `jobs` workers, the results handed to the
// writer in list order. A worker takes the next files of one folder
// together: they name the same models, which it then reads once and finds at
// hand. A worker that needs a model another one is reading waits for it in
// the cache. The workers stay at most `window` files ahead of the writer, so
// a writer held by a modal window holds them too. A worker that runs out of
// memory gives back what it keeps and ends, and the files it had taken go
// back to the writer: with many workers in little memory the run goes on
// with fewer. When the writer runs out too, every worker ends and the writer
// goes on alone.
class ParallelAnalysis {
 public:
  ParallelAnalysis(const std::vector<std::string>& files, const OpcjeAnalizy& opcje, FileSystem& fs,
                   const Codec& codec, ModelCache& cache, StopRequest& stop, unsigned jobs,
                   bool release_at_end)
      : files_(files),
        opcje_(opcje),
        fs_(fs),
        codec_(codec),
        cache_(cache),
        stop_request_(stop),
        window_(static_cast<std::size_t>(jobs) * kAheadPerWorker),
        release_at_end_(release_at_end),
        results_(files.size()),
        ready_(files.size(), false),
        active_(jobs),
        workers_(ThreadPool::shared().start(jobs, [this](std::size_t) { work(); })) {}
  ~ParallelAnalysis() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
    // workers_, the last member, goes first and waits for them.
  }
  /// The result of file k, once a worker has it, or kLeftToWriter when no
  /// worker will read it. Called for k = 0, 1, ... in turn, on the run's
  /// thread, which asks for a stop while it waits.
  VehicleResult take(std::size_t k) {
    std::unique_lock lock(mutex_);
    while (!done_.wait_for(lock, StopRequest::kAskEvery,
                           [&] { return ready_[k] || (active_ == 0 && k >= next_); })) {
      lock.unlock();
      stop_request_.poll();
      lock.lock();
    }
    VehicleResult r = std::move(results_[k]);
    if (!ready_[k]) r.dropped = VehicleResult::Dropped::kLeftToWriter;
    written_ = k + 1;
    lock.unlock();
    room_.notify_one();  // one more file may be taken ahead
    return r;
  }
  /// Has every worker end after its current file, giving back the files it
  /// took, and returns once they all have; false when none was left.
  bool go_alone() {
    std::unique_lock lock(mutex_);
    if (active_ == 0) return false;
    alone_ = true;
    room_.notify_all();
    done_.wait(lock, [&] { return active_ == 0; });
    return true;
  }

 private:
  static constexpr std::size_t kGroup = 16;
  // How far the workers run ahead of the writer: room for each to finish a
  // group or two while the writer catches up, little enough that the results
  // held in memory stay small.
  static constexpr std::size_t kAheadPerWorker = 2 * kGroup;
  static std::string_view folder_of(const std::string& path) {
    return std::string_view(path).substr(0, path.size() - file_name_of(path).size());
  }

  void work() {
    for (;;) {
      std::size_t from, to;
      {
        std::unique_lock lock(mutex_);
        // Until the writer is done: what a worker loaded goes with it
        // (below), and the others may still need it.
        room_.wait(lock, [&] {
          return stop_ || alone_ || (next_ < files_.size() && next_ < written_ + window_);
        });
        if (stop_) break;
        if (alone_) {
          leave(lock);
          return;
        }
        from = next_;
        to = from + 1;
        const std::string_view folder = folder_of(files_[from]);
        while (to < files_.size() && to < written_ + window_ && to - from < kGroup &&
               folder_of(files_[to]) == folder)
          ++to;
        next_ = to;
      }
      for (std::size_t k = from; k < to; ++k) {
        VehicleResult r = analyse_one(files_[k], opcje_, fs_, codec_, cache_, stop_request_);
        // Out of memory, this worker ends: the file goes back to the writer.
        const bool no_memory = r.dropped == VehicleResult::Dropped::kOutOfMemory;
        std::unique_lock lock(mutex_);
        results_[k] = std::move(r);
        if (no_memory) results_[k].dropped = VehicleResult::Dropped::kLeftToWriter;
        ready_[k] = true;
        const bool writers_next = k == written_;
        if (no_memory || alone_) {
          for (std::size_t j = k + 1; j < to; ++j) {
            results_[j].dropped = VehicleResult::Dropped::kLeftToWriter;
            ready_[j] = true;
          }
          leave(lock);
          return;
        }
        const bool stopping = stop_ || stop_request_.requested();
        lock.unlock();
        // Only the writer waits here, and only for the file after the last one written.
        if (writers_next) done_.notify_one();
        if (stopping) break;  // a stopped run waits for no more files of the group
      }
    }
    // The thread stays in the pool: what it keeps for this run goes now.
    if (release_at_end_) ThreadSpare::release_all();
  }
  // A worker ends before the run does, giving back what it keeps; the writer
  // may wait for the file after the last one written, or for no worker left.
  void leave(std::unique_lock<std::mutex>& lock) {
    --active_;
    lock.unlock();
    done_.notify_one();
    ThreadSpare::release_all();
  }

  const std::vector<std::string>& files_;
  const OpcjeAnalizy& opcje_;
  FileSystem& fs_;
  const Codec& codec_;
  ModelCache& cache_;
  StopRequest& stop_request_;
  const std::size_t window_;
  const bool release_at_end_;
  std::vector<VehicleResult> results_;
  std::vector<char> ready_;
  std::mutex mutex_;
  std::condition_variable room_;  // workers wait for room in the window
  std::condition_variable done_;  // the writer waits for its next file
  std::size_t next_ = 0;          // the first file no worker has taken
  std::size_t written_ = 0;       // files taken by the writer
  std::size_t active_;            // workers still taking files
  bool alone_ = false;            // every worker is to end: the writer goes on alone
  bool stop_ = false;
  ThreadPool::Batch workers_;  // last: the workers start once everything else is there
};

void collect_targets(FileSystem& fs, const std::vector<std::string>& targets,
                     std::vector<std::string>& pliki, RunObserver& observer, unsigned jobs) {
  std::vector<std::string> found;
  for (const auto& t : targets) {
    if (fs.folder_exists(t)) {
      std::string folder = t;
      if (folder.back() != kSeparator) folder += kSeparator;
      zbierz_pliki_mmd(fs, folder, found, &observer, jobs);
    } else if (fs.file_exists(t)) {
      found.push_back(t);
    }
  }
  // A vehicle named twice, in two spellings of its path, is analysed once.
  std::set<std::string> seen_paths, seen_files;
  for (auto& p : found) {
    const auto id = targets.size() > 1 ? fs.file_identity(p) : std::nullopt;
    if (id ? seen_files.insert(*id).second : seen_paths.insert(p).second)
      pliki.push_back(std::move(p));
  }
}

// Lists the vehicle files, analyses them and writes their lines to
// `result`, putting it in place at the end; `outcome` tells how far it got.
void analyse_all(const RunState& state, FileSystem& fs, const Codec& codec,
                 const Collation& collation, RunObserver& observer, const RunOptions& options,
                 unsigned jobs, ResultFile& result, RunOutcome& outcome) {
  // What the run holds to its end.
  struct Held {
    std::vector<std::string> pliki_mmd;
    ModelCache cache;
  };
  auto held = std::make_unique<Held>();
  std::vector<std::string>& pliki_mmd = held->pliki_mmd;
  ModelCache& cache = held->cache;
  if (options.targets.empty()) {
    wszystkie_pliki_mmd(fs, state.sciezka_dostepu, pliki_mmd, collation, observer, jobs);
  } else {
    observer.set_phase(kFazaWypisywanie);
    observer.process_events();
    collect_targets(fs, options.targets, pliki_mmd, observer, jobs);
    posortuj_pliki_mmd(pliki_mmd, collation, observer, jobs);
  }
  const OpcjeAnalizy opcje{options.pomijaj_identyczne, state.poczatki_kabin, state.sciezka_dostepu,
                           options.reguly.value_or(state.reguly)};
  outcome.reguly = opcje.reguly;

  const std::size_t total = pliki_mmd.size();
  // Seen by the readers of every thread, so that a stop cuts a vehicle short.
  StopRequest stop([&] { return observer.stop_now(); });
  std::optional<ParallelAnalysis> parallel;
  if (jobs > 1 && total > 1)
    parallel.emplace(pliki_mmd, opcje, fs, codec, cache, stop, jobs, !options.last_in_process);

  bool write_failed = false;
  bool stopped = false;
  for (std::size_t k = 0; k < total; ++k) {
    if (observer.stop_requested()) stop.request();
    if (stop.requested()) {
      stopped = true;
      break;
    }
    const std::string& path = pliki_mmd[k];
    observer.set_phase(kFazaCzytanie);
    observer.set_current_file(kCzytamPlik + path);
    observer.progress(k, total);
    observer.process_events();
    VehicleResult r =
        parallel ? parallel->take(k) : analyse_one(path, opcje, fs, codec, cache, stop);
    if (r.dropped == VehicleResult::Dropped::kLeftToWriter && !stop.requested())
      r = analyse_one(path, opcje, fs, codec, cache, stop);
    // The memory the workers hold may be what this file needs: it is
    // dropped only when the writer reads it alone.
    if (r.dropped == VehicleResult::Dropped::kOutOfMemory && parallel && parallel->go_alone())
      r = analyse_one(path, opcje, fs, codec, cache, stop);
    // A vehicle cut short by the stop is not written: the run ends here.
    if (stop.requested()) {
      stopped = true;
      break;
    }
    if (r.dropped != VehicleResult::Dropped::kNo) r.warnings.push_back(dropped_warning(r, path));
    for (const auto& w : r.warnings) observer.vehicle_warning(path, w);
    for (const Uwaga& u : r.uwagi) {
      if (!result.dopisz_wynik(wiersz_wyniku(u, codec))) {
        write_failed = true;
        break;
      }
      ++outcome.lines;
      observer.finding(u);
    }
    ++outcome.files;
    if (write_failed) break;
  }
  parallel.reset();
  outcome.models_parsed = cache.loads();
  outcome.models_read = cache.read();
  observer.progress(outcome.files, total);

  // A stopped run's lines are a part of the result, which must not pass for
  // all of it: the old result stays.
  const ResultFault fault = stopped ? ResultFault::kNone : result.commit();
  if (fault != ResultFault::kNone) {
    observer.error(result_fault_message(fault, state.plik_wyniku));
    outcome.status = RunStatus::kResultFileError;
  } else if (stopped) {
    outcome.status = RunStatus::kStopped;
  } else {
    outcome.status = outcome.lines > 0 ? RunStatus::kFindings : RunStatus::kNoFindings;
  }
  if (options.last_in_process) {
    // Left to the process's end, still reachable, so that leak checkers know
    // it is meant (volatile: a store nobody reads would be dropped).
    [[maybe_unused]] static Held* volatile kept_to_exit = nullptr;
    kept_to_exit = held.release();
  }
}

}  // namespace

std::vector<SprawdzonyPojazd> sprawdz_pojazdy(const RunState& state, FileSystem& fs,
                                              const Codec& codec,
                                              const std::vector<std::string>& pliki,
                                              bool pomijaj_identyczne, Reguly reguly) {
  const OpcjeAnalizy opcje{pomijaj_identyczne, state.poczatki_kabin, state.sciezka_dostepu, reguly};
  ModelCache cache;
  StopRequest none;  // a few files, each within its budget
  std::vector<SprawdzonyPojazd> out;
  for (const std::string& path : pliki) {
    if (!fs.file_exists(path)) continue;
    VehicleResult r = analyse_one(path, opcje, fs, codec, cache, none);
    if (r.dropped != VehicleResult::Dropped::kNo) r.warnings.push_back(dropped_warning(r, path));
    out.push_back({path, std::move(r.uwagi), std::move(r.warnings)});
  }
  return out;
}

RunOutcome wykonaj_analize(const RunState& state, FileSystem& fs, const Codec& codec,
                           const Collation& collation, RunObserver& observer,
                           const RunOptions& options) {
  RunOutcome outcome;
  observer.set_analyse_enabled(false);
  bool started = false;
  try {
    if (!ThreadSpare::prepare_thread()) throw std::bad_alloc();
    // The threads first, before the result file is touched: with fewer than
    // asked for, the run goes on with those it got, down to the sequential run.
    unsigned jobs = std::max(1u, options.jobs);
    if (jobs > 1)
      jobs = static_cast<unsigned>(
          std::clamp<std::size_t>(ThreadPool::shared().reserve(jobs), 1, jobs));
    ResultFile result(fs, codec, state.plik_wyniku);
    if (result.fault() != ResultFault::kNone) {
      observer.error(result_fault_message(result.fault(), state.plik_wyniku));
      outcome.status = RunStatus::kResultFileError;
    } else {
      started = true;
      observer.set_busy(true);
      analyse_all(state, fs, codec, collation, observer, options, jobs, result, outcome);
    }
  } catch (const std::bad_alloc&) {
    // Unwound, the run has given back what it held, its workers done, and
    // its temporary file is gone: the old result is as it was.
    outcome.status = RunStatus::kOutOfMemory;
    try {
      observer.error(kBrakPamieci + state.plik_wyniku);
    } catch (const std::bad_alloc&) {
    }
  }
  if (started) {
    observer.set_phase("");
    observer.set_current_file("");
  }
  observer.set_analyse_enabled(true);
  if (started) observer.set_busy(false);
  return outcome;
}

}  // namespace kirsal
