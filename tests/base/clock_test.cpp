/*
 * Checks how a clock turns a millisecond counter into its own time, both when reads poll the
 * counter and when timers advance it. Most tests use a fake source, whose counter moves only when
 * a test sets nowMs and whose timers run only on FireTimers, so the expected values are exact. A
 * table of action lists covers the arithmetic, and separate tests cover starting, timer ownership,
 * threads and wrap-around. The last test uses the system source and real time.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/time.h"
#include "support/fake_clock_source.h"

namespace ruvo {
namespace {

using testing::FakeClockSource;

class ClockSettings : public ::testing::Test {
 protected:
  // Restoring before the test as well keeps it independent of what ran earlier in the process.
  void SetUp() override { Restore(); }
  void TearDown() override { Restore(); }
  // The system source's settings are the process's: every test leaves them as it found them.
  static void Restore() {
    SystemClockSource().SetWindowsTimer(false);
    SystemClockSource().settings.gameSpeedLevel = 0;
  }
};

// The steps a table row can take. At only moves the counter; the clock notices at the next read or
// timer run.
enum class Op {
  At,            // value: the counter moves to this millisecond
  Read,          // value: ReadClock must return it
  ReadScaled,    // value: ReadScaledClock must return it
  Fire,          // the timers run once
  Speed,         // value: gameSpeedLevel
  WindowsTimer,  // value: 1 on, 0 off
  Reset,
  Restart,  // StartClock with the case's step on a stopped clock
  Stop,
};

struct Action {
  Op op;
  // A double holds the fractional results of ReadScaled and still represents each 32-bit
  // millisecond value exactly. Fire, Reset, Restart and Stop ignore it.
  double value = 0;
};

struct ClockCase {
  std::string name;
  // A row that uses Restart needs a step other than 0, because Restart goes through StartClock
  // even where the row began with StartScaledClock.
  std::uint32_t stepMs;  // 0 = StartScaledClock
  double rate;
  std::vector<Action> actions;
};

using enum Op;

const std::vector<ClockCase> kClockCases = {
    {"reads within the minimum step count later",
     10,
     1,
     {{At, 5},
      {Read, 0},
      {At, 9},
      {Read, 0},
      {At, 12},
      {Read, 12},
      {At, 15},
      {Read, 12},
      {At, 22},
      {Read, 22}}},
    {"step 500 read at 400 and at 500", 500, 1, {{At, 400}, {Read, 0}, {At, 500}, {Read, 500}}},
    {"a pause of more than a second is not counted",
     1,
     1,
     {{At, 100}, {Read, 100}, {At, 1101}, {Read, 100}, {At, 1150}, {Read, 149}}},
    {"a step of exactly a second is counted",
     1,
     1,
     {{At, 100}, {Read, 100}, {At, 1100}, {Read, 1100}}},
    {"a counter that goes back re-bases",
     1,
     1,
     {{At, 100}, {Read, 100}, {At, 40}, {Read, 100}, {At, 60}, {Read, 120}}},
    {"speed level 1 runs at normal speed", 1, 1, {{Speed, 1}, {At, 100}, {Read, 100}}},
    {"speed level 2 runs three times as fast", 1, 1, {{Speed, 2}, {At, 100}, {Read, 300}}},
    {"speed level 5 runs six times as fast", 1, 1, {{Speed, 5}, {At, 10}, {Read, 60}}},
    {"polled reads stand still in Windows-timer mode",
     1,
     1,
     {{WindowsTimer, 1}, {At, 100}, {Read, 0}}},
    {"a stopped clock keeps its value", 1, 1, {{At, 50}, {Read, 50}, {Stop}, {At, 80}, {Read, 50}}},
    {"a restarted clock goes on from its value",
     1,
     1,
     {{At, 50}, {Read, 50}, {Stop}, {At, 500}, {Restart}, {At, 520}, {Read, 70}}},
    {"reset starts from zero and keeps running",
     1,
     1,
     {{At, 50}, {Read, 50}, {At, 70}, {Reset}, {Read, 0}, {At, 75}, {Read, 5}}},
    {"the scaled value follows the rate",
     0,
     0.5,
     {{At, 100},
      {ReadScaled, 50},
      {At, 104},
      {ReadScaled, 52},
      {Speed, 2},
      {At, 106},
      {ReadScaled, 55}}},
    {"reset brings the rate back to 1",
     0,
     0.5,
     {{At, 10}, {ReadScaled, 5}, {Reset}, {At, 20}, {ReadScaled, 10}}},
    {"every timer run counts at least one millisecond",
     1,
     1,
     {{WindowsTimer, 1}, {Fire}, {Read, 1}, {Fire}, {Read, 2}, {At, 7}, {Fire}, {Read, 9}}},
    {"timer runs follow the game speed",
     1,
     1,
     {{WindowsTimer, 1}, {Speed, 2}, {At, 4}, {Fire}, {Read, 12}}},
    {"a timer run after the counter went back counts one millisecond",
     1,
     1,
     {{WindowsTimer, 1},
      {At, 10},
      {Fire},
      {Read, 10},
      {At, 3},
      {Fire},
      {Read, 11},
      {At, 5},
      {Fire},
      {Read, 13}}},
    {"timer runs act only in Windows-timer mode",
     1,
     1,
     {{At, 10}, {Fire}, {WindowsTimer, 1}, {Read, 0}}},
    {"timer runs of a scaled clock follow the rate",
     0,
     0.5,
     {{WindowsTimer, 1}, {At, 8}, {Fire}, {ReadScaled, 4}}},
    {"polled reads go on from where the timer left off",
     1,
     1,
     {{WindowsTimer, 1}, {At, 30}, {Fire}, {WindowsTimer, 0}, {At, 35}, {Read, 35}}},
};

// A fixture of its own gives the table a separate suite name to filter by.
class ClockCases : public ClockSettings {};

TEST_F(ClockCases, FollowTheTable) {
  for (const ClockCase& c : kClockCases) {
    // Row name and action index appear in a failure message, as all rows share the same EXPECT
    // lines.
    SCOPED_TRACE(c.name);
    Restore();
    // A new source and clock for each row, so counter, speed level and timer mode start afresh.
    FakeClockSource source;
    Clock clock(source);
    // A failed start ends the whole test, so the rows after it do not run.
    ASSERT_TRUE(c.stepMs == 0 ? StartScaledClock(clock) : StartClock(clock, c.stepMs));
    SetClockRate(clock, c.rate);
    for (std::size_t i = 0; i < c.actions.size(); ++i) {
      SCOPED_TRACE("action " + std::to_string(i));
      const Action& a = c.actions[i];
      switch (a.op) {
        case At:
          source.nowMs = static_cast<std::int64_t>(a.value);
          break;
        case Read:
          EXPECT_EQ(ReadClock(clock), static_cast<std::uint32_t>(a.value));
          break;
        case ReadScaled:
          EXPECT_DOUBLE_EQ(ReadScaledClock(clock), a.value);
          break;
        case Fire:
          source.FireTimers();
          break;
        case Speed:
          source.settings.gameSpeedLevel = static_cast<std::int32_t>(a.value);
          break;
        case WindowsTimer:
          source.SetWindowsTimer(a.value != 0);
          break;
        case Reset:
          ResetClock(clock);
          break;
        case Restart:
          EXPECT_TRUE(StartClock(clock, c.stepMs));
          break;
        case Stop:
          StopClock(clock);
          break;
      }
    }
  }
}

// The refused second start must neither add a timer nor replace the step: with a step of 500, the
// read at 3 ms would still give 0.
TEST_F(ClockSettings, StartOnARunningClockChangesNothing) {
  FakeClockSource source;
  source.SetWindowsTimer(true);
  Clock clock(source);
  ASSERT_TRUE(StartClock(clock, 1));
  EXPECT_FALSE(StartClock(clock, 500));
  EXPECT_EQ(source.TimerCount(), 1u);
  source.SetWindowsTimer(false);
  source.nowMs = 3;
  EXPECT_EQ(ReadClock(clock), 3u);  // still the 1-ms step
}

// A polled clock has no timer; the setting gives every started clock one and takes it away again.
TEST_F(ClockSettings, TimersExistOnlyInWindowsTimerMode) {
  FakeClockSource source;
  Clock first(source);
  Clock second(source);
  Clock stopped(source);
  ASSERT_TRUE(StartClock(first, 1));
  ASSERT_TRUE(StartScaledClock(second));
  ASSERT_TRUE(StartClock(stopped, 1));
  StopClock(stopped);
  EXPECT_EQ(source.TimerCount(), 0u);
  source.SetWindowsTimer(true);
  // Two, not three: the stopped clock gets no timer when the mode is switched on.
  EXPECT_EQ(source.TimerCount(), 2u);
  source.nowMs = 5;
  source.FireTimers();
  EXPECT_EQ(ReadClock(first), 5u);
  EXPECT_DOUBLE_EQ(ReadScaledClock(second), 5.0);
  EXPECT_EQ(ReadClock(stopped), 0u);
  StopClock(second);
  EXPECT_EQ(source.TimerCount(), 1u);
  source.SetWindowsTimer(false);
  EXPECT_EQ(source.TimerCount(), 0u);
  source.nowMs = 8;
  EXPECT_EQ(ReadClock(first), 8u);  // polled again, from where the timer left it
}

TEST_F(ClockSettings, AClockNotStartedOrWithoutTimerStandsStill) {
  FakeClockSource source;
  source.SetWindowsTimer(true);
  Clock idle(source);
  source.failTimers = true;
  Clock failed(source);
  // In Windows-timer mode a start depends on getting a timer, so it fails here and must leave the
  // clock not running.
  EXPECT_FALSE(StartClock(failed, 1));
  EXPECT_FALSE(failed.Running());
  source.nowMs = 100;
  source.FireTimers();
  EXPECT_EQ(ReadClock(idle), 0u);
  EXPECT_EQ(ReadClock(failed), 0u);
  // Back in polled mode, reads would advance a running clock. Both values staying 0 shows that
  // neither clock counts as started.
  source.SetWindowsTimer(false);
  source.nowMs = 200;
  EXPECT_EQ(ReadClock(idle), 0u);
  EXPECT_EQ(ReadClock(failed), 0u);
}

TEST_F(ClockSettings, APolledClockNeedsNoTimer) {
  FakeClockSource source;
  // Makes timer creation fail, which must not matter while the clock is polled.
  source.failTimers = true;
  Clock clock(source);
  ASSERT_TRUE(StartClock(clock, 1));
  source.nowMs = 40;
  EXPECT_EQ(ReadClock(clock), 40u);
}

TEST_F(ClockSettings, TwoReadersCountTheSameTimeOnce) {
  FakeClockSource source;
  Clock clock(source);
  ASSERT_TRUE(StartClock(clock, 1));
  source.nowMs = 100;
  std::vector<std::thread> readers;
  // All readers see the same interval from 0 to 100. If two of them both added it, the value would
  // reach 200.
  for (int i = 0; i < 8; ++i) readers.emplace_back([&] { EXPECT_EQ(ReadClock(clock), 100u); });
  for (auto& t : readers) t.join();
  EXPECT_EQ(ReadClock(clock), 100u);
}

TEST_F(ClockSettings, DestroyingAClockRemovesItsTimer) {
  FakeClockSource source;
  source.SetWindowsTimer(true);
  {
    Clock clock(source);
    ASSERT_TRUE(StartClock(clock, 1));
    EXPECT_EQ(source.TimerCount(), 1u);
  }
  EXPECT_EQ(source.TimerCount(), 0u);
  // Switching the mode off and on walks the clocks the source knows, so an entry left behind would
  // bring a timer back.
  source.SetWindowsTimer(false);  // the destroyed clock is no longer on the source's list
  source.SetWindowsTimer(true);
  EXPECT_EQ(source.TimerCount(), 0u);
}

TEST_F(ClockSettings, ValueWrapsAndDeadlinesSurviveTheWrap) {
  FakeClockSource source;
  Clock clock(source);
  ASSERT_TRUE(StartClock(clock, 1));
  // 0xFFFFFFF0 lies 16 below the wrap, so a deadline 20 ms ahead becomes 4.
  SetClockValue(clock, 0xFFFFFFF0u);
  const std::uint32_t deadline = ReadClock(clock) + 20;  // wraps to 4
  source.nowMs = 10;
  // The clock reads 0xFFFFFFFA, numerically above 4 yet still 10 ms early; a plain >= would report
  // the deadline as reached.
  EXPECT_FALSE(ClockReached(ReadClock(clock), deadline));
  source.nowMs = 20;
  EXPECT_EQ(ReadClock(clock), 4u);
  // Equality already counts as reached.
  EXPECT_TRUE(ClockReached(ReadClock(clock), deadline));
}

TEST_F(ClockSettings, SystemClocksRunOnTheSharedQueueAndStopCleanly) {
  SystemClockSource().SetWindowsTimer(true);
  Clock first;
  Clock second;
  EXPECT_TRUE(StartClock(first, 1));
  EXPECT_TRUE(StartScaledClock(second));
  StopClock(first);
  EXPECT_FALSE(first.Running());
  SleepMs(5);
  SystemClockSource().SetWindowsTimer(false);
  // Real scheduling decides how many runs fit into the sleep, so only a lower bound is tested.
  EXPECT_GE(ReadScaledClock(second), 1.0);  // the shared queue's timer ran
}

}  // namespace
}  // namespace ruvo
