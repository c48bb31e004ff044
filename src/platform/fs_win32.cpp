// File and folder operations on Windows, through the wide-character Win32 calls.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "platform/utf16_win32.h"

namespace kirsal {

namespace {

// Below this length every Win32 call takes a path as it is written.
constexpr std::size_t kShortPath = MAX_PATH - 12;

/// The path for the wide-character calls. A long path is made absolute and
/// given the "\\?\" prefix, which lifts the MAX_PATH limit; a short one is
/// passed as written, so "." and doubled separators mean what they always do.
std::wstring win32_path(std::string_view utf8) {
  // A NUL would end the path early and name another file: such a path names
  // nothing (every call on an empty path fails).
  if (utf8.find('\0') != std::string_view::npos) return std::wstring();
  std::wstring path = win32::widen(utf8);
  if (path.size() < kShortPath || path.starts_with(LR"(\\?\)")) return path;
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return path;
  full.resize(written);
  if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
  return LR"(\\?\)" + full;
}

bool attributes_of(std::string_view path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return GetFileAttributesExW(win32_path(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

// A file or folder opened to read its attributes. Backup semantics open a
// folder itself; links are followed to their target.
HANDLE open_attributes(std::string_view path) {
  return CreateFileW(win32_path(path).c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  void reset(HANDLE h) {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_;
};

// The lock is the handle's sharing: while it is open no one else may write
// the file. Closing it releases the lock; so does the end of the process.
class Win32Output final : public OutputFile {
 public:
  explicit Win32Output(std::string path) : path_(std::move(path)) {}
  void adopt(HANDLE h) { handle_.reset(h); }
  bool write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (!WriteFile(handle_.get(), bytes.data(), chunk, &written, nullptr) || written == 0)
        return false;
      bytes.remove_prefix(written);
    }
    return true;
  }
  bool rename_to(const std::string& path) override {
    // The handle lets others delete and rename the file: this one among them.
    return FlushFileBuffers(handle_.get()) &&
           MoveFileExW(win32_path(path_).c_str(), win32_path(path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  bool remove() override {
    FILE_DISPOSITION_INFO gone{TRUE};
    return SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &gone, sizeof gone) != 0;
  }

 private:
  std::string path_;
  Handle handle_{INVALID_HANDLE_VALUE};
};

class Win32InputFile final : public InputFile {
 public:
  Win32InputFile(HANDLE h, std::uint64_t size) : handle_(h), size_(size) {}

  std::uint64_t size() const override { return size_; }

  std::int64_t read_at(std::uint64_t offset, char* buf, std::size_t n) override {
    std::size_t done = 0;
    while (done < n) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
      const std::uint64_t at = offset + done;
      // The offset travels with each read, so no file pointer is shared.
      OVERLAPPED where{};
      where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
      where.OffsetHigh = static_cast<DWORD>(at >> 32);
      DWORD got = 0;
      if (!ReadFile(handle_.get(), buf + done, chunk, &got, &where)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return -1;
      }
      if (got == 0) break;
      done += got;
    }
    return static_cast<std::int64_t>(done);
  }

 private:
  Handle handle_;
  std::uint64_t size_;
};

bool is_dot_or_dotdot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

class Win32FileSystem final : public FileSystem {
 public:
  bool file_exists(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return attributes_of(path, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool folder_exists(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return attributes_of(path, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  std::optional<std::uint64_t> file_length(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!attributes_of(path, data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return std::nullopt;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  std::optional<FolderListing> list_folder(const std::string& path) override {
    std::string pattern = path;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(win32_path(pattern).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    FolderListing listing;
    if (search == INVALID_HANDLE_VALUE) {
      // A folder with no entries at all (the root of an empty drive).
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return listing;
      return std::nullopt;
    }
    do {
      if (is_dot_or_dotdot(found.cFileName)) continue;
      // A junction or a link to a folder carries the folder attribute too.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        listing.subfolders.push_back(win32::narrow(found.cFileName));
      else
        listing.files.push_back(win32::narrow(found.cFileName));
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) return std::nullopt;
    return listing;
  }

  std::optional<std::string> folder_identity(const std::string& path) override {
    return identity(path);
  }
  std::optional<std::string> file_identity(const std::string& path) override {
    return identity(path);
  }

  std::optional<std::string> real_path(const std::string& path) override {
    Handle h(open_attributes(path));
    if (!h.valid()) return std::nullopt;
    std::wstring real(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetFinalPathNameByHandleW(h.get(), real.data(),
                                                static_cast<DWORD>(real.size()), VOLUME_NAME_DOS);
      if (n == 0) return std::nullopt;
      if (n < real.size()) {
        real.resize(n);
        break;
      }
      real.resize(n);
    }
    // The final path comes in the long form: "\\?\C:\..." or "\\?\UNC\server\...".
    if (real.starts_with(LR"(\\?\UNC\)"))
      real = LR"(\\)" + real.substr(8);
    else if (real.starts_with(LR"(\\?\)"))
      real = real.substr(4);
    return win32::narrow(real);
  }

  std::optional<std::uint64_t> link_count(const std::string& path) override {
    Handle h(open_attributes(path));
    BY_HANDLE_FILE_INFORMATION info;
    if (!h.valid() || !GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    return info.nNumberOfLinks;
  }

  OutputAttempt create_locked(const std::string& path) override {
    OutputAttempt attempt;
    // Made first: once the file is open, nothing that may fail is allocated.
    auto out = std::make_unique<Win32Output>(path);
    const std::wstring name = win32_path(path);
    // Shared for reading and deleting, not for writing: a second writer's
    // open fails, which is the lock.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      attempt.held_elsewhere = GetLastError() == ERROR_SHARING_VIOLATION;
      return attempt;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    // A device, a link or a junction in its place is not taken.
    if (GetFileType(h) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        !SetEndOfFile(h)) {
      CloseHandle(h);
      return attempt;
    }
    out->adopt(h);
    attempt.file = std::move(out);
    return attempt;
  }

 private:
  static std::optional<std::string> identity(const std::string& path) {
    Handle h(open_attributes(path));
    if (!h.valid()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    char id[40];
    std::snprintf(id, sizeof id, "%08lx:%08lx%08lx",
                  static_cast<unsigned long>(info.dwVolumeSerialNumber),
                  static_cast<unsigned long>(info.nFileIndexHigh),
                  static_cast<unsigned long>(info.nFileIndexLow));
    return std::string(id);
  }

 public:
  std::unique_ptr<InputFile> open_read(const std::string& path) override {
    HANDLE h = CreateFileW(win32_path(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    // Only files on a disk are read: a device name such as CON would wait for input.
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
      CloseHandle(h);
      return nullptr;
    }
    return std::make_unique<Win32InputFile>(h, static_cast<std::uint64_t>(size.QuadPart));
  }

  bool delete_file(const std::string& path) override {
    return DeleteFileW(win32_path(path).c_str()) != 0;
  }

  bool ignores_case() const override { return true; }
};

}  // namespace

FileSystem& system_file_system() {
  static Win32FileSystem fs;
  return fs;
}

}  // namespace kirsal
