// File and folder operations on POSIX systems.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_system.h"

namespace kirsal {

namespace {

// A NUL byte would end the path early and name another file.
bool usable(const std::string& path) { return path.find('\0') == std::string::npos; }

// Hot for a run on files that are not in the page cache (bench/run.sh, the
// cold column; bench/notes-2026.md). The kernel reads ahead of a file read from its
// start in a window that grows from the first read's size: begun with one page,
// it grows by fours from 16 KB and the disk keeps ahead of the reader; begun
// with a read of 128 KB, the first windows are 512 KB and megabytes at once,
// which made a cold run 1.4 times as long on the benchmark's disk. A file of up
// to 64 KB is read whole by its first read: cut, it costs a second request.
constexpr std::uint64_t kLongFile = 64 * 1024;
constexpr std::size_t kFirstPage = 4096;

class PosixFile : public InputFile {
 public:
  PosixFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~PosixFile() override { ::close(fd_); }
  std::uint64_t size() const override { return size_; }
  std::int64_t read_at(std::uint64_t offset, char* buf, std::size_t n) override {
    std::size_t done = 0;
    while (done < n) {
      std::size_t want = n - done;
      if (offset + done == 0 && size_ > kLongFile) want = std::min(want, kFirstPage);
      const ssize_t r = ::pread(fd_, buf + done, want, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    return static_cast<std::int64_t>(done);
  }
  // Hot for a cold run too (bench/run.sh, bench/notes-2026.md). Scattered reads of
  // a few bytes are read alone: the kernel would read 16 KB ahead of each, which
  // the next one does not use. The binary models' chunk heads of the benchmark
  // installation cost 19 MB of reading so, and 42 MB with the pages read ahead.
  void expect(Reads reads) override {
    (void)::posix_fadvise(fd_, 0, 0,
                          reads == Reads::kScattered ? POSIX_FADV_RANDOM : POSIX_FADV_NORMAL);
  }

 private:
  int fd_;
  std::uint64_t size_;
};

// The kernel drops the lock when the process ends, however it ends.
class FlockLock : public FileLock {
 public:
  explicit FlockLock(int fd) : fd_(fd) {}
  ~FlockLock() override { ::close(fd_); }

 private:
  int fd_;
};

class PosixFileSystem : public FileSystem {
 public:
  bool file_exists(const std::string& path) override {
    struct stat st;
    return usable(path) && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }
  bool folder_exists(const std::string& path) override {
    struct stat st;
    return !path.empty() && usable(path) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  bool exists(const std::string& path) override {
    struct stat st;
    return usable(path) && ::stat(path.c_str(), &st) == 0;  // one call where the two take two
  }
  std::optional<std::uint64_t> file_length(const std::string& path) override {
    // Only a regular file has a length: a device or pipe given as the result
    // file must never look empty and be deleted.
    struct stat st;
    if (!usable(path) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
  }
  std::optional<FolderListing> list_folder(const std::string& path) override {
    DIR* dir = usable(path) ? ::opendir(path.c_str()) : nullptr;
    if (!dir) return std::nullopt;
    FolderListing listing;
    std::string base = path;
    if (!base.empty() && base.back() != '/') base += '/';
    errno = 0;
    while (dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      bool is_dir = false;
      if (e->d_type == DT_DIR) {
        is_dir = true;
      } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
        struct stat st;
        is_dir = ::stat((base + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      }
      (is_dir ? listing.subfolders : listing.files).push_back(name);
      errno = 0;
    }
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed) return std::nullopt;
    return listing;
  }
  std::optional<std::string> folder_identity(const std::string& path) override {
    struct stat st;
    if (!usable(path) || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return std::nullopt;
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  std::optional<std::string> file_identity(const std::string& path) override {
    struct stat st;
    if (!usable(path) || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  LockAttempt lock_file(const std::string& path) override {
    LockAttempt attempt;
    const int fd =
        usable(path) ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666) : -1;
    if (fd < 0) return attempt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return attempt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      attempt.held_elsewhere = errno == EWOULDBLOCK;
      ::close(fd);
      return attempt;
    }
    attempt.lock = std::make_unique<FlockLock>(fd);
    return attempt;
  }
  std::unique_ptr<InputFile> open_read(const std::string& path) override {
    // Non-blocking, so that a pipe named like a vehicle or model file cannot
    // hold the run; only regular files are read.
    const int fd = usable(path) ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd, static_cast<std::uint64_t>(st.st_size));
  }
  bool create_or_empty(const std::string& path) override {
    const int fd =
        usable(path)
            ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666)
            : -1;
    if (fd < 0) return false;
    return ::close(fd) == 0;
  }
  bool append(const std::string& path, std::string_view bytes) override {
    const int fd =
        usable(path)
            ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666)
            : -1;
    if (fd < 0) return false;
    struct stat st;
    const off_t before = (::fstat(fd, &st) == 0) ? st.st_size : -1;
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
      const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      done += static_cast<std::size_t>(w);
    }
    // A line is there whole or not at all.
    if (!ok && before >= 0) (void)::ftruncate(fd, before);
    if (::close(fd) != 0) ok = false;
    return ok;
  }
  bool delete_file(const std::string& path) override {
    return usable(path) && ::unlink(path.c_str()) == 0;
  }
  bool ignores_case() const override { return false; }
};

}  // namespace

FileSystem& system_file_system() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace kirsal
