#include "run/thread_pool.h"

#include <thread>
#include <utility>

#include "platform/thread_spare.h"

namespace kirsal {

namespace {

bool spawn_std_thread(std::function<void()> serve) {
  try {
    std::thread(std::move(serve)).detach();
    return true;
  } catch (const std::exception&) {  // std::system_error, or no memory for it
    return false;
  }
}

}  // namespace

ThreadPool::ThreadPool(Spawn spawn) : spawn_(spawn ? std::move(spawn) : Spawn(spawn_std_thread)) {}

ThreadPool& ThreadPool::shared() {
  static ThreadPool* pool = new ThreadPool;  // never destroyed: threads may still wait on it
  return *pool;
}

ThreadPool::Batch::~Batch() {
  if (state_) {
    std::unique_lock lock(state_->mutex);
    state_->done.wait(lock, [&] { return state_->left == 0; });
  }
}

void ThreadPool::Batch::wait() {
  if (!state_) return;
  std::exception_ptr error;
  {
    std::unique_lock lock(state_->mutex);
    state_->done.wait(lock, [&] { return state_->left == 0; });
    error = std::exchange(state_->error, nullptr);
  }
  if (error) std::rethrow_exception(error);
}

ThreadPool::Batch ThreadPool::start(std::size_t count, std::function<void(std::size_t)> body) {
  auto state = std::make_shared<Batch::State>();
  state->left = count;
  auto shared_body = std::make_shared<const std::function<void(std::size_t)>>(std::move(body));
  // Made before any is queued: without memory for all of them, none runs.
  std::list<Task> batch;
  for (std::size_t i = 0; i < count; ++i) batch.push_back({shared_body, i, state});
  std::size_t new_threads = 0;
  {
    std::lock_guard lock(mutex_);
    tasks_.splice(tasks_.end(), batch);
    // Every task runs at once, as far as there can be threads for them.
    if (tasks_.size() > idle_) new_threads = tasks_.size() - idle_;
  }
  grow(new_threads);
  work_.notify_all();
  return Batch(std::move(state));
}

std::size_t ThreadPool::reserve(std::size_t count) {
  std::size_t missing = 0;
  {
    std::lock_guard lock(mutex_);
    if (threads_ < count) missing = count - threads_;
  }
  grow(missing);
  std::lock_guard lock(mutex_);
  return threads_;
}

void ThreadPool::grow(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    {
      // Counted first: the new thread may take a task before spawn returns.
      std::lock_guard lock(mutex_);
      ++idle_;
      ++threads_;
    }
    if (!spawn_([this] { serve(); })) {
      std::lock_guard lock(mutex_);
      --idle_;
      --threads_;
      return;
    }
  }
}

void ThreadPool::serve() {
  std::unique_lock lock(mutex_, std::defer_lock);
  // A thread that finds no memory to start with ends at once.
  if (!ThreadSpare::prepare_thread()) {
    lock.lock();
    --idle_;
    --threads_;
    return;
  }
  lock.lock();
  for (;;) {
    work_.wait(lock, [&] { return !tasks_.empty(); });
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    --idle_;
    lock.unlock();
    std::exception_ptr error;
    try {
      (*task.body)(task.index);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard done(task.batch->mutex);
      if (error && !task.batch->error) task.batch->error = error;
      if (--task.batch->left == 0) task.batch->done.notify_all();
    }
    task = {};
    lock.lock();
    ++idle_;
  }
}

}  // namespace kirsal
