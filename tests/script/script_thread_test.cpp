// The scheduler's passes over the process table, the pacing of the passes and the sub-process
// thread around a blocking call of process 0.
#include "script/script_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/time.h"
#include "base/worker_protocol.h"
#include "graphics/display_manager.h"
#include "script/button_hit_test.h"
#include "script/button_state.h"
#include "script/command_registry.h"
#include "script/command_table.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/operands.h"
#include "script/process_commands.h"
#include "script/scheduling_fixture.h"

namespace ruvo {
namespace {

using SchedulerTest = testing::SchedulingFixture;

TEST_F(SchedulerTest, WithoutSubProcessesAPassRunsOneInstructionOfProcessZero) {
  LoadScript("DI[0] = 1\nDI[0] = 2\nNOP");
  Pass(1);
  EXPECT_EQ(DI(0), 1);
}

TEST_F(SchedulerTest, ASubProcessStartedByProcessZeroRunsInTheSamePass) {
  AddSeen(2, "DI[1] = DI[0] + 1\nw: GOTO w");
  LoadScript("SubProc 1, 2\nDI[0] = 5\nNOP");
  Pass(1);
  EXPECT_EQ(DI(1), 1);  // after process 0's SubProc, before its next instruction
  EXPECT_EQ(DI(0), 0);
}

TEST_F(SchedulerTest, PriorityKeepsThePassOnOneProcessUntilItIsLowered) {
  AddSeen(2,
          "ProcPriorityON\nDI[1] = DI[0]\nDI[2] = 1\nDI[2] = 2\nProcPriorityOFF\nDI[3] = DI[0]\nw: "
          "GOTO w");
  LoadScript("SubProc 2, 2\nloop: DI[0] = DI[0] + 1\nGOTO loop");
  Pass(1);
  EXPECT_EQ(DI(2), 2);
  EXPECT_EQ(DI(1), 0);
  EXPECT_EQ(DI(3), 0);
  EXPECT_EQ(engine.sched.procPriorityCount, 0);
  Pass(1);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(DI(3), 1);
}

TEST_F(SchedulerTest, ADrawingCommandAndItsDispRunInOnePass) {
  AddSeen(2, "ShowOBJ 1, 1\nDI[1] = 1\nDisp\nDI[2] = 1");
  LoadScript("SubProc 1, 2\nDI[0] = 1\nNOP");
  Pass(1);
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(DI(2), 0);
  EXPECT_EQ(DI(0), 0);
}

struct UncommittedCase {
  const char* name;
  const char* script;
  bool halts;
};

class UncommittedDrawing : public SchedulerTest,
                           public ::testing::WithParamInterface<UncommittedCase> {};

// A process that cannot reach its Disp any more ends the repetition: the pass returns.
TEST_P(UncommittedDrawing, EndsWhenTheProcessCannotGoOn) {
  AddSeen(2, GetParam().script);
  LoadScript("SubProc 1, 2\nNOP\nNOP");
  Pass(1);
  EXPECT_NE(engine.displayManager.frame.drawChangePending, 0);
  EXPECT_EQ(vm.halted, GetParam().halts);
  EXPECT_EQ(vm.slots[1].frame == nullptr, !GetParam().halts);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UncommittedDrawing,
    ::testing::Values(UncommittedCase{"FailedJump", "ShowOBJ 1, 1\nJump 9", true},
                      UncommittedCase{"ReleasedItself", "ShowOBJ 1, 1\nReleaseProc", false}),
    testing::CaseName());

// GameEnd stand-ins: what they saw of the sub-process, which counts DI[1] up.
struct GameEndView {
  std::int32_t countAtBlockEnd = -1;
  std::int32_t countAfterwards = -1;
  std::uint16_t currentProc = 0xFFFF;
  std::uint32_t instructionStart = 0;
  std::uint8_t threadState = 0xFF;
};
GameEndView gameEndView;
std::uint32_t gameEndStart = 0;

// The count as the sub-process last saw it, published by its NOP stand-in: the blocked GameEnd
// waits on this instead of reading the cell that the sub-process thread writes.
struct PublishedCount {
  std::mutex lock;  // guards `value`
  std::condition_variable changed;
  std::int32_t value = 0;
};
PublishedCount publishedCount;

constexpr auto kPatience = std::chrono::seconds(10);
constexpr std::uint32_t kLookAgainMs = 20;

// NOP stand-in, run by whichever thread runs the process: publishes DI[1].
void PublishCount(ScriptVm& vm) {
  {
    const std::lock_guard hold(publishedCount.lock);
    publishedCount.value = vm.variables.IntCells(VarArray::DI)[1];
  }
  publishedCount.changed.notify_all();
}

void RecordAfterwards(ScriptVm& vm) {
  gameEndView.countAtBlockEnd = vm.variables.IntCells(VarArray::DI)[1];
  gameEndView.currentProc = vm.currentProc;
  gameEndView.instructionStart = vm.instructionStart;
  gameEndView.threadState = vm.engine.sched.subProcThreadState;
  SleepMs(kLookAgainMs);
  gameEndView.countAfterwards = vm.variables.IntCells(VarArray::DI)[1];
}

// Blocks until the sub-process has counted to 3.
void BlockingGameEnd(ScriptVm& vm) {
  gameEndStart = vm.instructionStart;
  FetchInt(vm);
  {
    const BlockingMainCall blocked(vm);
    std::unique_lock hold(publishedCount.lock);
    publishedCount.changed.wait_for(hold, kPatience, [] { return publishedCount.value >= 3; });
  }
  RecordAfterwards(vm);
}

// Never marks itself blocked.
void QuickGameEnd(ScriptVm& vm) {
  gameEndStart = vm.instructionStart;
  FetchInt(vm);
  RecordAfterwards(vm);
}

struct GameEndCase {
  const char* name;
  CommandHandler handler;
  bool subProcessRuns;
};

class GameEndWithSubProcess : public SchedulerTest,
                              public ::testing::WithParamInterface<GameEndCase> {
 protected:
  GameEndWithSubProcess()
      : commands(vm, {{kOpcodeGameEnd, GetParam().handler}, {kOpcodeNop, PublishCount}}) {
    gameEndView = {};
    publishedCount.value = 0;
  }
  testing::StandInCommands commands;
};

// The sub-processes run only while process 0 is marked blocked, and no longer once it goes on.
TEST_P(GameEndWithSubProcess, RunsTheSubProcessesOnlyWhileBlocked) {
  AddSeen(2, "loop: DI[1] = DI[1] + 1\nNOP\nGOTO loop");
  LoadScript("SubProc 1, 2\nGameEnd 0\nNOP\nNOP");
  const std::int32_t workers = engine.workers.liveWorkerCount;
  Pass(1);
  ASSERT_EQ(DI(1), 1);
  Pass(1);
  if (GetParam().subProcessRuns) {
    EXPECT_GE(gameEndView.countAtBlockEnd, 3);
  } else {
    EXPECT_EQ(gameEndView.countAtBlockEnd, 1);
  }
  EXPECT_EQ(gameEndView.countAfterwards, gameEndView.countAtBlockEnd);
  EXPECT_EQ(gameEndView.currentProc, 0);
  EXPECT_EQ(gameEndView.instructionStart, gameEndStart);
  EXPECT_EQ(engine.sched.subProcThreadState, kSubProcThreadNone);
  EXPECT_EQ(engine.workers.liveWorkerCount, workers);
  EXPECT_EQ(Frame().ip, CodeAt(19));  // past GameEnd: process 0 goes on
}

INSTANTIATE_TEST_SUITE_P(Table, GameEndWithSubProcess,
                         ::testing::Values(GameEndCase{"Blocking", BlockingGameEnd, true},
                                           GameEndCase{"Quick", QuickGameEnd, false}),
                         testing::CaseName());

TEST_F(SchedulerTest, TheExitQuestionWithASubProcessLeavesNoThreadBehind) {
  AnswerBoxes("No");
  AddSeen(2, "loop: DI[1] = DI[1] + 1\nGOTO loop");
  LoadScript("SubProc 1, 2\nNOP\nNOP\nNOP");
  Pass(1);
  engine.input.pendingInterrupt = SYSREQ_EXIT_PROMPT;
  Pass(1);
  EXPECT_EQ(engine.input.pendingInterrupt, 0);
  EXPECT_EQ(ErrorBoxes().size(), 1u);
  EXPECT_FALSE(vm.halted);
  EXPECT_EQ(engine.sched.subProcThreadState, kSubProcThreadNone);
  EXPECT_EQ(vm.currentProc, 1);  // the pass went on to the sub-process after process 0
}

constexpr std::uint16_t kOpcodeWait = 0x0A4A;
constexpr std::uint16_t kOpcodeStopInput = 0x0A4E;

// How often the real command ran, counted by a stand-in that runs it.
std::atomic<int> waitRuns{0};
template <std::uint16_t opcode>
void CountedRun(ScriptVm& vm) {
  waitRuns += 1;
  ProgramCommands().HandlerOf(opcode)(vm);
}

// The script thread's scheduler on a thread of its own, stopped with the engine's workers.
class SleepingScheduler : public SchedulerTest {
 protected:
  SleepingScheduler()
      : counted(vm, {{kOpcodeWait, CountedRun<kOpcodeWait>},
                     {kOpcodeStopInput, CountedRun<kOpcodeStopInput>}}) {
    waitRuns = 0;
  }
  ~SleepingScheduler() override { Stop(); }
  void Start() {
    scheduler = std::thread([this] { RunScheduler(vm); });
  }
  void Stop() {
    engine.workers.Stop();
    if (scheduler.joinable()) scheduler.join();
  }
  // Milliseconds until DI[0] became 1 (at most ten seconds).
  double MsUntilDone() {
    const std::int64_t start = PerformanceCounter();
    for (int i = 0; i < 10'000 && DI(0) != 1; ++i) SleepMs(1);
    return (PerformanceCounter() - start) / 1e6;
  }

  testing::StandInCommands counted;
  std::thread scheduler;
};

// The passes an instruction runs over the next 100 ms, once the first sleep has surely come: a
// first pass slower than the pacing's millisecond (a slow build, a busy machine) leaves up to 300
// passes before it, as the pacing allows.
int RunsOverAHundredMs() {
  SleepMs(150);
  const int before = waitRuns;
  SleepMs(100);
  return waitRuns - before;
}

TEST_F(SleepingScheduler, AWaitOfProcessZeroSleepsUntilItsEnd) {
  LoadScript("Wait 600\nDI[0] = 1\nLoop");
  Start();
  // About one pass per millisecond would be 100; the sleep takes one or two.
  EXPECT_LE(RunsOverAHundredMs(), 3);
  EXPECT_GE(MsUntilDone(), 250);
  EXPECT_EQ(DI(0), 1);
}

TEST_F(SleepingScheduler, ADecideWakesAWaitForInputAtOnce) {
  LoadScript("StopInput\nDI[0] = 1\nLoop");
  Start();
  EXPECT_LE(RunsOverAHundredMs(), 3);
  engine.input.decideInput = kDecideArrived;
  engine.scriptWake.Notify();
  // Well before the longest sleep would have ended.
  EXPECT_LT(MsUntilDone(), kLongestPassSleepMs * 0.8);
  EXPECT_EQ(DI(0), 1);
}

// A set button lets a waiting game sleep while nothing it tests changes; a new hover (the button
// thread wakes the script when it sets one) is taken at once, and a changed gate keeps the passes
// going until the button thread has tested it.
TEST_F(SleepingScheduler, ASetButtonSleepsUntilItsHoverOrWhatItTestsChanges) {
  LoadScript("StopInput\nDI[0] = 1\nLoop");
  ButtonState& buttons = engine.buttons;
  buttons.buttonActiveCount = 1;
  buttons.testedGate = CurrentHitTestGate(engine);
  Start();
  EXPECT_LE(RunsOverAHundredMs(), 3);

  buttons.hoveredButton = 0;
  engine.scriptWake.Notify();
  const std::int64_t start = PerformanceCounter();
  while (buttons.prevHoveredButton.load() != 0 && PerformanceCounter() - start < 2'000'000'000)
    SleepMs(1);
  EXPECT_EQ(buttons.prevHoveredButton.load(), 0) << "the hover reached the interpreter";
  EXPECT_LT((PerformanceCounter() - start) / 1e6, kLongestPassSleepMs * 0.8);

  // A pass changed what the button thread tests, and the thread has not tested it yet.
  buttons.testedGate = 0;
  engine.scriptWake.Notify();
  EXPECT_GE(RunsOverAHundredMs(), 20) << "about a pass a millisecond";
}

TEST_F(SleepingScheduler, ABusySubProcessKeepsThePassesGoing) {
  AddSeen(2, "loop: DI[1] = DI[1] + 1\nGOTO loop");
  LoadScript("SubProc 1, 2\nWait 100\nDI[0] = 1\nLoop");
  Start();
  MsUntilDone();
  EXPECT_GE(waitRuns, 20) << "about a pass a millisecond while the sub-process runs";
}

// The pacer on a clock that moves only while it sleeps: what it sleeps shows its rules.
class PacerTest : public ::testing::Test {
 protected:
  PassPacer MakePacer() {
    return PassPacer(engine, {[this] { return now; }, [this] { now += 1; }, nullptr});
  }
  std::uint32_t SleptOver(PassPacer& pacer, int passes) {
    const std::uint32_t start = now;
    for (int i = 0; i < passes; ++i) pacer.AfterPass();
    return now - start;
  }
  std::uint32_t SleptOver(PassPacer& pacer, const PassWake& wake) {
    const std::uint32_t start = now;
    pacer.AfterPass(wake);
    return now - start;
  }
  Engine engine;
  std::uint32_t now = 1000;
};

struct PacingCase {
  const char* name;
  bool skipping;
  bool mainWaits;
  int passes;
  std::uint32_t sleptMs;
};

class Pacing : public PacerTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(Pacing, SleepsAsTheRulesSay) {
  engine.input.skipActive = GetParam().skipping ? 1 : 0;
  engine.sched.mainProcWaiting = GetParam().mainWaits;
  PassPacer pacer = MakePacer();
  EXPECT_EQ(SleptOver(pacer, GetParam().passes), GetParam().sleptMs);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pacing,
    ::testing::Values(
        // One sleep after every 301 passes (the first after 302: the count starts at 0).
        PacingCase{"BusyPassesYieldAfter301", false, false, 301, 0},
        PacingCase{"BusyPassesYieldOnce", false, false, 302, 1},
        PacingCase{"BusyPassesYieldTwice", false, false, 603, 2},
        // A waiting process 0 gets a pass per millisecond; the first pass has nothing to wait for.
        PacingCase{"WaitingMainOnePassPerMs", false, true, 10, 9},
        // Skipping lets passes run freely, but a waiting process 0 sleeps 10 ms per pass.
        PacingCase{"SkippingNeverYields", true, false, 1000, 0},
        PacingCase{"SkippingAndWaiting", true, true, 4, 31}),
    testing::CaseName());

// A pacer whose long sleeps move the clock on to their deadline, unless the script was woken.
class LongSleepTest : public PacerTest {
 protected:
  PassPacer MakeWakingPacer() {
    return PassPacer(engine, {[this] { return now; }, [this] { now += 1; },
                              [this](std::uint64_t generation, std::int64_t deadline) {
                                if (generation != engine.scriptWake.Generation()) return;
                                const double ms = (deadline - PerformanceCounter()) / 1e6;
                                now += static_cast<std::uint32_t>(std::lround(ms));
                              }});
  }
};

struct LongSleepCase {
  const char* name;
  std::function<void(Engine&, PassWake&)> setUp;
  std::uint32_t sleptMs;
};

class LongSleeps : public LongSleepTest, public ::testing::WithParamInterface<LongSleepCase> {};

TEST_P(LongSleeps, FollowWhatThePassDeclared) {
  PassPacer pacer = MakeWakingPacer();
  pacer.AfterPass();  // the first pass sets the pass deadline a millisecond ahead
  engine.sched.mainProcWaiting = true;
  PassWake wake{
      .generation = engine.scriptWake.Generation(), .declared = 2, .deadline = DeadlineAfterMs(40)};
  GetParam().setUp(engine, wake);
  EXPECT_EQ(SleptOver(pacer, wake), GetParam().sleptMs);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LongSleeps,
    ::testing::Values(
        LongSleepCase{"UntilTheEarliestDeclaredEnd", [](Engine&, PassWake&) {}, 40},
        LongSleepCase{"AtMostTheLongestSleep",
                      [](Engine&, PassWake& w) { w.deadline = kNoDeadline; }, kLongestPassSleepMs},
        LongSleepCase{"AWakeUpLeavesTheStep", [](Engine& e, PassWake&) { e.scriptWake.Notify(); },
                      1},
        LongSleepCase{"AnInstructionWentOn", [](Engine&, PassWake& w) { w.undeclared = true; }, 1},
        LongSleepCase{"NothingDeclared", [](Engine&, PassWake& w) { w.declared = 0; }, 1},
        LongSleepCase{"ADecideLivesThroughItsPasses",
                      [](Engine& e, PassWake&) { e.input.decideInput = kDecideArrived; }, 1},
        LongSleepCase{"KeysAdvance", [](Engine& e, PassWake&) { e.input.keysAdvancing = true; }, 1},
        LongSleepCase{"AnInterruptWaits",
                      [](Engine& e, PassWake&) { e.input.pendingInterrupt = 5; }, 1},
        LongSleepCase{"Skipping", [](Engine& e, PassWake&) { e.input.skipActive = 1; }, 1},
        LongSleepCase{"DebugMode", [](Engine& e, PassWake&) { e.debug.debugMode = true; }, 1}),
    testing::CaseName());

TEST_F(PacerTest, TheOneShotWaitIsClearedBySleeping) {
  PassPacer pacer = MakePacer();
  pacer.AfterPass();
  engine.sched.mainProcWaitOnce = true;
  EXPECT_EQ(SleptOver(pacer, 1), 1u);
  EXPECT_FALSE(engine.sched.mainProcWaitOnce);
  EXPECT_EQ(SleptOver(pacer, 1), 0u);
}

}  // namespace
}  // namespace ruvo
