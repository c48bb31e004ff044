#include "run/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>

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

}  // namespace
}  // namespace kirsal
