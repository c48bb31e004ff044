#pragma once
// The file and folder operations the program takes from the operating system.
// One interface; fs_posix.cpp and fs_win32.cpp provide it. Paths are UTF-8.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kirsal {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

/// A file open for reading by position. Closed when destroyed.
class InputFile {
 public:
  virtual ~InputFile() = default;
  /// Length of the open file in bytes.
  virtual std::uint64_t size() const = 0;
  /// Reads up to `n` bytes at `offset` into `buf`; returns the number read
  /// (0 at or past the end), or -1 on a read error.
  virtual std::int64_t read_at(std::uint64_t offset, char* buf, std::size_t n) = 0;
  /// How the next reads go through the file: a hint for the system's reading
  /// ahead, which changes nothing that the reads return.
  enum class Reads { kInOrder, kScattered };
  virtual void expect(Reads) {}
};

/// The direct entries of one folder, in the order the platform delivers them.
struct FolderListing {
  std::vector<std::string> subfolders;  // names only; links to folders count as folders
  std::vector<std::string> files;       // names only
};

/// Held while a run writes its result file; released when destroyed.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

/// What an attempt to take a file's lock gave.
struct LockAttempt {
  std::unique_ptr<FileLock> lock;  // null when the file cannot be locked at all
  bool held_elsewhere = false;     // another process holds it
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// True only when a file (not a folder) is at `path`.
  virtual bool file_exists(const std::string& path) = 0;
  /// True only when a folder is at `path` (a trailing separator is allowed).
  virtual bool folder_exists(const std::string& path) = 0;
  /// True when a file or a folder is at `path`.
  virtual bool exists(const std::string& path) { return file_exists(path) || folder_exists(path); }
  /// Size in bytes of the file at `path`; nullopt when there is none.
  virtual std::optional<std::uint64_t> file_length(const std::string& path) = 0;
  /// Direct entries of a folder; nullopt when it cannot be listed.
  virtual std::optional<FolderListing> list_folder(const std::string& path) = 0;
  /// A stable identity of the folder (followed through links), so that a
  /// listing can tell a folder it has already visited; nullopt when unknown.
  virtual std::optional<std::string> folder_identity(const std::string& path) = 0;
  /// The same for a file: two paths to one file give one identity.
  virtual std::optional<std::string> file_identity(const std::string&) { return std::nullopt; }
  /// Takes the lock that keeps two runs from writing one result file at once,
  /// without waiting and without changing the file's contents (it is created
  /// when missing). Other processes' ordinary reads and writes are not held.
  virtual LockAttempt lock_file(const std::string&) { return {}; }
  /// Opens a file for reading; nullptr when it cannot be opened.
  virtual std::unique_ptr<InputFile> open_read(const std::string& path) = 0;
  /// Creates the file or empties it; afterwards it exists with length 0.
  virtual bool create_or_empty(const std::string& path) = 0;
  /// Opens the file for appending (created when missing), writes `bytes`
  /// with one write, closes it. False when any of that failed.
  virtual bool append(const std::string& path, std::string_view bytes) = 0;
  /// Removes the file.
  virtual bool delete_file(const std::string& path) = 0;
  /// Whether names in this file system are matched regardless of letter case
  /// (then no lookup by listing is needed).
  virtual bool ignores_case() const = 0;
};

/// The operating system's file system.
FileSystem& system_file_system();

/// The last path component: the text after the last separator.
std::string_view file_name_of(std::string_view path);

}  // namespace kirsal
