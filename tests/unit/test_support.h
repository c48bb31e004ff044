#pragma once
// Test helpers: an in-memory file system that can fail on demand, a temporary
// folder on the real one, the result file's line texts, a small made-up
// installation, kirsal-cli run as a process, and small conveniences.

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "analysis/czytaj_mmd.h"
#include "analysis/warnings.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "run/analysis_run.h"
#include "run/observer.h"

namespace kirsal::test {

/// A file in memory. A failing one opens, then every read fails. A chopped one
/// ends each read at the next of three cut points taken from the bytes' hash
/// (the interface allows short reads), so that a reader's handling of a line or
/// marker cut by a read is tried at every position, and a fuzz finding replays.
/// `record`, when given, hears of every read asked for (offset, length).
class MemoryFile : public InputFile {
 public:
  enum class Reads { kWhole, kChopped, kFail, kOutOfMemory };  // the last throws std::bad_alloc
  explicit MemoryFile(std::string bytes, Reads reads = Reads::kWhole,
                      std::function<void(std::uint64_t, std::size_t)> record = {});
  /// One that hands out at most `longest_read` bytes per read.
  MemoryFile(std::string bytes, std::size_t longest_read);
  std::uint64_t size() const override { return bytes_.size(); }
  std::int64_t read_at(std::uint64_t offset, char* buf, std::size_t n) override;
  /// From now on the bytes before `offset` are read, then every read fails.
  void fail_at(std::uint64_t offset) { fail_at_ = offset; }

 private:
  std::string bytes_;
  std::uint64_t fail_at_ = static_cast<std::uint64_t>(-1);
  bool fails_ = false;
  bool out_of_memory_ = false;
  std::function<void(std::uint64_t, std::size_t)> record_;
  std::vector<std::uint64_t> cuts_;
  std::size_t longest_read_ = static_cast<std::size_t>(-1);
};

/// Folders are paths ending with "/" (created implicitly by adding files).
class FakeFileSystem : public FileSystem {
 public:
  void add_file(const std::string& path, std::string bytes);
  void add_folder(const std::string& path);
  void remove(const std::string& path);
  bool has(const std::string& path) const { return files_.count(path) > 0; }
  const std::string& bytes(const std::string& path) const { return files_.at(path); }

  // Faults.
  std::set<std::string> cannot_open;                   // open_read fails
  std::set<std::string> read_fails;                    // opens, then every read fails
  std::map<std::string, std::uint64_t> read_fails_at;  // reads up to that offset, then fails
  std::set<std::string> out_of_memory;                 // opens, then reading throws std::bad_alloc
  std::set<std::string> cannot_list;                   // list_folder fails
  bool create_fails = false;                           // create_locked fails
  bool write_fails = false;                            // every write of an output file fails
  bool rename_fails = false;                           // rename_to fails
  bool delete_fails = false;
  /// Output files another writer holds.
  std::set<std::string> locked;
  /// Files that vanish after the first listing of their folder.
  std::set<std::string> vanish_on_list;

  /// How many times each file was opened.
  std::map<std::string, int> opens;
  /// Every read of each file in order: its offset and the bytes asked for.
  std::map<std::string, std::vector<std::pair<std::uint64_t, std::size_t>>> reads;

  bool file_exists(const std::string& path) override;
  bool folder_exists(const std::string& path) override;
  std::optional<std::uint64_t> file_length(const std::string& path) override;
  std::optional<FolderListing> list_folder(const std::string& path) override;
  std::optional<std::string> folder_identity(const std::string& path) override;
  std::unique_ptr<InputFile> open_read(const std::string& path) override;
  OutputAttempt create_locked(const std::string& path) override;
  bool delete_file(const std::string& path) override;
  bool ignores_case() const override { return false; }

 private:
  class Output;
  static std::string as_folder(std::string path);
  // The run's workers call in from several threads.
  mutable std::recursive_mutex mutex_;
  std::map<std::string, std::string> files_;
  std::set<std::string> folders_;
};

/// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  /// The folder's path with a trailing "/".
  std::string path() const { return path_.string() + "/"; }
  /// Writes `bytes` to `relative` (parent folders created); returns the full path.
  std::string write(const std::string& relative, const std::string& bytes) const;
  std::string mkdir(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::string& path);

/// Windows-1250, the default code page, and UTF-8, the other kind of code page.
const Codec& cp1250();
const Codec& utf8();
const Collation& polish_collation();

/// Records what a run shows.
class RecordingObserver : public RunObserver {
 public:
  std::vector<std::string> events;  // "phase:...", "file:...", "events", "busy:1", ...
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  bool enabled = false;
  bool busy = false;
  std::string label1, label2;
  int stop_after = -1;  // stop_requested() true once this many files are done
  int files_seen = 0;
  std::vector<Uwaga> uwagi;

