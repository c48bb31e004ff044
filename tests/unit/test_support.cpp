/*
 * Gives the tests files and folders in memory, real temporary folders, fixed code pages and
 * collation, expected message texts, and ways to run the analysis in the process or as the command
 * line program. FakeFileSystem keeps its contents and failure switches under one mutex: open_read
 * hands out a MemoryFile with its own copy of the bytes, while create_locked hands out an Output
 * that changes the fake's maps directly. Both refer back to the fake, so it must outlive them.
 * WatchingFs wraps another file system's outputs to log changes and to make writes fail after a
 * set number.
 */
#include "test_support.h"

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "run/result_file.h"

namespace kirsal::test {

using namespace std::string_literals;

namespace {

// Gives the parent with its ending slash, for files and folders alike: "/a/b.t3d" and "/a/b/" both
// give "/a/". "/" and a name without a slash give an empty string, which ends the walk in
// add_folder.
std::string parent_of(const std::string& path) {
  std::string p = path;
  if (!p.empty() && p.back() == '/') p.pop_back();
  const auto pos = p.find_last_of('/');
  return pos == std::string::npos ? std::string() : p.substr(0, pos + 1);
}

}  // namespace

MemoryFile::MemoryFile(std::string bytes, Reads reads,
                       std::function<void(std::uint64_t, std::size_t)> record)
    : bytes_(std::move(bytes)),
      fails_(reads == Reads::kFail),
      out_of_memory_(reads == Reads::kOutOfMemory),
      record_(std::move(record)) {
  // An empty file has no place to cut, and h % 0 below would be a division by zero.
  if (reads != Reads::kChopped || bytes_.empty()) return;
  // The cuts come from a hash of the bytes, so the same contents are chopped at the same places in
  // every run.
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : bytes_) h = (h ^ c) * 1099511628211ull;
  for (int k = 0; k < 3; ++k) {
    // From 1 to the file's length, never 0. A cut at the very end shortens nothing, and two equal
    // cuts act as one.
    cuts_.push_back(1 + h % bytes_.size());
    h = h * 6364136223846793005ull + 1442695040888963407ull;
    h ^= h >> 29;
  }
  // read_at takes the first cut past its offset, which is the nearest one only in sorted order.
  std::sort(cuts_.begin(), cuts_.end());
}

// longest_read must be at least 1: with 0 each read would return 0, which a reader takes for the
// end of the file.
MemoryFile::MemoryFile(std::string bytes, std::size_t longest_read)
    : bytes_(std::move(bytes)), longest_read_(longest_read) {}

// Returns the number of bytes copied, 0 at the end and -1 on failure. The read is recorded before
// anything can fail, so failed reads are in the record too.
std::int64_t MemoryFile::read_at(std::uint64_t offset, char* buf, std::size_t n) {
  if (record_) record_(offset, n);
  if (fails_) return -1;
  if (out_of_memory_) throw std::bad_alloc();
  // Checked before the end of the file, so a failure set at or past the length still shows as -1
  // and not as a normal end.
  if (offset >= fail_at_) return -1;
  if (offset >= bytes_.size()) return 0;
  std::size_t k = std::min<std::size_t>({n, longest_read_, bytes_.size() - offset});
  // A read that would reach fail_at_ stops just before it, and the next one fails. With fail_at_
  // 10, 16 bytes asked at 0 give 10, then a read at 10 gives -1.
  if (fail_at_ - offset < k) k = static_cast<std::size_t>(fail_at_ - offset);
  for (std::uint64_t cut : cuts_)
    if (cut > offset) {
      // With cuts at 5 and 9 in 12 bytes, reads of 12 return 5, 4 and 3 bytes. As the cut lies
      // past the offset, k never drops to 0 here.
      k = std::min<std::size_t>(k, cut - offset);
      break;
    }
  bytes_.copy(buf, k, offset);
  return static_cast<std::int64_t>(k);
}

