// What a vehicle builder's folder can hold besides good files: files that
// vanish or cannot be read, folders that cannot be listed, a result file that
// cannot be written, link loops, very deep folders, huge and binary files, and
// names that point elsewhere. The run must finish, tell what the user must
// know, write exactly the lines it found, and write nowhere but the result file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "run/analysis_run.h"
#include "run/config.h"
#include "test_support.h"

namespace kirsal::test {
namespace {

using namespace std::string_literals;

const std::string kDyn = "/gry/sym/Dynamic/";
const std::string kWynik = "/prog/wynik.txt";

std::string r1(const std::string& mmd) {
  return "Plik: " + mmd + " Brak definicji głównego modelu lub brak pliku t3d z głównym modelem.";
}
std::string r2(const std::string& mmd, const std::string& model) {
  return "Plik: " + mmd +
         " Brak definicji modelu kabiny lub brak pliku t3d kabiny. Plik t3d z kabina " + model;
}
std::string r3(const std::string& mmd, const std::string& model, const std::string& name,
               const std::string& key) {
  return "Plik: " + mmd + " Plik t3d: " + model + " Brak submodelu: " + name +
         " z wpisu mmd: " + key;
}

/// The result file's bytes for these lines.
std::string wynik(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += cp(l) + "\r\n";
  return out;
}

std::string cannot_read(const std::string& path) { return "Nie można odczytać pliku: " + path; }
std::string cannot_list(const std::string& path) { return "Nie można odczytać folderu: " + path; }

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
  int appends_left = -1;                                // then every append fails; -1: never
  std::vector<std::string> opened;
  std::vector<std::string> changed;  // "create PATH", "append PATH", "delete PATH"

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
    return locked([&] { return inner_.list_folder(p); });
  }
  std::optional<std::string> folder_identity(const std::string& p) override {
    return locked([&] { return inner_.folder_identity(p); });
  }
  std::unique_ptr<InputFile> open_read(const std::string& p) override {
    return locked([&] {
      if (before_open) before_open(p);
      auto file = inner_.open_read(p);
      if (file) opened.push_back(p);
      return file;
    });
  }
  bool create_or_empty(const std::string& p) override {
    return locked([&] {
      changed.push_back("create " + p);
      return inner_.create_or_empty(p);
    });
  }
  bool append(const std::string& p, std::string_view bytes) override {
    return locked([&] {
      changed.push_back("append " + p);
      if (appends_left == 0) return false;
      if (appends_left > 0) --appends_left;
      return inner_.append(p, bytes);
    });
  }
  bool delete_file(const std::string& p) override {
    return locked([&] {
      changed.push_back("delete " + p);
      return inner_.delete_file(p);
    });
  }
  bool ignores_case() const override { return inner_.ignores_case(); }
};

RunOutcome run(RunState& state, FileSystem& fs, RecordingObserver& obs, unsigned jobs = 1,
               const Codec& codec = cp1250()) {
  RunOptions options;
  options.jobs = jobs;
  return wykonaj_analize(state, fs, codec, polish_collation(), obs, options);
}

// Two vehicles. lok has every model and gives no line: its main model comes
// from the binary form (the text form lacks "kolo"), its cab from text.
// zwykly always gives one line, to show that the run goes on.
const std::string kLok = kDyn + "lok/lok.mmd";
const std::string kZwykly = kDyn + "zwykly/zwykly.mmd";

struct Instalacja {
  FakeFileSystem fs;
  RunState state;
  Instalacja() {
    state.sciezka_dostepu = "/gry/sym/";
    state.plik_wyniku = kWynik;
    fs.add_folder("/prog/");
    fs.add_file(kLok, cp("models: lok.t3d\r\ncab1model: kab.t3d\r\ncab2model: lok.t3d\r\n"
                         "animkoloprefix: kolo\r\nruch1: drzwi mov 0 1\r\n"));
    fs.add_file(kDyn + "lok/lok.e3d", "E3D0nam0\0\0\0\0kolo_1\0\0\0"s);
    fs.add_file(kDyn + "lok/lok.t3d", "name: rama\r\n");
    fs.add_file(kDyn + "lok/kab.t3d", "name: drzwi\r\n");
    fs.add_file(kZwykly, "models: brak.t3d\r\nanimxprefix: x\r\n");
  }
};

// ---------------------------------------------------------------------------
// Files that cannot be read

