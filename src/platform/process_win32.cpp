// Program folder and single instance on Windows.

#include <windows.h>

#include <string>

#include "platform/process.h"
#include "platform/utf16_win32.h"

namespace kirsal {

std::string program_folder() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    // Truncated: the path is longer than the buffer.
    buf.resize(buf.size() * 2);
  }
  const std::size_t slash = buf.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {};
  return win32::narrow(std::wstring_view(buf).substr(0, slash));
}

namespace {

class MutexLock final : public InstanceLock {
 public:
  explicit MutexLock(HANDLE mutex) : mutex_(mutex) {}
  ~MutexLock() override {
    if (mutex_ != nullptr) CloseHandle(mutex_);
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  HANDLE mutex_;
};

}  // namespace

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& name) {
  // A backslash would name a kernel object namespace; the session's own
  // namespace is the one a second launch by the same user sees.
  std::wstring object = L"Local\\" + win32::widen(name);
  for (std::size_t i = 6; i < object.size(); ++i)
    if (object[i] == L'\\') object[i] = L'_';
  HANDLE mutex = CreateMutexW(nullptr, FALSE, object.c_str());
  const DWORD error = GetLastError();
  if (mutex != nullptr && error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return nullptr;
  }
  // Access denied: the object exists and belongs to another running instance.
  if (mutex == nullptr && error == ERROR_ACCESS_DENIED) return nullptr;
  // Any other failure must not keep the program from starting.
  return std::make_unique<MutexLock>(mutex);
}

}  // namespace kirsal