  void set_phase(const std::string& t) override {
    label1 = t;
    events.push_back("phase:" + t);
  }
  void set_current_file(const std::string& t) override {
    label2 = t;
    events.push_back("file:" + t);
  }
  void process_events() override { events.push_back("events"); }
  void set_busy(bool b) override {
    busy = b;
    events.push_back(b ? "busy:1" : "busy:0");
  }
  void set_analyse_enabled(bool e) override {
    enabled = e;
    events.push_back(e ? "enabled:1" : "enabled:0");
  }
  void warning(const std::string& t) override { warnings.push_back(t); }
  void error(const std::string& t) override { errors.push_back(t); }
  bool stop_requested() override { return stop_after >= 0 && files_seen++ >= stop_after; }
  void finding(const Uwaga& u) override { uwagi.push_back(u); }
};

/// Records the analysis's warnings about files it could not read.
class RecordingWarnings : public WarningSink {
 public:
  std::vector<std::string> texts;
  void warning(const std::string& t) override { texts.push_back(t); }
};

class RecordingMessages : public MessageSink {
 public:
  std::vector<std::string> shown;
  void show_message(const std::string& t) override { shown.push_back(t); }
};

/// UTF-8 text in Windows-1250 bytes.
std::string cp(const std::string& utf8);

/// The texts of the result file's lines, in UTF-8 (see result_bytes).
std::string no_main_model(const std::string& mmd);
std::string no_cab_model(const std::string& mmd, const std::string& model);
std::string no_submodel(const std::string& mmd, const std::string& model, const std::string& name,
                        const std::string& key);
std::string selfillum_false(const std::string& mmd, const std::string& model,
                            const std::string& name);
std::string selfillum_true(const std::string& mmd, const std::string& model,
                           const std::string& name);

/// A file's bytes from its lines, CR LF after each.
std::string crlf(const std::vector<std::string>& lines);

/// A text model's bytes (CR LF): per entry a submodel "name", or "name=1" /
/// "name=2" for one with selfillum true / false, and a vertex line.
std::string t3d(const std::vector<std::string>& subs);

/// The result file's bytes for these lines: in the code page, CR LF after each.
std::string result_bytes(const std::vector<std::string>& lines, const Codec& codec = cp1250());

/// The findings of the vehicle files kat + each of `mmds`, in that order,
/// written to the result file `path` as a run writes them. False when the
/// result file could not be written.
bool write_findings(Srodowisko& env, const std::string& kat, const std::vector<std::string>& mmds,
                    const OpcjeAnalizy& opcje, const std::string& path);

/// The warnings about a file or a folder that cannot be read.
std::string cannot_read(const std::string& path);
std::string out_of_memory(const std::string& path);
std::string cannot_list(const std::string& path);

/// Passes every call on, one at a time (so an in-memory file system may serve
/// worker threads), and records what was opened and what was changed.
class WatchingFs : public FileSystem {
  template <typename F>
  auto locked(F f) {
    std::lock_guard lock(mutex_);
    return f();
  }
  FileSystem& inner_;
  std::mutex mutex_;

 public:
  explicit WatchingFs(FileSystem& inner) : inner_(inner) {}

  std::function<void(const std::string&)> before_open;  // runs before each open_read
  int writes_left = -1;  // then every write of an output file fails; -1: never
  std::vector<std::string> opened;
  std::vector<std::string> listed;   // every folder listed, as named
  std::vector<std::string> changed;  // "create PATH", "write PATH", "rename PATH TO", "delete PATH"

  bool file_exists(const std::string& p) override {
    return locked([&] { return inner_.file_exists(p); });
  }
  bool folder_exists(const std::string& p) override {
    return locked([&] { return inner_.folder_exists(p); });
  }
  std::optional<std::uint64_t> file_length(const std::string& p) override {
    return locked([&] { return inner_.file_length(p); });
  }
  std::optional<FolderListing> list_folder(const std::string& p) override {
    return locked([&] {
      listed.push_back(p);
      return inner_.list_folder(p);
    });
  }
  std::optional<std::string> folder_identity(const std::string& p) override {
    return locked([&] { return inner_.folder_identity(p); });
  }
  std::optional<std::string> file_identity(const std::string& p) override {
    return locked([&] { return inner_.file_identity(p); });
  }
  std::optional<std::string> real_path(const std::string& p) override {
    return locked([&] { return inner_.real_path(p); });
  }
  std::optional<std::uint64_t> link_count(const std::string& p) override {
    return locked([&] { return inner_.link_count(p); });
  }
  std::unique_ptr<InputFile> open_read(const std::string& p) override {
    return locked([&] {
      if (before_open) before_open(p);
      auto file = inner_.open_read(p);
      if (file) opened.push_back(p);
      return file;
    });
  }
  OutputAttempt create_locked(const std::string& p) override;
  bool delete_file(const std::string& p) override {
    return locked([&] {
      changed.push_back("delete " + p);
      return inner_.delete_file(p);
    });
  }
  bool ignores_case() const override { return inner_.ignores_case(); }

 private:
  class Output;
};

/// A run as the window starts it (the cab option on), with `jobs` workers.
RunOutcome run_analysis(RunState& state, FileSystem& fs, RecordingObserver& obs, unsigned jobs = 1,
                        const Codec& codec = cp1250());

/// The in-memory installation of the run tests: its Dynamic folder and result file.
inline const std::string kDyn = "/gry/sym/Dynamic/";
inline const std::string kWynik = "/prog/wynik.txt";

// Two vehicles. lok has every model and gives no line: its main model comes
// from the binary form (the text form lacks "kolo"), its cab from text.
// zwykly always gives one line, to show that the run goes on.
inline const std::string kLok = kDyn + "lok/lok.mmd";
inline const std::string kZwykly = kDyn + "zwykly/zwykly.mmd";

struct TwoVehicles {
  FakeFileSystem fs;
  RunState state;
  TwoVehicles();
};

// The Windows build shares the rest with its window tests.
#ifndef _WIN32
/// kirsal-cli next to the test program (or $KIRSAL_CLI).
std::string cli_path();

struct CliRun {
  int status = -1;
  std::string err;
};

/// Runs kirsal-cli with `args`, its error output kept in `t`; `file_limit`
/// bytes is the largest file it may write.
CliRun run_cli(const std::vector<std::string>& args, const TempDir& t,
               rlim_t file_limit = RLIM_INFINITY);
#endif

}  // namespace kirsal::test
