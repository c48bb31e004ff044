#include "platform/thread_spare.h"

#include <cstdlib>

namespace kirsal {

namespace {
thread_local ThreadSpare* kinds = nullptr;  // this thread's, the last made first
}  // namespace

// Deletes the thread's kinds when it ends.
struct ThreadSpareOwner {
  ~ThreadSpareOwner() {
    while (kinds) delete kinds;  // each takes itself off the list
  }
};

namespace {
thread_local ThreadSpareOwner owner;
}  // namespace

bool ThreadSpare::prepare_thread() {
  // Room tried first and given back, so that the library's own small
  // allocation finds it.
  void* room = std::malloc(64 * 1024);
  if (!room) return false;
  std::free(room);
  (void)&owner;
  return true;
}

ThreadSpare::ThreadSpare() : next_(kinds) { kinds = this; }

ThreadSpare::~ThreadSpare() {
  for (ThreadSpare** p = &kinds; *p; p = &(*p)->next_) {
    if (*p == this) {
      *p = next_;
      break;
    }
  }
}

void ThreadSpare::release_all() {
  for (ThreadSpare* k = kinds; k; k = k->next_) k->release();
}

}  // namespace kirsal
