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

/// A file being written, open and locked against every other writer of the
/// same file until it is destroyed. Destroyed without rename_to() or
/// remove(), it stays where it is.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  /// Writes `bytes` at the end. False when not all of them could be written.
  virtual bool write(std::string_view bytes) = 0;
  /// Makes what was written durable, then gives the file the name `path` in
  /// place of the file there, at once: a reader of `path` finds either the
  /// old file or this one, whole. False when that could not be done.
  virtual bool rename_to(const std::string& path) = 0;
  /// Removes the file while it is still held, so that no other writer takes
  /// it meanwhile. Allocates nothing, so it may run on the way out of a
  /// failure for lack of memory.
  virtual bool remove() = 0;
};

/// What an attempt to create a locked output file gave.
struct OutputAttempt {
  std::unique_ptr<OutputFile> file;  // null when it could not be created
  bool held_elsewhere = false;       // another writer, in this process or another, holds it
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
  /// The file's path with every link resolved: absolute, without "." or
  /// "..". nullopt when there is no file or the system cannot tell.
  virtual std::optional<std::string> real_path(const std::string&) { return std::nullopt; }
  /// How many names (hard links) the file at `path` has; nullopt when unknown.
  virtual std::optional<std::uint64_t> link_count(const std::string&) { return std::nullopt; }
  /// Opens a file for reading; nullptr when it cannot be opened.
  virtual std::unique_ptr<InputFile> open_read(const std::string& path) = 0;
  /// Creates the file `path` empty (or empties the one there) and opens it
  /// for writing, locked against every other attempt on the same file until
  /// it is destroyed; the system drops the lock however the process ends.
  /// Only a regular file is taken, never a link, folder, pipe or device.
  virtual OutputAttempt create_locked(const std::string& path) = 0;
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
