/*
 * Checks that a waiter which reads the generation first and then waits with it gets true for any
 * notification since the read, and false once its deadline passes. Reading after the notification
 * would leave it asleep. The last test links signals to a worker group, whose stop wakes the
 * linked ones.
 */
#include "base/wake_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/time.h"
#include "base/worker_protocol.h"

namespace ruvo {
namespace {

constexpr std::int64_t kMs = kPerformanceFrequency / 1000;

TEST(WakeSignal, ANotificationBeforeTheSleepIsNotLost) {
  WakeSignal signal;
  const std::uint64_t seen = signal.Generation();
  signal.Notify();
  const std::int64_t before = PerformanceCounter();
  EXPECT_TRUE(signal.WaitUntil(seen, kNoDeadline));
  EXPECT_LT(PerformanceCounter() - before, 1000 * kMs);
}

TEST(WakeSignal, ADeadlineEndsTheSleep) {
  WakeSignal signal;
  const std::int64_t before = PerformanceCounter();
  EXPECT_FALSE(signal.WaitUntil(signal.Generation(), DeadlineAfterMs(20)));
  EXPECT_GE(PerformanceCounter() - before, 20 * kMs);
  // A deadline already past returns at once.
  EXPECT_FALSE(signal.WaitUntil(signal.Generation(), PerformanceCounter() - kMs));
}

TEST(WakeSignal, ANotificationWakesEverySleeper) {
  WakeSignal signal;
  const std::uint64_t seen = signal.Generation();
  std::atomic<int> woken{0};
  std::thread a([&] { woken += signal.WaitUntil(seen, kNoDeadline) ? 1 : 0; });
  std::thread b([&] { woken += signal.WaitUntil(seen, DeadlineAfterMs(60'000)) ? 1 : 0; });
  // The pause only makes it likely that both threads are asleep; one that waits later still gets
  // true, since seen was read before the notification.
  SleepMs(20);
  signal.Notify();
  a.join();
  b.join();
  EXPECT_EQ(woken, 2);
}

TEST(WakeSignal, ManyNotificationsRacingOneSleeperNeverStrandIt) {
  WakeSignal signal;
  std::atomic<bool> done{false};
  std::thread notifier([&] {
    while (!done) signal.Notify();
  });
  for (int i = 0; i < 2000; ++i) {
    const std::uint64_t seen = signal.Generation();
    EXPECT_TRUE(signal.WaitUntil(seen, DeadlineAfterMs(10'000)));
  }
  // Set after the last wait, which could otherwise find no notification coming and run into its 10
  // s deadline.
  done = true;
  notifier.join();
}

TEST(Workers, StopWakesTheLinkedSleepersOnly) {
  Workers workers;
  WakeSignal linked;
  WakeSignal unlinked;
  const std::uint64_t linkedSeen = linked.Generation();
  const std::uint64_t unlinkedSeen = unlinked.Generation();
  {
    const StopWake link(workers, linked);
    { const StopWake gone(workers, unlinked); }
    // The link has to live until Stop has run, as this sleep has no deadline to end it.
    std::thread sleeper([&] { EXPECT_TRUE(linked.WaitUntil(linkedSeen, kNoDeadline)); });
    SleepMs(10);
    workers.Stop();
    sleeper.join();
  }
  EXPECT_TRUE(workers.Stopping());
  EXPECT_EQ(unlinked.Generation(), unlinkedSeen);
  workers.Resume();
  EXPECT_FALSE(workers.Stopping());
}

}  // namespace
}  // namespace ruvo
