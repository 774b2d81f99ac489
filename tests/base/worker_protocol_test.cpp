// Shutdown's wait for the counted workers: it returns as the last one leaves, and gives up on one
// that does not. A worker's sleep ends at its time or at the stop, whichever comes first.
#include "base/worker_protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace ruvo {
namespace {

using namespace std::chrono_literals;

TEST(Workers, TheWaitEndsWhenTheLastWorkerLeavesAndGivesUpOnOneThatStays) {
  Workers workers;
  EXPECT_TRUE(workers.WaitUntilAllLeft(0ms)) << "none runs";

  auto stuck = std::make_unique<CountedWorker>(workers);
  EXPECT_FALSE(workers.WaitUntilAllLeft(20ms));

  std::thread leaving([&workers] {
    const CountedWorker counted(workers);
    while (!workers.Stopping()) std::this_thread::sleep_for(1ms);
  });
  stuck.reset();
  while (workers.liveWorkerCount.load() == 0) std::this_thread::yield();
  workers.Stop();
  EXPECT_TRUE(workers.WaitUntilAllLeft(10s));
  EXPECT_EQ(workers.liveWorkerCount.load(), 0);
  leaving.join();
}

TEST(Workers, ASleepRunsItsTimeUnlessTheStopCutsItShort) {
  Workers workers;
  EXPECT_TRUE(workers.SleepUnlessStopping(1));

  std::thread stopping([&workers] {
    std::this_thread::sleep_for(20ms);
    workers.Stop();
  });
  EXPECT_FALSE(workers.SleepUnlessStopping(3'600'000)) << "an hour, cut short by the stop";
  stopping.join();
  EXPECT_FALSE(workers.SleepUnlessStopping(3'600'000)) << "stopped already";
}

}  // namespace
}  // namespace ruvo
