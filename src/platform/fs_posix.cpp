// File and folder operations on POSIX systems.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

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

// The lock goes with the open file: the kernel drops it when the process
// ends, however it ends.
class PosixOutput final : public OutputFile {
 public:
  explicit PosixOutput(std::string path) : path_(std::move(path)) {}
  ~PosixOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void adopt(int fd) { fd_ = fd; }
  bool write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t w = ::write(fd_, bytes.data(), bytes.size());
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
  }
  bool rename_to(const std::string& path) override {
    // On the disk before its name is: after a crash the new name holds it whole.
    return usable(path) && ::fsync(fd_) == 0 && ::rename(path_.c_str(), path.c_str()) == 0;
  }
  bool remove() override { return ::unlink(path_.c_str()) == 0; }

 private:
  std::string path_;
  int fd_ = -1;
};

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(usable(path) ? ::opendir(path.c_str()) : nullptr,
                                                  ::closedir);
    // No memory for the listing is no answer about the folder.
    if (!dir && errno == ENOMEM) throw std::bad_alloc();
    if (!dir) return std::nullopt;
    FolderListing listing;
    std::string base = path;
    if (!base.empty() && base.back() != '/') base += '/';
    errno = 0;
    while (dirent* e = ::readdir(dir.get())) {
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
    if (errno == ENOMEM) throw std::bad_alloc();
    if (errno != 0) return std::nullopt;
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
  std::optional<std::string> real_path(const std::string& path) override {
    if (!usable(path)) return std::nullopt;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string out(real);
    std::free(real);
    return out;
  }
  std::optional<std::uint64_t> link_count(const std::string& path) override {
    struct stat st;
    if (!usable(path) || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_nlink);
  }
  OutputAttempt create_locked(const std::string& path) override {
    OutputAttempt attempt;
    if (!usable(path)) return attempt;
    // Made first: once the file is open, nothing that may fail is allocated.
    auto out = std::make_unique<PosixOutput>(path);
    // A file renamed or removed by its writer between our open and our lock
    // is no longer the one at `path`: then open again.
    for (int tries = 0; tries < 16; ++tries) {
      // Non-blocking, so that a pipe in its place cannot hold the run.
      const int fd =
          ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
      if (fd < 0) return attempt;
      struct stat held, named;
      if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
          attempt.held_elsewhere = errno == EWOULDBLOCK;
        } else if (::stat(path.c_str(), &named) != 0 || !same_file(held, named)) {
          ::close(fd);
          continue;
        } else if (::ftruncate(fd, 0) == 0) {
          out->adopt(fd);
          attempt.file = std::move(out);
          return attempt;
        }
      }
      ::close(fd);
      return attempt;
    }
    return attempt;
  }
  std::unique_ptr<InputFile> open_read(const std::string& path) override {
    // Non-blocking, so that a pipe named like a vehicle or model file cannot
    // hold the run; only regular files are read.
    const int fd = usable(path) ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0 && errno == ENOMEM) throw std::bad_alloc();
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd, static_cast<std::uint64_t>(st.st_size));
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
