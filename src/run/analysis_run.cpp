#include "run/analysis_run.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "analysis/czytaj_mmd.h"
#include "analysis/model_cache.h"
#include "analysis/warnings.h"
#include "platform/byte_buffer.h"
#include "run/discovery.h"
#include "run/thread_pool.h"

namespace kirsal {

namespace {

std::string msg_cannot_create(const std::string& path) {
  return "Nie można utworzyć pliku wyniku: " + path;
}
std::string msg_cannot_write(const std::string& path) {
  return "Nie można zapisać pliku wyniku: " + path;
}
std::string msg_cannot_delete(const std::string& path) {
  return "Nie można usunąć pustego pliku wyniku: " + path;
}
std::string msg_cannot_delete_partial(const std::string& path) {
  return "Nie można usunąć niepełnego pliku wyniku: " + path;
}

// What one vehicle file gave: its findings and the warnings met on the way.
struct VehicleResult {
  std::vector<Uwaga> uwagi;
  std::vector<std::string> warnings;
};

class CollectingWarnings : public WarningSink {
 public:
  explicit CollectingWarnings(std::vector<std::string>& out) : out_(out) {}
  void warning(const std::string& text) override { out_.push_back(text); }

 private:
  std::vector<std::string>& out_;
};

// One vehicle file on its way: scanned once, then checked, perhaps more than
// once (see Prefetcher).
class VehicleJob {
 public:
  explicit VehicleJob(const std::string& path) : path_(path) {
    const std::string_view mmd = file_name_of(path);
    kat_ = path.substr(0, path.size() - mmd.size());
    mmd_ = std::string(mmd);
  }
  // The result, or nullopt when a model is being read by another thread
  // (ModelNotReady); `when_ready` is then called once that model is there.
  std::optional<VehicleResult> run(const OpcjeAnalizy& opcje, FileSystem& fs, const Codec& codec,
                                   ModelCache& cache, const std::function<void()>* when_ready) {
    CollectingWarnings warnings(result_.warnings);
    Srodowisko env{fs, codec, &cache, &warnings, when_ready};
    try {
      if (!scanned_) {
        wpisy_ = czytaj_wpisy_mmd(fs, codec, path_, &warnings);
        scanned_ = true;
      }
      result_.uwagi = sprawdz_wpisy_mmd(kat_, mmd_, wpisy_, opcje, env);
    } catch (const ModelNotReady&) {
      return std::nullopt;  // the warnings so far stay; the lines are made again
    } catch (const std::exception&) {
      // Out of memory on a hostile file: the vehicle yields nothing, the run goes on.
      result_.uwagi.clear();
      result_.warnings.push_back(warning_cannot_read(path_));
    }
    return std::move(result_);
  }

