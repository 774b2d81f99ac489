/*
 * Checks the sleep's lower bound and the life of queue timers: adding, removing, and destroying
 * the queue while a callback runs. Callbacks report through counters and promises, so the tests
 * wait for events instead of guessing how long a run takes.
 */
#include "base/time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

namespace ruvo {
namespace {

TEST(SleepMs, SleepsAtLeastTheGivenTime) {
  const std::int64_t before = PerformanceCounter();
  SleepMs(5);
  // Converts 5 ms to counter ticks, multiplying first so that integer division loses nothing.
  EXPECT_GE(PerformanceCounter() - before, 5 * kPerformanceFrequency / 1000);
}

// Counts the runs of a callback and lets a test wait for a number of them.
class RunCounter {
 public:
  void Count() {
    const std::lock_guard lock(mutex_);
    ++runs_;
    changed_.notify_all();
  }
  // Returns the actual count, which may exceed the number asked for. There is no timeout: a timer
  // that never runs hangs the test.
  int WaitFor(int runs) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return runs_ >= runs; });
    return runs_;
  }
  int runs() {
    const std::lock_guard lock(mutex_);
    return runs_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int runs_ = 0;
};

TEST(TimerQueue, RemovedTimerNeverRunsAgain) {
  TimerQueue queue;
  RunCounter removed;
  RunCounter witness;
  const auto id = queue.AddTimer(0, 1, [&] { removed.Count(); });
  ASSERT_NE(id, 0u);
  removed.WaitFor(3);
  queue.RemoveTimer(id);
  // Read after RemoveTimer has returned, so no run can still be under way.
  const int runsAtRemoval = removed.runs();
  // The queue has one thread: while the witness runs five times, a 1-ms timer still queued would
  // run too.
  const auto witnessId = queue.AddTimer(0, 1, [&] { witness.Count(); });
  witness.WaitFor(5);
  EXPECT_EQ(removed.runs(), runsAtRemoval);
  EXPECT_NE(witnessId, id);
  queue.RemoveTimer(12345);  // unknown ids are ignored
}

TEST(TimerQueue, RemovingWaitsForARunningCallback) {
  TimerQueue queue;
  std::promise<void> entered;
  std::atomic<bool> finished{false};
  std::atomic<bool> first{true};
  const auto id = queue.AddTimer(0, 1, [&] {
    // Later runs leave at once, since setting the promise twice would throw.
    if (!first.exchange(false)) return;
    entered.set_value();
    SleepMs(20);
    finished = true;
  });
  entered.get_future().wait();
  queue.RemoveTimer(id);
  EXPECT_TRUE(finished);
}

TEST(TimerQueue, DestructionWaitsForARunningCallback) {
  auto queue = std::make_unique<TimerQueue>();
  std::promise<void> entered;
  std::atomic<bool> finished{false};
  // The long period keeps a second run, and a second set_value, away.
  queue->AddTimer(0, 1000, [&] {
    entered.set_value();
    SleepMs(20);
    finished = true;
  });
  entered.get_future().wait();
  queue.reset();
  EXPECT_TRUE(finished);
}

TEST(TimerQueue, CallbackMayRemoveItsOwnTimer) {
  TimerQueue queue;
  RunCounter runs;
  std::promise<TimerQueue::TimerId> idOfTimer;
  // The first run may start before AddTimer returns the id, so the callback waits for it through
  // the future.
  std::shared_future<TimerQueue::TimerId> id = idOfTimer.get_future().share();
  idOfTimer.set_value(queue.AddTimer(0, 1, [&] {
    // Must not wait for the running callback, which is this one, or it would deadlock.
    queue.RemoveTimer(id.get());
    runs.Count();
  }));
  runs.WaitFor(1);
  RunCounter witness;
  queue.AddTimer(0, 1, [&] { witness.Count(); });
  witness.WaitFor(5);
  EXPECT_EQ(runs.runs(), 1);
}

TEST(TimerQueue, EmptyCallbackIsRefused) {
  TimerQueue queue;
  // Timer ids are nonzero, so 0 means that none was added.
  EXPECT_EQ(queue.AddTimer(0, 1, {}), 0u);
}

}  // namespace
}  // namespace ruvo
