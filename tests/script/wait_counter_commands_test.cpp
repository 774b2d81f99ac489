// The waits and counters through assembled scripts run by the scheduler's passes; process 0's
// stopwatches run on a fake clock that moves only when a test says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "base/clock.h"
#include "script/input_state.h"
#include "script/scheduling_fixture.h"
#include "support/fake_clock_source.h"

namespace ruvo {
namespace {

// Gives process 0 a frame whose clocks read the fake source. Time and passes are separate: moving
// nowMs alone runs no script, and Pass alone lets no fake time go by.
class WaitCounterTest : public testing::SchedulingFixture {
 protected:
  WaitCounterTest() { vm.slots[0].frame = std::make_unique<ScriptFrame>(clocks); }
  ~WaitCounterTest() override {
    // The frames' clocks go before the fake source they read.
    for (std::uint16_t i = 0; i < kProcessCount; ++i) ReleaseProcess(vm, i);
  }

  // Moves the fake time on in steps the clocks count (a step above a second is not counted).
  void Advance(std::int64_t ms) {
    // Each step is at most 500 ms and is followed by a pass, so 999 becomes 500 and 499 with two
    // passes. Zero or a negative time does nothing.
    while (ms > 0) {
      const std::int64_t step = std::min<std::int64_t>(ms, 500);
      clocks.nowMs += step;
      ms -= step;
      Pass();
    }
  }

