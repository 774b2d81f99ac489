/*
 * Checks that a 5 ms sleep spans at least 5 ms on the performance counter.
 */
#include "platform/time.h"

#include <gtest/gtest.h>

namespace ruvo::platform {
namespace {

TEST(SleepMs, SleepsAtLeastTheGivenTime) {
  const std::int64_t before = PerformanceCounter();
  SleepMs(5);
  EXPECT_GE(PerformanceCounter() - before, 5 * kPerformanceFrequency / 1000);
}

}  // namespace
}  // namespace ruvo::platform
