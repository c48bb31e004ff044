// Process-level queries on POSIX systems.

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/process.h"

namespace kirsal {

// Linux keeps a link to the running program here; where it can't be read, the current directory
// stands in.
std::string program_folder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

std::vector<std::string> program_arguments(int argc, char** argv) { return {argv, argv + argc}; }

bool stderr_is_terminal() { return ::isatty(2) == 1; }

void ignore_closed_outputs() { std::signal(SIGPIPE, SIG_IGN); }

void write_stderr(const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

void write_stdout(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

namespace {

std::atomic<int> caught_signal{0};
// A signal handler may touch only lock-free atomics: a lock could be held by the very thread it
// interrupted.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> status_on_second{1};

// The first signal replaces 0 and is kept. After SIGINT then SIGTERM the swap fails, since the
// value is 2, and the process ends through _exit, which is allowed in a handler and runs no exit
// handlers or stream flushes.
void record_signal(int sig) {
  int none = 0;
  if (!caught_signal.compare_exchange_strong(none, sig)) ::_exit(status_on_second.load());
}

}  // namespace

void catch_interrupts(int second_status) {
  // Stored before the handlers go in, so that an early second signal finds the right status.
  status_on_second.store(second_status);
  for (const int sig : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    // The flags stay zero: without SA_RESTART a blocking call may return early with EINTR.
    struct sigaction sa {};
    sa.sa_handler = record_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    // Blocked by whoever started us, it would never reach the handler.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

int interrupt_signal() { return caught_signal.load(); }

void return_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);  // every arena's free pages, the worker threads' too
#endif
}

namespace {

// Owns the descriptor, whose closing releases the lock. With -1 nothing is held and close merely
// fails.
class FlockInstanceLock : public InstanceLock {
 public:
  explicit FlockInstanceLock(int fd) : fd_(fd) {}
  ~FlockInstanceLock() override { ::close(fd_); }

 private:
  int fd_;
};

std::string lock_folder() {
  // An empty variable counts as unset.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) return run;
  return "/tmp";
}

}  // namespace

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& name) {
  // One lock file per user; the kernel drops the lock when the process ends.
  const std::string path = lock_folder() + "/" + name + "-" + std::to_string(::getuid()) + ".lock";
  // An existing file is normal, since nothing deletes it: the lock decides, not the file.
  // O_CLOEXEC keeps a program started from here from inheriting the descriptor and holding the
  // lock on after this one ends.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return std::make_unique<FlockInstanceLock>(-1);  // cannot tell: let it run
  // LOCK_NB makes a second instance return at once instead of waiting for the first to finish.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FlockInstanceLock>(fd);
}

}  // namespace kirsal