  testing::FakeClockSource clocks;
};

// What may end a wait early.
enum class Interruption { Skip, Decide, Click, AutoEnter1, AutoEnter3, AutoClicked };

// Each interruption gets the bit of its place in the enum, so a set of them fits one mask.
constexpr std::uint32_t Bit(Interruption i) { return 1u << static_cast<int>(i); }
constexpr std::uint32_t kSkip = Bit(Interruption::Skip);
constexpr std::uint32_t kDecide = Bit(Interruption::Decide);
constexpr std::uint32_t kClick = Bit(Interruption::Click);
constexpr std::uint32_t kAuto1 = Bit(Interruption::AutoEnter1);
constexpr std::uint32_t kAuto3 = Bit(Interruption::AutoEnter3);
constexpr std::uint32_t kAutoClicked = Bit(Interruption::AutoClicked);

// The name becomes part of the test's name, and endedBy holds the bits of the interruptions that
// end the wait; 0 means that none does.
struct WaitCase {
  const char* name;
  const char* script;  // waits at its last line for long
  std::uint32_t endedBy;
};

// A NotSkip form has the mask of its plain form without kSkip. Auto enter mode 1 and the automatic
// click end only the StopInput forms, and a click request ends WaitInput but not CountInput.
constexpr WaitCase kWaits[] = {
    {"Wait", "Wait 100000", kSkip},
    {"WaitNotSkip", "WaitNotSkip 100000", 0},
    {"WaitInput", "WaitInput 100000", kSkip | kDecide | kClick | kAuto3},
    {"WaitInputNotSkip", "WaitInputNotSkip 100000", kDecide | kClick | kAuto3},
    {"StopInput", "StopInput", kSkip | kDecide | kClick | kAuto1 | kAuto3 | kAutoClicked},
    {"StopInputNotSkip", "StopInputNotSkip", kDecide | kClick | kAuto1 | kAuto3 | kAutoClicked},
    {"Count", "CountStart\nCount 100000", kSkip},
    {"CountNotSkip", "CountStart\nCountNotSkip 100000", 0},
    {"CountInput", "CountStart\nCountInput 100000", kSkip | kDecide | kAuto3},
    {"CountInputNotSkip", "CountStart\nCountInputNotSkip 100000", kDecide | kAuto3},
    {"Loop", "Loop", 0},
};

constexpr Interruption kInterruptions[] = {Interruption::Skip,       Interruption::Decide,
                                           Interruption::Click,      Interruption::AutoEnter1,
                                           Interruption::AutoEnter3, Interruption::AutoClicked};
// Indexed by the enum's value, so the order must follow Interruption.
constexpr const char* kInterruptionNames[] = {"Skip",       "Decide",     "Click",
                                              "AutoEnter1", "AutoEnter3", "AutoClicked"};

class WaitEndings : public WaitCounterTest,
                    public ::testing::WithParamInterface<std::tuple<WaitCase, Interruption>> {};

// Runs the 11 waits against the 6 interruptions, 66 pairs in all. The fake time stands still
// throughout, so no wait can end by its own time and DI[0] changes only if the interruption ended
// it.
TEST_P(WaitEndings, EndOnlyOnWhatTheirFormAllows) {
  const auto [wait, interruption] = GetParam();
  // The closing loop keeps the script alive after the assignment.
  LoadScript(std::string(wait.script) + "\nDI[0] = 1\nstop: GOTO stop");
  // Enough passes to get through a leading CountStart and into the wait. The wait must have begun
  // before the interruption, because an earlier click request would not count.
  Pass(4);
  ASSERT_EQ(DI(0), 0);
  ASSERT_TRUE(engine.sched.mainProcWaiting);
  switch (interruption) {
    case Interruption::Skip:
      engine.input.skipActive = 1;
      break;
    case Interruption::Decide:
      engine.input.decideInput = 1;
      break;
    case Interruption::Click:
      vm.clickRequest = 1;
      break;
    case Interruption::AutoEnter1:
      engine.input.autoEnterMode = 1;
      break;
    case Interruption::AutoEnter3:
      engine.input.autoEnterMode = 3;
      break;
    case Interruption::AutoClicked:
      vm.autoState = 3;
      break;
  }
  // Two passes leave room for the wait to end and for the assignment after it to run.
  Pass(2);
  const bool ends = (wait.endedBy & Bit(interruption)) != 0;
  EXPECT_EQ(DI(0), ends ? 1 : 0);
  EXPECT_EQ(engine.sched.mainProcWaiting.load(), !ends);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaitEndings,
    ::testing::Combine(::testing::ValuesIn(kWaits), ::testing::ValuesIn(kInterruptions)),
    [](const ::testing::TestParamInfo<std::tuple<WaitCase, Interruption>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             kInterruptionNames[static_cast<int>(std::get<1>(info.param))];
    });

// The wait holds at 999 ms and ends in the pass that sees 1000. Its end also clears waitRunning
// and stops the wait clock.
TEST_F(WaitCounterTest, WaitEndsWhenItsTimeHasPassed) {
  LoadScript("Wait 1000\nDI[0] = 1\nstop: GOTO stop");
  Pass();
  Advance(999);
  EXPECT_EQ(DI(0), 0);
  EXPECT_TRUE(engine.sched.mainProcWaiting);
  EXPECT_EQ(Frame().waitRunning, 1);
  Advance(1);
  EXPECT_FALSE(engine.sched.mainProcWaiting);
  EXPECT_EQ(Frame().waitRunning, 0);
  EXPECT_FALSE(Frame().waitClock.Running());
  Pass();
  EXPECT_EQ(DI(0), 1);
}

// The operand is read again on every pass, its index included.
TEST_F(WaitCounterTest, AWaitingWaitReadsItsOperandAgain) {
  LoadScript("Wait DI[DI[1]]\nDI[0] = 1\nstop: GOTO stop");
  DI(1) = 2;
  DI(2) = 100000;
  DI(3) = 300;
  Pass();
  Advance(400);
  EXPECT_EQ(DI(0), 0);
  // 400 ms have passed, too few for DI[2] but more than the 300 in DI[3], so changing the index
  // alone ends the wait.
  DI(1) = 3;
  Pass(2);
  EXPECT_EQ(DI(0), 1);
}

// A negative time is a very long one, compared without sign.
TEST_F(WaitCounterTest, ANegativeWaitLastsUntilSkipped) {
  LoadScript("Wait -1\nDI[0] = 1\nstop: GOTO stop");
  // No pass comes before this, so the wait begins in the first step. Read without sign, -1 is
  // 4294967295 ms, far beyond the 5000 given here.
  Advance(5000);
  EXPECT_EQ(DI(0), 0);
  engine.input.skipActive = 1;
  Pass(2);
  EXPECT_EQ(DI(0), 1);
}

// realMs is the fake time that a Wait 900 must take at this level.
struct SpeedCase {
  const char* name;
  std::int32_t level;
  std::int64_t realMs;  // for a Wait 900
};

class GameSpeeds : public WaitCounterTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(GameSpeeds, ShortenTheWaits) {
  clocks.settings.gameSpeedLevel = GetParam().level;
  LoadScript("Wait 900\nDI[0] = 1\nstop: GOTO stop");
  Pass();
  // One millisecond short of the expected end, so a wait that is too short fails here and one that
  // is too long fails after the next step.
  Advance(GetParam().realMs - 1);
  EXPECT_TRUE(engine.sched.mainProcWaiting);
  Advance(1);
  EXPECT_FALSE(engine.sched.mainProcWaiting);
}

// Levels 0 and 1 both run at normal speed. Level 2 divides the time by three, 900 / 3 = 300, and
// level 5 by six, 900 / 6 = 150.
INSTANTIATE_TEST_SUITE_P(Table, GameSpeeds,
                         ::testing::Values(SpeedCase{"Normal", 0, 900},
                                           SpeedCase{"LevelOneIsNormal", 1, 900},
                                           SpeedCase{"Triple", 2, 300},
                                           SpeedCase{"Sixfold", 5, 150}),
                         testing::CaseName());

// A stopped machine or debugger: the lost time is not counted.
TEST_F(WaitCounterTest, ACounterDoesNotJumpOverAPauseOfMoreThanASecond) {
  LoadScript(
      "CountStart\nGetCountTime DI[1]\nGetCountTime DI[2]\nGetCountTime DI[3]\n"
      "stop: GOTO stop");
  Pass();
  // The time is set directly because Advance would split the 5000 ms below into steps that count.
  // The readings are 400, then 400 again after the jump, then 400 + 100 = 500.
  clocks.nowMs += 400;
  Pass();
  clocks.nowMs += 5000;
  Pass();
  clocks.nowMs += 100;
  Pass();
  EXPECT_EQ(DI(1), 400);
  EXPECT_EQ(DI(2), 400);
  EXPECT_EQ(DI(3), 500);
}

// A speed of 2000 doubles the counter: 249 ms count as 498, still below 500, and 250 ms reach it.
TEST_F(WaitCounterTest, ADoubleSpeedCounterEndsItsCountInHalfTheTime) {
  LoadScript("CountStart\nCountXspeed 2000\nCount 500\nDI[0] = 1\nstop: GOTO stop");
  Pass(2);
  Advance(249);
  EXPECT_TRUE(engine.sched.mainProcWaiting);
  Advance(1);
  EXPECT_FALSE(engine.sched.mainProcWaiting);
}

// Another process pauses and resumes process 0's counter; the count waits meanwhile.
TEST_F(WaitCounterTest, APausedCounterHoldsItsCount) {
  // This process holds in its first loop until DI[5] leaves 0, pauses counter 0, and resumes it
  // once DI[5] is no longer 1. The test steers it through that cell.
  AddSeen(2,
          "while{ DI[5] == 0\n}\nCountPouseEx 0, 1\nwhile{ DI[5] == 1\n}\nCountPouseEx 0, 0\n"
          "stop: GOTO stop");
  LoadScript("CountStart\nSubProc 1, 2\nCount 500\nDI[0] = 1\nstop: GOTO stop");
  // Covers CountStart, SubProc and the beginning of the Count, all at fake time 0.
  Pass(3);
  Advance(200);
  DI(5) = 1;
  Pass(3);
  EXPECT_EQ(Frame().countState, 2);
  // These 3000 ms would end the count several times over if a paused counter went on.
  Advance(3000);
  EXPECT_TRUE(engine.sched.mainProcWaiting);
  DI(5) = 2;
  Pass(4);
  EXPECT_EQ(Frame().countState, 1);
  // Only the 200 ms before the pause count, so 200 + 299 = 499 still waits and one more reaches
  // 500.
  Advance(299);
  EXPECT_TRUE(engine.sched.mainProcWaiting);
  Advance(1);
  EXPECT_FALSE(engine.sched.mainProcWaiting);
  EXPECT_TRUE(ErrorBoxes().empty());
}

// counter is the value GetCountTime must read after the count has ended and the counter was
// stopped.
struct CountEndCase {
  const char* name;
  const char* script;  // leaves the counter in DI[1]
  bool skip;
  std::int32_t counter;
};

class CountEnds : public WaitCounterTest, public ::testing::WithParamInterface<CountEndCase> {};

// A count that ends before the counter got there leaves the counter at its operand.
TEST_P(CountEnds, LeaveTheCounterAtLeastAtTheOperand) {
  LoadScript(std::string(GetParam().script) +
             "\nCountStop\nGetCountTime DI[1]\nDI[0] = 1\nstop: GOTO stop");
  engine.input.skipActive = GetParam().skip ? 1 : 0;
  // Moves one millisecond per pass, so an overshoot comes from the counter's speed and not from
  // the step. The limit of 2000 keeps a count that never ends from hanging the test.
  for (int i = 0; i < 2000 && DI(0) == 0; ++i) {
    clocks.nowMs += 1;
    Pass();
  }
  EXPECT_EQ(DI(1), GetParam().counter);
}

// At triple speed the counter reads 798 after 266 ms and 801 after 267, so it passes 800 without
// meeting it and 801 must stay. A counter set to 900 is likewise not pulled back to 800.
INSTANTIATE_TEST_SUITE_P(
    Table, CountEnds,
    ::testing::Values(CountEndCase{"StoppedCounter", "Count 800", false, 800},
                      CountEndCase{"SkippedCount", "CountStart\nCount 800", true, 800},
                      CountEndCase{"ReachedCountKeepsItsOvershoot",
                                   "CountStart\nCountXspeed 3000\nCount 800", false, 801},
                      CountEndCase{"CounterAlreadyBeyond", "SetCountTime 900\nCount 800", false,
                                   900}),
    testing::CaseName());

// One family of counter commands: a process's own or the shared one.
struct CounterFamily {
  const char* name;
  const char* start;
  const char* stop;
  const char* pause;
  const char* speed;
  const char* get;
  const char* set;
  bool shared;
};

// Runs the same steps on either counter; State and CounterClock pick the process's own or the
// shared one. The states are 0 for stopped, 1 for running and 2 for paused.
class CounterStates : public WaitCounterTest, public ::testing::WithParamInterface<CounterFamily> {
 protected:
  // Each command is loaded as a script of its own, so the steps rely on the counter surviving a
  // new load.
  void RunLine(const std::string& line) {
    LoadScript(line + "\nstop: GOTO stop");
    Pass();
  }
  std::uint8_t State() { return GetParam().shared ? vm.allCountState : Frame().countState; }
  Clock& CounterClock() { return GetParam().shared ? vm.allCountClock : Frame().countClock; }
};

TEST_P(CounterStates, StartPauseResumeAndStop) {
  const CounterFamily& f = GetParam();
  RunLine(std::string(f.pause) + " 1");
  EXPECT_EQ(State(), 0);  // a stopped counter is not paused
  RunLine(f.start);
  EXPECT_EQ(State(), 1);
  EXPECT_TRUE(CounterClock().Running());
  RunLine(std::string(f.pause) + " 1");
  EXPECT_EQ(State(), 2);
  EXPECT_FALSE(CounterClock().Running());
  // The counter is paused here, so the 700 is read back exactly even for a counter that does not
  // follow the fake time.
  RunLine(std::string(f.set) + " 700");
  RunLine(std::string(f.get) + " DI[1]");
  EXPECT_EQ(DI(1), 700);
  RunLine(std::string(f.pause) + " 0");
  EXPECT_EQ(State(), 1);
  RunLine(std::string(f.speed) + " 2500");
  EXPECT_DOUBLE_EQ(CounterClock().Rate(), 2.5);
  // Starting a counter that already runs begins it again and drops the speed of 2.5 set just
  // before.
  RunLine(f.start);  // from 0 at normal speed
  RunLine(std::string(f.get) + " DI[2]");
  // The shared counter is not on the fake clock and may have moved since the start, hence a bound
  // here and an exact 0 only for the process's own counter.
  EXPECT_LT(DI(2), 700);
  EXPECT_DOUBLE_EQ(CounterClock().Rate(), 1.0);
  RunLine(f.stop);
  EXPECT_EQ(State(), 0);
  EXPECT_FALSE(CounterClock().Running());
  if (!f.shared) {
    EXPECT_EQ(DI(2), 0);  // the fake time has not moved
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CounterStates,
    ::testing::Values(CounterFamily{"Process", "CountStart", "CountStop", "CountPouse",
                                    "CountXspeed", "GetCountTime", "SetCountTime", false},
                      CounterFamily{"Shared", "AllCountStart", "AllCountStop", "AllCountPouse",
                                    "AllCountXspeed", "GetAllCountTime", "SetAllCountTime", true}),
    testing::CaseName());

// The naming goes both ways: process 4 sets the time and speed of process 0, while process 0 sets
// and reads the counter of process 4. That counter was never started, so it still reads 55.
TEST_F(WaitCounterTest, ExFormsActOnTheNamedProcess) {
  AddSeen(2, "SetCountTimeEx 0, 1234\nCountXspeedEx 0, 500\nstop: GOTO stop");
  LoadScript(
      "CountStart\nSubProc 4, 2\nSetCountTimeEx 4, 55\nGetCountTimeEx 4, DI[1]\n"
      "stop: GOTO stop");
  Pass(5);
  EXPECT_EQ(DI(1), 55);
  EXPECT_DOUBLE_EQ(Frame().countClock.Rate(), 0.5);
  // Counter 0 is running, but the fake time has not moved, so it reads exactly what process 4 set.
  EXPECT_EQ(static_cast<std::int32_t>(ReadScaledClock(Frame().countClock)), 1234);
  EXPECT_TRUE(ErrorBoxes().empty());
}

struct RefusedCase {
  const char* name;
  const char* command;
  const char* box;
};

class RefusedExProcesses : public WaitCounterTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

// The counter runs at 10 with the fake time standing still, so any change to its state, speed or
// value comes from the refused command. DI[0] shows that the script goes on after the box.
TEST_P(RefusedExProcesses, AreReportedAndChangeNothing) {
  LoadScript("CountStart\nSetCountTime 10\n" + std::string(GetParam().command) +
             "\nDI[0] = 1\nstop: GOTO stop");
  // 77 would be overwritten if the refused GetCountTimeEx still stored a result.
  DI(1) = 77;
  Pass(4);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{GetParam().box});
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(DI(1), 77);
  EXPECT_EQ(Frame().countState, 1);
  EXPECT_DOUBLE_EQ(Frame().countClock.Rate(), 1.0);
  EXPECT_EQ(static_cast<std::int32_t>(ReadScaledClock(Frame().countClock)), 10);
}

// 256 and -1 lie outside the process table; 7 and 9 are inside it but no process was started
// there.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedExProcesses,
    ::testing::Values(RefusedCase{"PauseOutsideTheTable", "CountPouseEx 256, 1",
                                  "CountPouseEx(256)：存在しないプロセス番号です"},
                      RefusedCase{"SpeedNegative", "CountXspeedEx -1, 2000",
                                  "CountXspeedEx(-1)：存在しないプロセス番号です"},
                      RefusedCase{"GetFromAFreeSlot", "GetCountTimeEx 7, DI[1]",
                                  "GetCountTimeEx(7)：存在しないプロセス番号です"},
                      RefusedCase{"SetOnAFreeSlot", "SetCountTimeEx 9, 5",
                                  "SetCountTimeEx(9)：存在しないプロセス番号です"}),
    testing::CaseName());

// A wait interrupted by a call stands still during the call and goes on after the return.
TEST_F(WaitCounterTest, AWaitRunsOnAfterACall) {
  // The called part marks its start in DI[1] and then loops until the test sets DI[2], which lets
  // time pass while the call is open.
  LoadScript(
      "Wait 1000\nDI[0] = 1\nstop: GOTO stop\nside: DI[1] = 1\nwhile{ DI[2] == 0\n}\n"
      "return");
  Pass();
  Advance(600);
  vm.callRequest.pending = 1;
  vm.callRequest.kind = 10;
  vm.callRequest.target = 0;
  vm.callRequest.seenNo = 1;
  std::strcpy(vm.callRequest.label.data(), "side");
  Pass();
  // Three times the length of the wait; none of it may count, because the wait stands still during
  // the call.
  Advance(3000);
  EXPECT_EQ(DI(1), 1);
  DI(2) = 1;
  Pass(4);  // the loop ends and the call returns
  ASSERT_TRUE(vm.slots[0].callStack.empty());
  EXPECT_EQ(Frame().waitRunning, 1);
  // 600 ms before the call and 399 after it make 999, so the wait must hold for one more.
  Advance(399);
  EXPECT_EQ(DI(0), 0);
  Advance(1);
  Pass();
  EXPECT_EQ(DI(0), 1);
}

// The decide stays for the next command: it clears only after two input passes.
TEST_F(WaitCounterTest, AnInputWaitLeavesTheDecide) {
  LoadScript("WaitInput 5000\nDI[0] = 1\nstop: GOTO stop");
  Pass(2);
  engine.input.decideInput = 1;
  // Ends the wait but leaves decideInput set; the pass after this one clears it.
  Pass();
  EXPECT_FALSE(engine.sched.mainProcWaiting);
  EXPECT_NE(engine.input.decideInput, 0);
  Pass();
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(engine.input.decideInput, 0);
}

// A click requested before the wait began belongs to an earlier wait.
TEST_F(WaitCounterTest, AnEarlierClickRequestDoesNotEndAnInputWait) {
  for (const char* wait : {"WaitInput 5000", "StopInput"}) {
    SCOPED_TRACE(wait);
    DI(0) = 0;
    LoadScript(std::string(wait) + "\nDI[0] = 1\nstop: GOTO stop");
    // Requested before the first pass, so the wait has not begun and must not take it as its own.
    // The same request made again during the wait ends it and is then cleared.
    vm.clickRequest = 1;
    Pass(3);
    EXPECT_EQ(DI(0), 0);
    vm.clickRequest = 1;
    Pass(2);
    EXPECT_EQ(DI(0), 1);
    EXPECT_EQ(vm.clickRequest, 0);
  }
}

// With auto mode on, a pass of the waiting StopInput moves autoState from 0 to 1. A state of 3
// ends the wait, and the command does not reset it.
TEST_F(WaitCounterTest, StopInputArmsTheAutomaticClickAndLeavesItsState) {
  LoadScript("StopInput\nDI[0] = 1\nstop: GOTO stop");
  Pass(2);
  EXPECT_EQ(vm.autoState, 0);  // auto mode is off
  vm.autoModeOn = 1;
  Pass();
  EXPECT_EQ(vm.autoState, 1);
  vm.autoState = 3;
  Pass(2);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(vm.autoState, 3);
}

// Four passes for four commands: no wait may take an extra pass when no effect is running.
TEST_F(WaitCounterTest, EffectWaitsWithoutRunningEffectsEndAtOnce) {
  LoadScript("WaitEffect\nD_WaitEffectInput\nD_WaitEffectInputNotSkip\nDI[0] = 1\nstop: GOTO stop");
  Pass(4);
  EXPECT_EQ(DI(0), 1);
  EXPECT_FALSE(engine.sched.mainProcWaiting);
}

}  // namespace
}  // namespace ruvo
