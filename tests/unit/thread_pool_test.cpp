#include "run/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>

namespace kirsal {
namespace {

// The analysis relies on this: its workers wait for one another.
TEST(ThreadPool, RunsEveryTaskOfABatchAtOnceAndGrowsWhenBusy) {
  ThreadPool& pool = ThreadPool::shared();
  for (std::size_t count : {1u, 4u, 16u}) {
    std::latch all_there(static_cast<std::ptrdiff_t>(count));
    std::atomic<std::size_t> sum{0};
    auto batch = pool.start(count, [&](std::size_t i) {
      all_there.arrive_and_wait();
      sum += i;
    });
    // A second batch while the first one holds its threads.
    std::latch pair(2);
    pool.start(2, [&](std::size_t) { pair.arrive_and_wait(); }).wait();
    batch.wait();
    EXPECT_EQ(sum, count * (count - 1) / 2);
  }
}

TEST(ThreadPool, WaitRethrowsAndTheThreadsServeOn) {
  ThreadPool& pool = ThreadPool::shared();
  std::atomic<int> ran{0};
  auto batch = pool.start(3, [&](std::size_t i) {
    ++ran;
    if (i == 1) throw std::runtime_error("zadanie 1");
  });
  EXPECT_THROW(batch.wait(), std::runtime_error);
  EXPECT_EQ(ran, 3);
  pool.start(3, [&](std::size_t) { ++ran; }).wait();
  EXPECT_EQ(ran, 6);
}

// A system that makes at most `limit` threads for the pool.
ThreadPool::Spawn at_most(std::size_t limit) {
  auto made = std::make_shared<std::atomic<std::size_t>>(0);
  return [made, limit](std::function<void()> serve) {
    if (++*made > limit) return false;
    std::thread(std::move(serve)).detach();
    return true;
  };
}

TEST(ThreadPool, FewerThreadsThanAskedForServeTheWholeBatch) {
  // Never destroyed, like the program's pool: its threads wait on it.
  static ThreadPool& two = *new ThreadPool(at_most(2));
  EXPECT_EQ(two.reserve(8), 2u);
  EXPECT_EQ(two.reserve(8), 2u);
  std::atomic<std::size_t> sum{0};
  two.start(8, [&](std::size_t i) { sum += i; }).wait();
  EXPECT_EQ(sum, 28u);
  auto batch = two.start(16, [&](std::size_t i) { sum += i; });
  batch.wait();
  EXPECT_EQ(sum, 28u + 120u);

  static ThreadPool& none = *new ThreadPool(at_most(0));
  EXPECT_EQ(none.reserve(4), 0u);
}

}  // namespace
}  // namespace kirsal
