#pragma once
// Test helpers: an in-memory file system that can fail on demand, a temporary
// folder on the real one, and small conveniences.

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "analysis/warnings.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "run/observer.h"

namespace kirsal::test {

/// Folders are paths ending with "/" (created implicitly by adding files).
class FakeFileSystem : public FileSystem {
 public:
  void add_file(const std::string& path, std::string bytes);
  void add_folder(const std::string& path);
  void remove(const std::string& path);
  bool has(const std::string& path) const { return files_.count(path) > 0; }
  const std::string& bytes(const std::string& path) const { return files_.at(path); }

  // Faults.
  std::set<std::string> cannot_open;  // open_read fails
  std::set<std::string> read_fails;   // opens, then every read fails
  std::set<std::string> cannot_list;  // list_folder fails
  bool append_fails = false;
  bool create_fails = false;
  bool delete_fails = false;
  /// Files that vanish after the first listing of their folder.
  std::set<std::string> vanish_on_list;

  /// How many times each file was opened.
  std::map<std::string, int> opens;

  bool file_exists(const std::string& path) override;
  bool folder_exists(const std::string& path) override;
  std::optional<std::uint64_t> file_length(const std::string& path) override;
  std::optional<FolderListing> list_folder(const std::string& path) override;
  std::optional<std::string> folder_identity(const std::string& path) override;
  std::unique_ptr<InputFile> open_read(const std::string& path) override;
  bool create_or_empty(const std::string& path) override;
  bool append(const std::string& path, std::string_view bytes) override;
  bool delete_file(const std::string& path) override;
  bool ignores_case() const override { return false; }

 private:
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

/// Windows-1250, the default code page.
const Codec& cp1250();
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

}  // namespace kirsal::test
