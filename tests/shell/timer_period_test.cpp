#include "shell/timer_period.h"

#include <gtest/gtest.h>

namespace ruvo {
namespace {

TEST(TimerPeriod, NestsAndEndsWithTheLastUser) {
  EXPECT_FALSE(SetTimerResolution(5));  // nothing raised
  EXPECT_EQ(TimerPeriodMs(), 10);
  BeginTimerPeriod();
  EXPECT_EQ(TimerPeriodMs(), 1);
  EXPECT_TRUE(SetTimerResolution(5));
  EXPECT_EQ(TimerPeriodMs(), 5);
  EXPECT_TRUE(SetTimerResolution(0));  // clamped to what the system honours
  EXPECT_EQ(TimerPeriodMs(), 1);
  BeginTimerPeriod();
  EndTimerPeriod();
  EXPECT_EQ(TimerPeriodMs(), 1);
  EndTimerPeriod();
  EXPECT_EQ(TimerPeriodMs(), 10);
  EndTimerPeriod();  // unmatched: nothing happens
  BeginTimerPeriod();
  EXPECT_EQ(TimerPeriodMs(), 1);
  EndTimerPeriod();
  EXPECT_EQ(TimerPeriodMs(), 10);
}

}  // namespace
}  // namespace ruvo
