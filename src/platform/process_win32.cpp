// Process-level services on Windows: arguments, console output, program folder, single instance.

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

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

std::atomic<int> caught_signal{0};
std::atomic<int> status_on_second{1};

BOOL WINAPI record_interrupt(DWORD event) {
  const int sig = event == CTRL_C_EVENT ? 2 : event == CTRL_BREAK_EVENT ? 15 : 0;
  if (sig == 0) return FALSE;
  int none = 0;
  if (!caught_signal.compare_exchange_strong(none, sig))
    ExitProcess(static_cast<UINT>(status_on_second.load()));
  return TRUE;
}

}  // namespace

void catch_interrupts(int second_status) {
  status_on_second.store(second_status);
  SetConsoleCtrlHandler(record_interrupt, TRUE);
}

int interrupt_signal() { return caught_signal.load(); }

void return_free_memory() { HeapCompact(GetProcessHeap(), 0); }

std::vector<std::string> program_arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(win32::narrow(wide[i]));
  LocalFree(wide);
  return args;
}

namespace {

// A console shows UTF-16 whatever its code page; escape sequences need the
// terminal mode switched on.
bool write_console(DWORD which, const std::string& utf8) {
  HANDLE h = GetStdHandle(which);
  DWORD mode = 0;
  if (h == nullptr || h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0)
    SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  const std::wstring text = win32::widen(utf8);
  DWORD written = 0;
  return WriteConsoleW(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
}

bool valid_utf8(const std::string& s) {
  return s.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(),
                                          static_cast<int>(s.size()), nullptr, 0) > 0;
}

// Redirected output takes the bytes as they are: no LF to CR LF translation.
void write_bytes(std::FILE* stream, const std::string& bytes) {
  _setmode(_fileno(stream), _O_BINARY);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

}  // namespace

bool stderr_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// Windows has no signal for a closed pipe: the write only fails.
void ignore_closed_outputs() {}

void write_stderr(const std::string& utf8) {
  if (!write_console(STD_ERROR_HANDLE, utf8)) write_bytes(stderr, utf8);
}

void write_stdout(const std::string& text) {
  // On a console, text is shown as text; anything else gets the bytes.
  if (!valid_utf8(text) || !write_console(STD_OUTPUT_HANDLE, text)) write_bytes(stdout, text);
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