enum class Fault { kCannotOpen, kReadFails, kVanishAfterListing, kVanishBeforeOpen };

struct UnreadableCase {
  const char* name;
  std::vector<std::string> files;  // relative to Dynamic
  bool warned;                     // false: the file counts as absent, silently
  std::vector<std::string> lines;
};

TEST(UnreadableFile, CountsAsAbsentWithAWarningAndTheRunGoesOn) {
  const std::string lok_r1 = r1(kLok), zwykly_r1 = r1(kZwykly);
  const std::string lok_r3 = r3(kLok, "lok.t3d", "kolo", "animkoloprefix:");
  const std::string lok_r2 = r2(kLok, "kab.t3d");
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
        Instalacja inst;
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
        const RunOutcome outcome = run(inst.state, fs, obs, jobs);
        EXPECT_EQ(obs.warnings, expected_warnings);
        EXPECT_TRUE(obs.errors.empty());
        EXPECT_EQ(outcome.status, RunStatus::kFindings);
        EXPECT_EQ(outcome.files, 2u);
        ASSERT_TRUE(inst.fs.has(kWynik));
        EXPECT_EQ(inst.fs.bytes(kWynik), wynik(c.lines));
        EXPECT_TRUE(obs.enabled);
        EXPECT_EQ(obs.label1, "");
        EXPECT_EQ(obs.label2, "");
      }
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
  Instalacja inst;
  inst.fs.cannot_list.insert(kDyn + "lok/");
  RecordingObserver obs;
  const RunOutcome outcome = run(inst.state, inst.fs, obs);
  EXPECT_EQ(obs.warnings, std::vector<std::string>{cannot_list(kDyn + "lok/")});
  EXPECT_EQ(outcome.status, RunStatus::kFindings);
  EXPECT_EQ(inst.fs.bytes(kWynik), wynik({r1(kZwykly)}));
}

TEST(UnlistableFolder, DynamicItselfGivesAnEmptyRun) {
  Instalacja inst;
  inst.fs.add_file(kWynik, "stara linia\r\n");
  inst.fs.cannot_list.insert(kDyn);
  RecordingObserver obs;
  const RunOutcome outcome = run(inst.state, inst.fs, obs);
  EXPECT_EQ(obs.warnings, std::vector<std::string>{cannot_list(kDyn)});
  EXPECT_EQ(outcome.status, RunStatus::kNoFindings);
  EXPECT_FALSE(inst.fs.has(kWynik));
  EXPECT_TRUE(inst.fs.opens.empty());
}

// ---------------------------------------------------------------------------
// The result file

