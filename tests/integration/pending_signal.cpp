// Starts a program with a signal already pending, blocked: it reaches the
// program as soon as the program unblocks it, so a test knows the interrupt
// comes before the run's first vehicle file. Two signals ("2,15") reach it
// one after the other: a second interrupt.
//   pending_signal SIGNAL_NUMBER[,SIGNAL_NUMBER] PROGRAM [ARGS...]

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pending_signal SIGNAL PROGRAM [ARGS...]\n");
    return 2;
  }
  for (const char* p = argv[1]; *p != '\0';) {
    char* end = nullptr;
    const int sig = static_cast<int>(std::strtol(p, &end, 10));
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    raise(sig);
    p = *end == ',' ? end + 1 : end;
  }
  execv(argv[2], argv + 2);
  std::perror("execv");
  return 2;
}