// Folders are kept with an ending slash, so both spellings of a path find the same entry. An empty
// path becomes "/".
std::string FakeFileSystem::as_folder(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Adds the parents as well: "/a/b" puts in "/a/b/" and "/a/". The root itself is not stored.
void FakeFileSystem::add_folder(const std::string& path) {
  // add_file calls this while it holds the same lock, so mutex_ must be one that its own thread
  // can take again.
  std::lock_guard lock(mutex_);
  for (std::string f = as_folder(path); !f.empty() && f != "/"; f = parent_of(f))
    folders_.insert(f);
}

// Replaces the contents if the file is already there, and adds the folders above it.
void FakeFileSystem::add_file(const std::string& path, std::string bytes) {
  std::lock_guard lock(mutex_);
  files_[path] = std::move(bytes);
  const std::string parent = parent_of(path);
  if (!parent.empty()) add_folder(parent);
}

void FakeFileSystem::remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

bool FakeFileSystem::file_exists(const std::string& path) {
  std::lock_guard lock(mutex_);
  return files_.count(path) > 0;
}

bool FakeFileSystem::folder_exists(const std::string& path) {
  std::lock_guard lock(mutex_);
  return !path.empty() && folders_.count(as_folder(path)) > 0;
}

std::optional<std::uint64_t> FakeFileSystem::file_length(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second.size();
}

// Lists direct children only, as bare names without slashes. An unknown folder, or one in
// cannot_list with or without its ending slash, gives nullopt and not an empty listing.
std::optional<FolderListing> FakeFileSystem::list_folder(const std::string& path) {
  std::lock_guard lock(mutex_);
  const std::string folder = as_folder(path);
  if (!folders_.count(folder) || cannot_list.count(folder) || cannot_list.count(path))
    return std::nullopt;
  FolderListing listing;
  // Cuts off the parent and the ending slash: "/a/b/" in "/a/" leaves 5 - 3 - 1 = 1 character,
  // "b".
  for (const auto& f : folders_)
    if (f != folder && parent_of(f) == folder)
      listing.subfolders.push_back(f.substr(folder.size(), f.size() - folder.size() - 1));
  // Erased after the loop, because erasing the current entry would break the iteration. The
  // listing still names these files, as when a file disappears between listing and opening.
  std::vector<std::string> gone;
  for (const auto& [p, bytes] : files_) {
    if (parent_of(p) != folder) continue;
    listing.files.push_back(p.substr(folder.size()));
    if (vanish_on_list.count(p)) gone.push_back(p);
  }
  for (const auto& p : gone) files_.erase(p);
  return listing;
}

std::optional<std::string> FakeFileSystem::folder_identity(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (!folder_exists(path)) return std::nullopt;
  // The same text for a path with and without its ending slash, so both count as one folder.
  return as_folder(path);
}

std::unique_ptr<InputFile> FakeFileSystem::open_read(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  if (it == files_.end() || cannot_open.count(path)) return nullptr;
  // Counts only opens that succeed; a missing or refused file has returned by now.
  ++opens[path];
  // Runs at each later read, perhaps on another thread, so it takes the lock itself. It holds
  // `this`, which ties the file's life to the fake's.
  auto record = [this, path](std::uint64_t offset, std::size_t n) {
    std::lock_guard lock(mutex_);
    reads[path].emplace_back(offset, n);
  };
  // A path in both sets fails with -1, since read_fails is looked at first.
  const MemoryFile::Reads reads = read_fails.count(path)      ? MemoryFile::Reads::kFail
                                  : out_of_memory.count(path) ? MemoryFile::Reads::kOutOfMemory
                                                              : MemoryFile::Reads::kWhole;
  // The file gets a copy of the bytes, so later writes to the same path don't change what an open
  // file reads.
  auto file = std::make_unique<MemoryFile>(it->second, reads, record);
  if (const auto at = read_fails_at.find(path); at != read_fails_at.end())
    file->fail_at(at->second);
  return file;
}

// Writes into the fake's own map, under its lock; its name stays locked
// until it is destroyed or renamed. What may fail to allocate comes before
// any change, as with a real file system's calls.
class FakeFileSystem::Output final : public OutputFile {
 public:
  Output(FakeFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ~Output() override {
    std::lock_guard lock(fs_.mutex_);
    // After a rename the old name is already unlocked and another Output may hold it by now, so it
    // must not be released a second time.
    if (!renamed_) fs_.locked.erase(path_);
  }
  bool write(std::string_view bytes) override {
    std::lock_guard lock(fs_.mutex_);
    const auto it = fs_.files_.find(path_);
    // A file that was removed meanwhile fails the write; it is not created again.
    if (fs_.write_fails || it == fs_.files_.end()) return false;
    it->second.append(bytes);
    return true;
  }
  bool rename_to(const std::string& path) override {
    std::lock_guard lock(fs_.mutex_);
    if (fs_.rename_fails || renamed_ || !fs_.files_.count(path_)) return false;
    // Makes the target entry or finds the one to be replaced. This step may allocate, so it comes
    // before the contents move; the source is looked up after it.
    const auto to = fs_.files_.try_emplace(path).first;
    const auto from = fs_.files_.find(path_);
    to->second = std::move(from->second);
    fs_.files_.erase(from);
    fs_.locked.erase(path_);
    renamed_ = true;
    return true;
  }
  bool remove() override {
    std::lock_guard lock(fs_.mutex_);
    // True only when a file was really deleted, so a second call gives false. The name stays
    // locked until the Output is destroyed.
    return !renamed_ && !fs_.delete_fails && fs_.files_.erase(path_) > 0;
  }

 private:
  FakeFileSystem& fs_;
  std::string path_;
  bool renamed_ = false;
};

// A null attempt.file means failure. held_elsewhere is set first, so a name held by another Output
// is reported even when create_fails is on.
OutputAttempt FakeFileSystem::create_locked(const std::string& path) {
  std::lock_guard lock(mutex_);
  OutputAttempt attempt;
  attempt.held_elsewhere = locked.count(path) > 0;
  // A folder's name can't become a file: with the folder "/d/" there, creating "/d" fails.
  if (create_fails || attempt.held_elsewhere || folders_.count(as_folder(path))) return attempt;
  auto file = std::make_unique<Output>(*this, path);
  const auto [it, inserted] = locked.insert(path);
  try {
    // Creates the file empty, or empties the one that was there.
    files_[path].clear();
  } catch (...) {
    locked.erase(it);
    throw;
  }
  attempt.file = std::move(file);
  return attempt;
}

// False also when there was no such file.
bool FakeFileSystem::delete_file(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (delete_fails) return false;
  return files_.erase(path) > 0;
}

// Records every write and the rename, and fails writes once `writes_left` is spent.
class WatchingFs::Output final : public OutputFile {
 public:
  Output(WatchingFs& fs, std::unique_ptr<OutputFile> inner, std::string path)
      : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}
  bool write(std::string_view bytes) override {
    return fs_.locked([&] {
      // Logged before the outcome is known, so `changed` holds failed attempts too; the same goes
      // for rename and delete.
      fs_.changed.push_back("write " + path_);
      // Zero refuses the write, a positive number is used up by one, and a negative number sets no
      // limit. With 2, two writes go through and the third fails.
      if (fs_.writes_left == 0) return false;
      if (fs_.writes_left > 0) --fs_.writes_left;
      return inner_->write(bytes);
    });
  }
  bool rename_to(const std::string& path) override {
    return fs_.locked([&] {
      fs_.changed.push_back("rename " + path_ + " " + path);
      return inner_->rename_to(path);
    });
  }
  bool remove() override {
    return fs_.locked([&] {
      fs_.changed.push_back("delete " + path_);
      return inner_->remove();
    });
  }

 private:
  WatchingFs& fs_;
  std::unique_ptr<OutputFile> inner_;
  std::string path_;
};

OutputAttempt WatchingFs::create_locked(const std::string& p) {
  OutputAttempt attempt = locked([&] {
    changed.push_back("create " + p);
    return inner_.create_locked(p);
  });
  // Wrapped only when a file was made, so a failed attempt keeps its null file and its
  // held_elsewhere.
  if (attempt.file) attempt.file = std::make_unique<Output>(*this, std::move(attempt.file), p);
  return attempt;
}

TempDir::TempDir() {
  // One generator for all objects in the process; with the process id in the name, test programs
  // running side by side get different folders.
  static std::mt19937_64 rng{std::random_device{}()};
  path_ = std::filesystem::temp_directory_path() /
          ("kirsal-test-" + std::to_string(::getpid()) + "-" + std::to_string(rng()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The form with an error code doesn't throw for a folder that can't be deleted, which matters in
  // a destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
  const auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  // Binary, so line ends reach the disk as given, on Windows too. The stream closes on return, so
  // the caller finds the whole file.
  std::ofstream out(full, std::ios::binary);
  out << bytes;
  return full.string();
}

std::string TempDir::mkdir(const std::string& relative) const {
  const auto full = path_ / relative;
  std::filesystem::create_directories(full);
  return full.string() + "/";
}

// A missing file gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const Codec& cp1250() {
  static const Codec codec = *Codec::by_name("WINDOWS-1250");
  return codec;
}

// LC_ALL is set at the first call and stays set for the process. The collation is made just once,
// so a later change of LC_ALL doesn't replace it.
const Collation& polish_collation() {
  static const auto collation = [] {
#ifndef _WIN32
    setenv("LC_ALL", "pl_PL.UTF-8", 1);
#endif
    return Collation::for_user_locale();
  }();
  return *collation;
}

const Codec& utf8() {
  static const Codec codec = *Codec::by_name("UTF-8");
  return codec;
}

std::string cp(const std::string& utf8) { return cp1250().encode(utf8); }

std::string no_main_model(const std::string& mmd) {
  return "Plik: " + mmd + " Brak definicji głównego modelu lub brak pliku t3d z głównym modelem.";
}

std::string no_cab_model(const std::string& mmd, const std::string& model) {
  return "Plik: " + mmd +
         " Brak definicji modelu kabiny lub brak pliku t3d kabiny. Plik t3d z kabina " + model;
}

std::string no_submodel(const std::string& mmd, const std::string& model, const std::string& name,
                        const std::string& key) {
  return "Plik: " + mmd + " Plik t3d: " + model + " Brak submodelu: " + name +
         " z wpisu mmd: " + key;
}

std::string selfillum_false(const std::string& mmd, const std::string& model,
                            const std::string& name) {
  return "Plik: " + mmd + " Plik t3d: " + model + " Submodel: " + name + " ma SelfIllum na False";
}

std::string selfillum_true(const std::string& mmd, const std::string& model,
                           const std::string& name) {
  return "Plik: " + mmd + " Plik t3d: " + model + " Submodel: " + name + " ma SelfIllum na True";
}

// The last line gets its CR LF too; an empty list gives an empty string.
std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Each entry is a name with an optional state: "a=1" writes selfillum true, "a=" with anything
// else false, and "a" no selfillum line. A vertex line follows each submodel.
std::string t3d(const std::vector<std::string>& subs) {
  std::vector<std::string> lines;
  for (const auto& sub : subs) {
    const auto eq = sub.find('=');
    lines.push_back("name: " + sub.substr(0, eq));
    if (eq != std::string::npos)
      lines.push_back(sub[eq + 1] == '1' ? "selfillum: true" : "selfillum: false");
    lines.push_back("1.0 0.0 1.0");
  }
  return crlf(lines);
}

std::string result_bytes(const std::vector<std::string>& lines, const Codec& codec) {
  std::string out;
  for (const auto& l : lines) out += codec.encode(l) + "\r\n";
  return out;
}

// Lines go out in the order of mmds and, within one, of its findings. The first line that can't be
// added ends it with false, without a commit.
bool write_findings(Srodowisko& env, const std::string& kat, const std::vector<std::string>& mmds,
                    const OpcjeAnalizy& opcje, const std::string& path) {
  ResultFile result(env.fs, env.codec, path);
  for (const auto& mmd : mmds)
    for (const Uwaga& u : uwagi_mmd(kat, mmd, opcje, env))
      if (!result.dopisz_wynik(wiersz_wyniku(u, env.codec))) return false;
  return result.commit() == ResultFault::kNone;
}

std::string cannot_read(const std::string& path) { return "Nie można odczytać pliku: " + path; }
std::string out_of_memory(const std::string& path) {
  return "Za mało pamięci, by odczytać plik: " + path;
}
std::string cannot_list(const std::string& path) { return "Nie można odczytać folderu: " + path; }

TwoVehicles::TwoVehicles() {
  state.sciezka_dostepu = "/gry/sym/";
  state.plik_wyniku = kWynik;
  fs.add_folder("/prog/");
  // drzwi, which ruch1 names, is in kab.t3d but not in lok.t3d, the file that both models and
  // cab2model name.
  fs.add_file(kLok, cp("models: lok.t3d\r\ncab1model: kab.t3d\r\ncab2model: lok.t3d\r\n"
                       "animkoloprefix: kolo\r\nruch1: drzwi mov 0 1\r\n"));
  // The s suffix keeps the zero bytes; as a plain C string the contents would end after "nam0".
  fs.add_file(kDyn + "lok/lok.e3d", "E3D0nam0\0\0\0\0kolo_1\0\0\0"s);
  fs.add_file(kDyn + "lok/lok.t3d", "name: rama\r\n");
  fs.add_file(kDyn + "lok/kab.t3d", "name: drzwi\r\n");
  // This constructor adds no brak.t3d, so the second vehicle's model is missing.
  fs.add_file(kZwykly, "models: brak.t3d\r\nanimxprefix: x\r\n");
}

RunOutcome run_analysis(RunState& state, FileSystem& fs, RecordingObserver& obs, unsigned jobs,
                        const Codec& codec) {
  RunOptions options;
  options.jobs = jobs;
  return wykonaj_analize(state, fs, codec, polish_collation(), obs, options);
}

#ifndef _WIN32
// KIRSAL_CLI wins when set. Otherwise the path comes from the test program's own: "/b/unit/tests"
// loses its last two parts and gives "/b/cli/kirsal-cli". Empty if that link can't be read.
std::string cli_path() {
  if (const char* env = std::getenv("KIRSAL_CLI")) return env;
  char self[PATH_MAX];
  // readlink writes no ending zero, so the string below is built from the length n.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string dir(self, static_cast<std::size_t>(n));
  dir = dir.substr(0, dir.rfind('/'));
  return dir.substr(0, dir.rfind('/')) + "/cli/kirsal-cli";
}

CliRun run_cli(const std::vector<std::string>& args, const TempDir& t, rlim_t file_limit) {
  const std::string cli = cli_path();
  const std::string err_path = t.path() + "stderr.txt";
  std::vector<std::string> argv_s{cli};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argv_s, which must not change from here until execv.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // O_TRUNC drops the text of an earlier run in the same folder, so r.err holds this run's
    // messages only.
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(err, 2);
    ::dup2(null, 1);
    if (file_limit != RLIM_INFINITY) {
      // Past the limit a write fails (EFBIG) instead of killing the process.
      ::signal(SIGXFSZ, SIG_IGN);
      // Set after the fork, so the test program keeps its own limit. The limit and the ignored
      // signal both carry over execv, and stderr.txt falls under the limit as well.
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
  // A run ended by a signal gives 128 plus its number, as shells do: signal 9 gives 137. When
  // execv can't start the program, the child exits with 127.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.err = read_file(err_path);
  return r;
}
#endif

}  // namespace kirsal::test