 private:
  const std::string& path_;
  std::string kat_, mmd_;
  bool scanned_ = false;
  WpisyMmd wpisy_;
  VehicleResult result_;
};

VehicleResult analyse_one(const std::string& path, const OpcjeAnalizy& opcje, FileSystem& fs,
                          const Codec& codec, ModelCache& cache) {
  return *VehicleJob(path).run(opcje, fs, codec, cache, nullptr);
}

// Workers analyse vehicle files ahead of the writer, at most `window` files
// ahead of it, so a writer held by a modal window holds the workers too. The
// window is wide: vehicles of one folder share their models, and only files
// far ahead name models that are not being read already.
//
// Neighbours in the list often name a model that another worker is reading
// at that moment. Rather than wait for it, a worker sets the vehicle aside and
// goes on with the next file; the worker that read the model puts the vehicle
// back, and the first free worker finishes it. So no worker ever waits for
// another, and `jobs` workers keep `jobs` cores busy.
class Prefetcher {
 public:
  Prefetcher(const std::vector<std::string>& files, const OpcjeAnalizy& opcje, FileSystem& fs,
             const Codec& codec, ModelCache& cache, unsigned jobs)
      : files_(files),
        opcje_(opcje),
        fs_(fs),
        codec_(codec),
        cache_(cache),
        window_(static_cast<std::size_t>(jobs) * 32),
        results_(files.size()),
        ready_(files.size(), false),
        aside_(files.size()),
        state_(files.size(), kNone),
        workers_(ThreadPool::shared().start(jobs, [this](std::size_t) { work(); })) {}
  ~Prefetcher() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
    workers_.wait();
  }
  VehicleResult take(std::size_t k) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return static_cast<bool>(ready_[k]); });
    VehicleResult r = std::move(results_[k]);
    written_ = k + 1;
    room_.notify_one();  // one more file may be taken ahead
    return r;
  }

 private:
  static constexpr std::size_t kGroup = 16;
  static std::string_view folder_of(const std::string& path) {
    return std::string_view(path).substr(0, path.size() - file_name_of(path).size());
  }

  // A vehicle's place in the hand-over between the worker that set it aside
  // and the one that read its model, whichever comes first.
  enum State : unsigned char { kNone, kAside, kModelCame };

  void work() {
    for (;;) {
      std::size_t from, to;
      {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
          return stop_ || !back_.empty() ||
                 (next_ < files_.size() && next_ < written_ + window_);
        });
        if (stop_) break;
        if (!back_.empty()) {  // the writer waits for the lowest first
          std::pop_heap(back_.begin(), back_.end(), std::greater<>());
          from = back_.back();
          to = from + 1;
          back_.pop_back();
        } else {
          // The next files of one folder together: they name the same
          // models, which this worker then reads once and finds at hand,
          // where workers of their own would only set them aside.
          from = next_;
          to = from + 1;
          const std::string_view folder = folder_of(files_[from]);
          while (to < files_.size() && to < written_ + window_ && to - from < kGroup &&
                 folder_of(files_[to]) == folder)
            ++to;
          next_ = to;
        }
      }
      for (std::size_t k = from; k < to; ++k) analyse(k);
    }
    // The thread stays in the pool: what it holds for this run goes now.
    cache_.drop_loaded_here();
    ByteBuffer::drop_spare();
  }

  void analyse(std::size_t k) {
    std::unique_ptr<VehicleJob>& job = aside_[k];
    if (!job) job = std::make_unique<VehicleJob>(files_[k]);
    const std::function<void()> when_ready = [this, k] { model_came(k); };
    for (;;) {
      std::optional<VehicleResult> r = job->run(opcje_, fs_, codec_, cache_, &when_ready);
      if (r) {
        job.reset();
        bool writers_next;
        {
          std::lock_guard lock(mutex_);
          results_[k] = std::move(*r);
          ready_[k] = true;
          writers_next = k == written_;
        }
        // Only the writer waits here, and only for the file after the last one written.
        if (writers_next) done_.notify_one();
        return;
      }
      std::lock_guard lock(mutex_);
      if (state_[k] != kModelCame) {
        state_[k] = kAside;
        return;
      }
      state_[k] = kNone;  // the model came already: go on at once
    }
  }

  // Called by the worker that read a model that vehicle k was set aside for.
  void model_came(std::size_t k) {
    {
      std::lock_guard lock(mutex_);
      if (state_[k] != kAside) {
        state_[k] = kModelCame;  // the other worker has not set it aside yet
        return;
      }
      state_[k] = kNone;
      back_.push_back(k);
      std::push_heap(back_.begin(), back_.end(), std::greater<>());
    }
    room_.notify_one();
  }

  const std::vector<std::string>& files_;
  const OpcjeAnalizy& opcje_;
  FileSystem& fs_;
  const Codec& codec_;
  ModelCache& cache_;
  const std::size_t window_;
  std::vector<VehicleResult> results_;
  std::vector<char> ready_;
  std::vector<std::unique_ptr<VehicleJob>> aside_;  // the vehicles under way
  std::vector<State> state_;
  std::vector<std::size_t> back_;  // heap of vehicles whose model came
  std::mutex mutex_;
  std::condition_variable room_;  // workers wait for room in the window, or a vehicle back
  std::condition_variable done_;  // the writer waits for its next file
  std::size_t next_ = 0;
  std::size_t written_ = 0;
  bool stop_ = false;
  ThreadPool::Batch workers_;  // last: the workers start once everything else is there
};

