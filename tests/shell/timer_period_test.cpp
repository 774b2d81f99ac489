/*
 * Checks that a TimerPeriod reads 10 when idle and 1 once begun, and falls back only with the last
 * user's End.
 */
#include "shell/timer_period.h"

#include <gtest/gtest.h>

namespace ruvo {
namespace {

TEST(TimerPeriod, NestsAndEndsWithTheLastUser) {
  TimerPeriod period;
  EXPECT_FALSE(period.SetResolution(5));  // nothing raised
  EXPECT_EQ(period.PeriodMs(), 10);
  period.Begin();
  EXPECT_EQ(period.PeriodMs(), 1);
  EXPECT_TRUE(period.SetResolution(5));
  EXPECT_EQ(period.PeriodMs(), 5);
  EXPECT_TRUE(period.SetResolution(0));  // clamped to what the system honours
  EXPECT_EQ(period.PeriodMs(), 1);
  period.Begin();
  period.End();
  // One of the two users is left, so the first End changes nothing.
  EXPECT_EQ(period.PeriodMs(), 1);
  period.End();
  EXPECT_EQ(period.PeriodMs(), 10);
  period.End();  // unmatched: nothing happens
  // Still raises the period, so the unmatched End left no debt.
  period.Begin();
  EXPECT_EQ(period.PeriodMs(), 1);
  period.End();
  EXPECT_EQ(period.PeriodMs(), 10);
}

}  // namespace
}  // namespace ruvo
