#pragma once
// Threads kept for the life of the program. A run starts work on many
// threads several times (listing, sorting, analysing); ending a thread makes
// the system drop its stack from every processor's address cache, which on
// a machine with many cores cost more than the work of a small thread
// (bench/notes-2026.md).

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace kirsal {

class ThreadPool {
 public:
  /// Starts `serve` on a new thread of its own; false when the system makes
  /// no more threads (a process limit, no memory for a stack).
  using Spawn = std::function<bool(std::function<void()> serve)>;

  /// A pool whose threads `spawn` makes (by default std::thread). A pool
  /// is never destroyed: its threads wait on it for good.
  explicit ThreadPool(Spawn spawn = {});

  /// The program's pool. It never ends: its idle threads simply wait.
  static ThreadPool& shared();

  /// Makes threads until the pool holds `count`, as far as the system lets
  /// it; returns how many it holds. A run asks before it changes anything,
  /// and goes on with what it got.
  std::size_t reserve(std::size_t count);

  /// Work started on the pool; waits for it when it goes out of scope.
  class Batch {
   public:
    Batch(Batch&&) = default;
    ~Batch();
    /// Returns when every task has returned; rethrows the first exception.
    void wait();

   private:
    friend class ThreadPool;
    struct State {
      std::mutex mutex;
      std::condition_variable done;
      std::size_t left = 0;
      std::exception_ptr error;
    };
    explicit Batch(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  /// Starts body(0) ... body(count - 1), each on a thread of its own, all at
  /// once (the pool grows when it has fewer idle threads). When the system
  /// makes no more threads, the tasks left over run as the pool's threads
  /// come free: bodies must not wait for a task of their own batch that has
  /// not started, and the pool must hold a thread (see reserve()).
  [[nodiscard]] Batch start(std::size_t count, std::function<void(std::size_t)> body);

 private:
  struct Task {
    std::shared_ptr<const std::function<void(std::size_t)>> body;
    std::size_t index;
    std::shared_ptr<Batch::State> batch;
  };
  void serve();
  // Up to `count` more threads; fewer when the system refuses one.
  void grow(std::size_t count);

  const Spawn spawn_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::list<Task> tasks_;  // a batch's tasks join it at once, with nothing to allocate
  std::size_t idle_ = 0;
  std::size_t threads_ = 0;
};

}  // namespace kirsal