void collect_targets(FileSystem& fs, const std::vector<std::string>& targets,
                     std::vector<std::string>& pliki, RunObserver& observer, unsigned watki) {
  std::vector<std::string> found;
  for (const auto& t : targets) {
    if (fs.folder_exists(t)) {
      std::string folder = t;
      if (folder.back() != kSeparator) folder += kSeparator;
      zbierz_pliki_mmd(fs, folder, found, &observer, watki);
    } else if (fs.file_exists(t)) {
      found.push_back(t);
    }
  }
  std::set<std::string> seen;
  for (auto& p : found)
    if (seen.insert(p).second) pliki.push_back(std::move(p));
}

}  // namespace

RunOutcome wykonaj_analize(RunState& state, bool check1, FileSystem& fs, const Codec& codec,
                           const Collation& collation, RunObserver& observer,
                           const RunOptions& options) {
  RunOutcome outcome;
  observer.set_analyse_enabled(false);
  if (!fs.create_or_empty(state.plik_wyniku)) {
    observer.error(msg_cannot_create(state.plik_wyniku));
    observer.set_analyse_enabled(true);
    outcome.status = RunStatus::kResultFileError;
    return outcome;
  }
  observer.set_busy(true);
  state.pliki_mmd.clear();
  if (options.targets.empty()) {
    wszystkie_pliki_mmd(fs, state.sciezka_dostepu, state.pliki_mmd, collation, observer,
                        std::max(1u, options.jobs));
  } else {
    observer.set_phase(kFazaWypisywanie);
    observer.process_events();
    collect_targets(fs, options.targets, state.pliki_mmd, observer, std::max(1u, options.jobs));
    posortuj_pliki_mmd(state.pliki_mmd, collation, observer, std::max(1u, options.jobs));
  }
  state.pomijaj_identyczne = check1;
  const OpcjeAnalizy opcje{state.pomijaj_identyczne, state.poczatki_kabin};

  ModelCache cache;
  const std::size_t total = state.pliki_mmd.size();
  const unsigned jobs = std::max(1u, options.jobs);
  std::unique_ptr<Prefetcher> prefetcher;
  if (jobs > 1 && total > 1)
    prefetcher = std::make_unique<Prefetcher>(state.pliki_mmd, opcje, fs, codec, cache, jobs);

  bool write_failed = false;
  bool stopped = false;
  for (std::size_t k = 0; k < total; ++k) {
    if (observer.stop_requested()) {
      stopped = true;
      break;
    }
    const std::string& path = state.pliki_mmd[k];
    observer.set_phase(kFazaCzytanie);
    observer.set_current_file(kCzytamPlik + path);
    observer.progress(k, total);
    observer.process_events();
    VehicleResult r = prefetcher ? prefetcher->take(k) : analyse_one(path, opcje, fs, codec, cache);
    for (const auto& w : r.warnings) observer.warning(w);
    for (const Uwaga& u : r.uwagi) {
      if (!dopisz_wynik(fs, codec, state.plik_wyniku, linia_wyniku(u))) {
        write_failed = true;
        break;
      }
      ++outcome.lines;
      observer.finding(u);
    }
    ++outcome.files;
    if (write_failed) break;
  }
  prefetcher.reset();
  outcome.models_parsed = cache.loads();
  observer.progress(outcome.files, total);

  if (write_failed) {
    observer.error(msg_cannot_write(state.plik_wyniku));
    outcome.status = RunStatus::kResultFileError;
  } else if (stopped) {
    outcome.status = RunStatus::kStopped;
  } else {
    outcome.status = outcome.lines > 0 ? RunStatus::kFindings : RunStatus::kNoFindings;
  }
  // A stopped run's lines are a prefix of the result, which must not pass for all of it.
  const auto length = fs.file_length(state.plik_wyniku);
  if (length && (*length == 0 || stopped) && !fs.delete_file(state.plik_wyniku)) {
    observer.error(stopped ? msg_cannot_delete_partial(state.plik_wyniku)
                           : msg_cannot_delete(state.plik_wyniku));
    outcome.status = RunStatus::kResultFileError;
  }
  observer.set_phase("");
  observer.set_current_file("");
  state.pliki_mmd.clear();
  observer.set_analyse_enabled(true);
  observer.set_busy(false);
  return outcome;
}

}  // namespace kirsal