TEST(ResultFile, CannotBeCreatedOrEmptied) {
  for (bool existed : {false, true}) {
    Instalacja inst;
    if (existed) inst.fs.add_file(kWynik, "stara linia\r\n");
    inst.fs.create_fails = true;
    RecordingObserver obs;
    const RunOutcome outcome = run(inst.state, inst.fs, obs);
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
  Instalacja inst;
  inst.fs.append_fails = true;
  RecordingObserver obs;
  const RunOutcome outcome = run(inst.state, inst.fs, obs);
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
  const RunOutcome outcome = run(state, fs, obs);
  EXPECT_EQ(outcome.status, RunStatus::kResultFileError);
  EXPECT_EQ(obs.errors,
            std::vector<std::string>{"Nie można zapisać pliku wyniku: /prog/wynik.txt"});
  EXPECT_EQ(fake.bytes(kWynik),
            wynik({r1(kDyn + "a/a.mmd"), r3(kDyn + "b/b.mmd", "b.t3d", "x", "animxprefix:")}));
  EXPECT_EQ(outcome.lines, 2u);
  EXPECT_EQ(fs.changed, (std::vector<std::string>{"create " + kWynik, "append " + kWynik,
                                                  "append " + kWynik, "append " + kWynik}));
  EXPECT_EQ(fake.opens.count(kDyn + "c/c.mmd"), 0u);
}

TEST(ResultFile, EmptyOneThatCannotBeDeleted) {
  Instalacja inst;
  inst.fs.remove(kZwykly);
  inst.fs.delete_fails = true;
  RecordingObserver obs;
  const RunOutcome outcome = run(inst.state, inst.fs, obs);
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
  const RunOutcome outcome = run(state, system_file_system(), obs);
  EXPECT_EQ(outcome.status, RunStatus::kNoFindings);
  EXPECT_TRUE(obs.errors.empty());
  struct stat st;
  ASSERT_EQ(::lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// kirsal-cli as a process, as a user meets these faults.

std::string cli_path() {
  if (const char* env = std::getenv("KIRSAL_CLI")) return env;
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string dir(self, static_cast<std::size_t>(n));
  dir = dir.substr(0, dir.rfind('/'));
  return dir.substr(0, dir.rfind('/')) + "/cli/kirsal-cli";
}

struct CliRun {
  int status = -1;
  std::string err;
};

/// Runs kirsal-cli with `args`; `file_limit` bytes is the largest file it may write.
CliRun run_cli(const std::vector<std::string>& args, const TempDir& t,
               rlim_t file_limit = RLIM_INFINITY) {
  const std::string cli = cli_path();
  const std::string err_path = t.path() + "stderr.txt";
  std::vector<std::string> argv_s{cli};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(err, 2);
    ::dup2(null, 1);
    if (file_limit != RLIM_INFINITY) {
      // Past the limit a write fails (EFBIG) instead of killing the process.
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit lim { file_limit, file_limit };
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ::setenv("LC_ALL", "pl_PL.UTF-8", 1);
    ::execv(cli.c_str(), argv.data());
    ::_exit(127);
  }
  CliRun r;
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.err = read_file(err_path);
  return r;
}

class ResultFileCli : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(cli_path().c_str(), X_OK) != 0)
      GTEST_SKIP() << "kirsal-cli not built: " << cli_path();
    for (const char* v : {"a", "b", "c"})
      t.write("dane/Dynamic/"s + v + "/" + v + ".mmd", "models: brak.t3d\r\nanimxprefix: x\r\n");
  }
  std::string line(const char* v) const {
    return cp(r1(t.path() + "dane/Dynamic/" + v + "/" + v + ".mmd")) + "\r\n";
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

// ---------------------------------------------------------------------------
// Links and deep folders

TEST(FolderTree, LinkLoopsAreListedOnce) {
  TempDir t;
  const std::string dyn = t.path() + "dane/Dynamic/";
  t.write("dane/Dynamic/a/a.mmd", "models: brak.t3d\r\nanimxprefix: x\r\n");
  t.mkdir("dane/Dynamic/a/b");
  ASSERT_EQ(::symlink(".", (dyn + "a/petla").c_str()), 0);          // to itself
  ASSERT_EQ(::symlink("../..", (dyn + "a/b/wstecz").c_str()), 0);   // to Dynamic
  ASSERT_EQ(::symlink("siebie", (dyn + "a/b/siebie").c_str()), 0);  // never resolves
  ASSERT_EQ(::symlink("krag.mmd", (dyn + "a/b/krag.mmd").c_str()), 0);
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  const RunOutcome outcome = run(state, system_file_system(), obs);
  EXPECT_EQ(outcome.files, 2u);
  EXPECT_EQ(obs.warnings, std::vector<std::string>{cannot_read(dyn + "a/b/krag.mmd")});
  EXPECT_EQ(read_file(state.plik_wyniku), wynik({r1(dyn + "a/a.mmd")}));
}

/// `levels` nested folders named `name` below `base`, walked by descriptor so
/// that they may go deeper than any path can name; `bytes` as p.mmd in the
/// folders at the levels given. Removed again the same way.
class DeepTree {
 public:
  DeepTree(std::string base, std::string name, int levels, std::vector<int> with_file,
           std::string bytes)
      : base_(std::move(base)), name_(std::move(name)), levels_(levels) {
    int fd = ::open(base_.c_str(), O_RDONLY | O_DIRECTORY);
    for (int k = 1; k <= levels_ && fd >= 0; ++k) {
      ::mkdirat(fd, name_.c_str(), 0755);
      const int next = ::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = next;
      if (fd >= 0 && std::find(with_file.begin(), with_file.end(), k) != with_file.end()) {
        const int f = ::openat(fd, "p.mmd", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (f >= 0 && ::write(f, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()))
          ++files_;
        if (f >= 0) ::close(f);
      }
    }
    ok_ = fd >= 0;
    if (fd >= 0) ::close(fd);
  }
  ~DeepTree() {
    int fd = ::open(base_.c_str(), O_RDONLY | O_DIRECTORY);
    int depth = 0;
    while (fd >= 0 && depth < levels_) {
      const int next = ::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY);
      if (next < 0) break;
      ::close(fd);
      fd = next;
      ++depth;
    }
    for (; fd >= 0 && depth > 0; --depth) {
      ::unlinkat(fd, "p.mmd", 0);
      const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = parent;
      if (fd >= 0) ::unlinkat(fd, name_.c_str(), AT_REMOVEDIR);
    }
    if (fd >= 0) ::close(fd);
  }
  bool ok() const { return ok_; }
  int files() const { return files_; }

 private:
  std::string base_, name_;
  int levels_;
  bool ok_ = false;
  int files_ = 0;
};

TEST(FolderTree, PathsLongerThanTheSystemAllows) {
  // 1000 levels of 100-character names: far past PATH_MAX. What fits is
  // analysed; the first folder whose path does not fit cannot be listed:
  // one warning, and nothing below it is seen.
  TempDir t;
  const std::string dyn = t.mkdir("dane/Dynamic");
  const std::string name(100, 'k');
  DeepTree tree(dyn, name, 1000, {3, 1000}, "models: brak.t3d\r\nanimxprefix: x\r\n");
  ASSERT_TRUE(tree.ok());
  ASSERT_EQ(tree.files(), 2);
  std::string folder = dyn;
  for (int k = 0; k < 3; ++k) folder += name + "/";
  const std::string shallow = folder + "p.mmd";
  while (folder.size() < PATH_MAX) folder += name + "/";

  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  const RunOutcome outcome = run(state, system_file_system(), obs);
  EXPECT_EQ(outcome.files, 1u);
  EXPECT_EQ(obs.warnings, std::vector<std::string>{cannot_list(folder)});
  EXPECT_EQ(read_file(state.plik_wyniku), wynik({r1(shallow)}));
}

TEST(FolderTree, ThousandLevelsDeep) {
  TempDir t;
  const std::string dyn = t.mkdir("dane/Dynamic");
  DeepTree tree(dyn, "d", 1000, {1000}, "models: brak.t3d\r\nanimxprefix: x\r\n");
  ASSERT_EQ(tree.files(), 1);
  std::string mmd = dyn;
  for (int i = 0; i < 1000; ++i) mmd += "d/";
  mmd += "p.mmd";
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  run(state, system_file_system(), obs);
  EXPECT_TRUE(obs.warnings.empty());
  EXPECT_EQ(read_file(state.plik_wyniku), wynik({r1(mmd)}));
}

// ---------------------------------------------------------------------------
// Huge and binary content

TEST(HostileContent, TextModelOfOneHugeLineWithoutTerminator) {
  // 200 MB, one line, sparse. The reader holds the whole line in memory
  // (and copies of it while the line is decoded and cleaned).
  TempDir t;
  const std::string mmd =
      t.write("dane/Dynamic/duzy/duzy.mmd",
              "models: kab.t3d\r\nanimdrzwiprefix: drzwi\r\nanimoknoprefix: okno\r\n");
  const std::string model = t.write("dane/Dynamic/duzy/kab.t3d", "name: drzwi ");
  ASSERT_EQ(::truncate(model.c_str(), 200l << 20), 0);
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  run(state, system_file_system(), obs);
  EXPECT_TRUE(obs.warnings.empty());
  EXPECT_EQ(read_file(state.plik_wyniku), wynik({r3(mmd, "kab.t3d", "okno", "animoknoprefix:")}));
}

TEST(HostileContent, NulAndInvalidBytesReachTheReportUnchanged) {
  // 0x81 and 0x98 are undefined in Windows-1250; 0x81 and 0xFF are no UTF-8.
  const std::string mmd = kDyn + "bin/bin.mmd";
  for (const char* name : {"WINDOWS-1250", "UTF-8"}) {
    SCOPED_TRACE(name);
    const Codec codec = *Codec::by_name(name);
    FakeFileSystem fs;
    fs.add_folder("/prog/");
    fs.add_file(mmd,
                "cab1model: kab.t3d\r\n"
                "ruch: dr\x81zwi mov 0\r\n"
                "ruch: ok\0no mov 0\r\n"
                "i-lamp\x98: l\xffmp\r\n"
                "\0\0\0\r\n"
                "models\0: inny.t3d\r\n"s);
    fs.add_file(kDyn + "bin/kab.t3d",
                "name: dr\x81zwi\r\n"
                "name: l\xffmp_on\r\n"
                "selfillum: false\r\n"
                "\0\0name: \0\r\n"s);
    RunState state;
    state.sciezka_dostepu = "/gry/sym/";
    state.plik_wyniku = kWynik;
    RecordingObserver obs;
    run(state, fs, obs, 1, codec);
    const std::string p = "Plik: " + mmd + " Plik t3d: kab.t3d ";
    EXPECT_EQ(fs.bytes(kWynik), p + "Brak submodelu: ok\0no z wpisu mmd: ruch:\r\n"s + p +
                                    "Submodel: l\xffmp_on ma SelfIllum na False\r\n" + p +
                                    "Brak submodelu: l\xffmp_off z wpisu mmd: i-lamp\x98:\r\n");
    EXPECT_TRUE(obs.warnings.empty());
  }
}

TEST(HostileContent, NulByteInANameNamesNoOtherFile) {
  // The path must not end at the NUL and so name lok.t3d (or read it as the
  // binary form "lok.t3d" + NUL cut to "lok.t3d").
  TempDir t;
  const std::string mmd =
      t.write("dane/Dynamic/lok/lok.mmd", "models: lok.t3d\0.bak\r\nanimkoloprefix: kolo\r\n"s);
  t.write("dane/Dynamic/lok/lok.t3d", "name: kolo\r\n");
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  run(state, system_file_system(), obs);
  EXPECT_EQ(read_file(state.plik_wyniku), cp(r1(mmd)) + "\r\n");

  // Nor in the configured data folder: "dane" + NUL + "x" is no folder.
  const std::string ini =
      t.write("kirsal.ini", "[sciezka_dostepu]\r\n" + t.path() + "dane\0x\r\n"s);
  RunState st;
  RecordingMessages messages;
  odczyt_ini(st, ini, system_file_system(), cp1250(), messages);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Brak podkatalogu DYNAMIC."});
  EXPECT_EQ(st.sciezka_dostepu, "");
}

TEST(HostileContent, PipesNamedLikeVehicleAndModelFilesDoNotHoldTheRun) {
  TempDir t;
  const std::string dyn = t.mkdir("dane/Dynamic");
  t.mkdir("dane/Dynamic/f");
  ASSERT_EQ(::mkfifo((dyn + "f/f.mmd").c_str(), 0644), 0);
  const std::string g = t.write("dane/Dynamic/g/g.mmd",
                                "cab1model: kab.t3d\r\ncab2model: kab2.t3d\r\nruch: d mov 0\r\n");
  t.write("dane/Dynamic/g/kab.t3d", "name: d\r\n");
  ASSERT_EQ(::mkfifo((dyn + "g/kab.e3d").c_str(), 0644), 0);   // passed over: the text form is read
  ASSERT_EQ(::mkfifo((dyn + "g/kab2.t3d").c_str(), 0644), 0);  // no model
  RunState state;
  state.sciezka_dostepu = t.path() + "dane/";
  state.plik_wyniku = t.path() + "wynik.txt";
  RecordingObserver obs;
  run(state, system_file_system(), obs);
  EXPECT_EQ(obs.warnings, std::vector<std::string>{cannot_read(dyn + "f/f.mmd")});
  EXPECT_EQ(read_file(state.plik_wyniku), wynik({r2(g, "kab2.t3d")}));

  const std::string ini = t.path() + "kirsal.ini";
  ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
  RunState st;
  RecordingMessages messages;
  odczyt_ini(st, ini, system_file_system(), cp1250(), messages);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Nie można odczytać pliku kirsal.ini."});
}

TEST(HostileContent, VehicleFileWithHundredThousandEntries) {
  // Even entries move parts, odd ones indicators. The cab holds the moving
  // part of every fourth entry and the "_on" lamp (lit) of every other odd one.
  const std::string mmd = kDyn + "duzo/duzo.mmd";
  std::string vehicle = "cab1model: kab.t3d\r\n", model;
  std::vector<std::string> moving, lamps;
  for (int i = 0; i < 100000; ++i) {
    const std::string n = std::to_string(i);
    if (i % 2 == 0) {
      vehicle += "ruch" + n + ": d" + n + " mov 0\r\n";
      if (i % 4 == 0)
        model += "name: d" + n + "\r\n";
      else
        moving.push_back(r3(mmd, "kab.t3d", "d" + n, "ruch" + n + ":"));
    } else {
      vehicle += "i-l" + n + ": l" + n + "\r\n";
      if (i % 4 == 1)
        model += "name: l" + n + "_on\r\nselfillum: true\r\n";
      else
        lamps.push_back(r3(mmd, "kab.t3d", "l" + n + "_on", "i-l" + n + ":"));
      lamps.push_back(r3(mmd, "kab.t3d", "l" + n + "_off", "i-l" + n + ":"));
    }
  }
  FakeFileSystem fs;
  fs.add_folder("/prog/");
  fs.add_file(mmd, vehicle);
  fs.add_file(kDyn + "duzo/kab.t3d", model);
  RunState state;
  state.sciezka_dostepu = "/gry/sym/";
  state.plik_wyniku = kWynik;
  RecordingObserver obs;
  const RunOutcome outcome = run(state, fs, obs);
  moving.insert(moving.end(), lamps.begin(), lamps.end());
  EXPECT_EQ(outcome.lines, moving.size());
  EXPECT_EQ(fs.bytes(kWynik), wynik(moving));
}

TEST(HostileContent, BinaryNamesAreaRunningToTheEndOfTheFile) {
  // The cab's text form holds all three names: it is never read once the
  // binary form is accepted.
  const std::string mmd = kDyn + "e/e.mmd";
  const std::string missing_a = r3(mmd, "kab.t3d", "a", "ruch:");
  const std::string missing_b = r3(mmd, "kab.t3d", "b", "ruch:");
  const std::string missing_c = r3(mmd, "kab.t3d", "c", "ruch:");
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"nam0\0\0\0\0a\0b"s, {missing_c}},                      // the last name cut by the end
      {"nam0\0\0\0\0a\0\0b\0\0"s, {missing_c}},                // two empty pieces, then the end
      {"nam0\0\0\0\0a\0\0\0b\0c"s, {}},                        // two empty pieces between names
      {"nam0\0\0\0\0a\0\0\0\0b\0c"s, {missing_b, missing_c}},  // the third empty piece ends it
      {"xxnam0\1\2"s, {missing_a, missing_b, missing_c}},      // the area starts past the end
  };
  for (const auto& [binary, lines] : cases) {
    SCOPED_TRACE(testing::PrintToString(binary));
    FakeFileSystem fs;
    fs.add_folder("/prog/");
    fs.add_file(mmd, "cab1model: kab.t3d\r\nruch: a mov 0\r\nruch: b mov 0\r\nruch: c mov 0\r\n");
    fs.add_file(kDyn + "e/kab.e3d", binary);
    fs.add_file(kDyn + "e/kab.t3d", "name: a\r\nname: b\r\nname: c\r\n");
    RunState state;
    state.sciezka_dostepu = "/gry/sym/";
    state.plik_wyniku = kWynik;
    RecordingObserver obs;
    run(state, fs, obs);
    EXPECT_EQ(fs.has(kWynik) ? fs.bytes(kWynik) : "", wynik(lines));
    EXPECT_EQ(fs.opens.count(kDyn + "e/kab.t3d"), 0u);
  }
}

