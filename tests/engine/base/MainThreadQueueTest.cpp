/*
 * Checks that posted tasks wait for runPending, which returns how many it ran, and that each
 * thread's tasks keep their order.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/base/MainThreadQueue.h"

namespace {

TEST(MainThreadQueue, RunsTasksFromEveryThreadInTheirOrderPerThread) {
  engine::MainThreadQueue queue;
  // One list per posting thread, since tasks of different threads may interleave in any order.
  std::vector<int> seen[4];
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) queue.post([&seen, t, i] { seen[t].push_back(i); });
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(queue.runPending(), 4000u);
  for (const auto& perThread : seen) {
    ASSERT_EQ(perThread.size(), 1000u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(perThread[i], i);
  }
}

TEST(MainThreadQueue, ATaskPostedWhileRunningWaitsForTheNextTurn) {
  engine::MainThreadQueue queue;
  int runs = 0;
  queue.post([&] {
    ++runs;
    queue.post([&] { ++runs; });
  });
  EXPECT_EQ(queue.runPending(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(queue.pendingCount(), 1u);
  EXPECT_EQ(queue.runPending(), 1u);
  EXPECT_EQ(runs, 2);
}

}  // namespace
