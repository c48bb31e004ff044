#include "test_support.h"

#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace kirsal::test {

namespace {

class MemoryFile : public InputFile {
 public:
  MemoryFile(std::string bytes, bool fails, std::function<void(std::uint64_t, std::size_t)> record)
      : bytes_(std::move(bytes)), fails_(fails), record_(std::move(record)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::int64_t read_at(std::uint64_t offset, char* buf, std::size_t n) override {
    record_(offset, n);
    if (fails_) return -1;
    if (offset >= bytes_.size()) return 0;
    const std::size_t k = std::min<std::size_t>(n, bytes_.size() - offset);
    bytes_.copy(buf, k, offset);
    return static_cast<std::int64_t>(k);
  }

 private:
  std::string bytes_;
  bool fails_;
  std::function<void(std::uint64_t, std::size_t)> record_;
};

std::string parent_of(const std::string& path) {
  std::string p = path;
  if (!p.empty() && p.back() == '/') p.pop_back();
  const auto pos = p.find_last_of('/');
  return pos == std::string::npos ? std::string() : p.substr(0, pos + 1);
}

}  // namespace

std::string FakeFileSystem::as_folder(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

void FakeFileSystem::add_folder(const std::string& path) {
  std::lock_guard lock(mutex_);
  for (std::string f = as_folder(path); !f.empty() && f != "/"; f = parent_of(f))
    folders_.insert(f);
}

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

std::optional<FolderListing> FakeFileSystem::list_folder(const std::string& path) {
  std::lock_guard lock(mutex_);
  const std::string folder = as_folder(path);
  if (!folders_.count(folder) || cannot_list.count(folder) || cannot_list.count(path))
    return std::nullopt;
  FolderListing listing;
  for (const auto& f : folders_)
    if (f != folder && parent_of(f) == folder)
      listing.subfolders.push_back(f.substr(folder.size(), f.size() - folder.size() - 1));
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
  return as_folder(path);
}

std::unique_ptr<InputFile> FakeFileSystem::open_read(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  if (it == files_.end() || cannot_open.count(path)) return nullptr;
  ++opens[path];
  auto record = [this, path](std::uint64_t offset, std::size_t n) {
    std::lock_guard lock(mutex_);
    reads[path].emplace_back(offset, n);
  };
  return std::make_unique<MemoryFile>(it->second, read_fails.count(path) > 0, record);
}

bool FakeFileSystem::create_or_empty(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (create_fails) return false;
  add_file(path, "");
  return true;
}

bool FakeFileSystem::append(const std::string& path, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (append_fails) return false;
  files_[path].append(bytes);
  return true;
}

bool FakeFileSystem::delete_file(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (delete_fails) return false;
  return files_.erase(path) > 0;
}

TempDir::TempDir() {
  static std::mt19937_64 rng{std::random_device{}()};
  path_ = std::filesystem::temp_directory_path() /
          ("kirsal-test-" + std::to_string(::getpid()) + "-" + std::to_string(rng()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
  const auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out << bytes;
  return full.string();
}

std::string TempDir::mkdir(const std::string& relative) const {
  const auto full = path_ / relative;
  std::filesystem::create_directories(full);
  return full.string() + "/";
}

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

const Collation& polish_collation() {
  static const auto collation = [] {
    setenv("LC_ALL", "pl_PL.UTF-8", 1);
    return Collation::for_user_locale();
  }();
  return *collation;
}

std::string cp(const std::string& utf8) { return cp1250().encode(utf8); }

}  // namespace kirsal::test
