// Shutdown's wait for the counted workers: it returns as the last one leaves, and gives up on one
// that does not.
#include "base/worker_protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace ruvo {
namespace {

using namespace std::chrono_literals;

TEST(Workers, TheWaitEndsWhenTheLastWorkerLeavesAndGivesUpOnOneThatStays) {
  Workers workers;
  EXPECT_TRUE(workers.WaitUntilAllLeft(0ms)) << "none runs";

  std::optional<CountedWorker> stuck(std::in_place, workers);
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

}  // namespace
}  // namespace ruvo