// ---------------------------------------------------------------------------
// Model names that point elsewhere: read only what they name inside the
// installation's folders, never anything else, and write nothing but the
// result file.

TEST(ModelName, EmptyParentOrAbsolute) {
  TempDir t;
  const std::string kat = t.path() + "dane/Dynamic/v/";
  t.write("dane/Dynamic/wspolne/lok.t3d", "name: kolo\r\n");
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
    run(state, fs, obs);
    std::vector<std::string> opened{mmd};
    if (!c.opened.empty()) opened.push_back(c.opened);
    EXPECT_EQ(fs.opened, opened);
    if (c.opened.empty()) {
      EXPECT_EQ(read_file(state.plik_wyniku), wynik({r1(mmd)}));
      EXPECT_EQ(fs.changed, (std::vector<std::string>{"create " + state.plik_wyniku,
                                                      "append " + state.plik_wyniku}));
    } else {
      EXPECT_FALSE(std::filesystem::exists(state.plik_wyniku));
      EXPECT_EQ(fs.changed, (std::vector<std::string>{"create " + state.plik_wyniku,
                                                      "delete " + state.plik_wyniku}));
    }
    EXPECT_EQ(read_file(absolute), "name: kolo\r\n");
  }
}

}  // namespace
}  // namespace kirsal::test
