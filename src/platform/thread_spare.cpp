#include "platform/thread_spare.h"

namespace kirsal {

namespace {
thread_local ThreadSpare* kinds = nullptr;  // this thread's, the last made first
}  // namespace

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
