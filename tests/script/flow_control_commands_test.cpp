// The flow-control commands through assembled scripts: blocks, label jumps, calls and returns,
// jumps to other Seens, and what a missing target does.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "script/engine.h"
#include "script/jumps.h"
#include "script/key_interrupts.h"
#include "script/scheduling_fixture.h"
#include "shell/debug/debug_ini.h"
#include "shell/shutdown.h"
#include "support/headless_events.h"

namespace ruvo {
namespace {

// Enough instructions for every script below to reach its "stop" loop.
constexpr int kRunToStop = 500;

// Loads assembled text as Seen 1 and runs it in process 0; the tests then read the outcome from
// the DI cells, the running frame, the call stack and the event log.
class FlowControlTest : public testing::SchedulingFixture {
 protected:
  // Runs `source` in process 0 until it spins in the "stop" loop appended to it.
  void RunToStop(const std::string& source) {
    // The appended loop keeps the process inside its code, so the run uses up its budget without
    // reaching the end of the data. Scripts may jump to `stop` themselves, as the call cases do so
    // as not to fall into their own subroutines; a source must therefore leave that label name
    // free.
    LoadScript(source + "\nstop: GOTO stop");
    Run(kRunToStop);
  }
  std::array<std::int32_t, 4> FirstCells() { return {DI(0), DI(1), DI(2), DI(3)}; }
  // Compares whole event lines, so a caller has to give the exact text with its spacing. The log
  // is read afresh on each call, which lets a test look again after running further.
  bool HasEvent(const std::string& wanted) const {
    for (const std::string& event : testing::ReadHeadlessEvents(temp / "events.log")) {
      if (event == wanted) return true;
    }
    return false;
  }
};

// A cell that the script does not touch is expected to be 0, so a branch that ran by mistake shows
// up as a stray value.
struct FlowCase {
  const char* name;
  const char* source;
  std::array<std::int32_t, 4> cells;  // DI[0] .. DI[3] afterwards
};

class FlowCases : public FlowControlTest, public ::testing::WithParamInterface<FlowCase> {};

// ContinueAndBreak shows how the cells record the path: DI[0] counts 1 to 6, and DI[1] is raised
// only in rounds 1, 2, 4 and 5, because round 3 continues and round 6 breaks before the addition.
// That gives {6, 4, 1, 0}. In the nested loops the inner break ends one round of the inner loop
// for each of the three outer rounds, hence {3, 3, 0, 0}.
TEST_P(FlowCases, RunAsWritten) {
  RunToStop(GetParam().source);
  EXPECT_EQ(FirstCells(), GetParam().cells);
  EXPECT_FALSE(vm.halted);
  EXPECT_TRUE(ErrorBoxes().empty());
  // Cells alone would not show a return that jumped back but left its caller's entry behind.
  EXPECT_TRUE(vm.slots[0].callStack.empty());
}

// DI[7] is 0 throughout: conditions on it are known.
INSTANTIATE_TEST_SUITE_P(
    Table, FlowCases,
    ::testing::Values(
        FlowCase{
            "FalseIfRunsElse", "if{ DI[7] == 1\nDI[0] = 1\n} else{\nDI[1] = 1\n}", {0, 1, 0, 0}},
        FlowCase{"TrueIfSkipsElse",
                 "if{ DI[7] == 0\nDI[0] = 1\n} else{\nDI[1] = 1\n}\nDI[2] = 1",
                 {1, 0, 1, 0}},
        FlowCase{"InnerElseEndsBeforeOuterElse",
                 "if{ DI[7] == 0\nif{ DI[7] == 1\nDI[0] = 1\n} else{\nDI[1] = 1\n}\nDI[2] = 1\n"
                 "} else{\nDI[3] = 1\n}",
                 {0, 1, 1, 0}},
        FlowCase{"SkippedIfKeepsItsElse",
                 "if{ DI[7] == 1\nif{ DI[7] == 0\nDI[0] = 1\n}\n} else{\nDI[1] = 1\n}",
                 {0, 1, 0, 0}},
        FlowCase{"WhileFalseAtOnceRunsNothing",
                 "while{ DI[7] == 1\nDI[0] = 1\n}\nDI[1] = 1",
                 {0, 1, 0, 0}},
        FlowCase{"ContinueAndBreak",
                 "while{ DI[0] < 10\nDI[0] = DI[0] + 1\nif{ DI[0] == 3\ncontinue\n}\n"
                 "if{ DI[0] == 6\nbreak\n}\nDI[1] = DI[1] + 1\n}\nDI[2] = 1",
                 {6, 4, 1, 0}},
        FlowCase{"NestedLoopsBreakTheInnerOne",
                 "while{ DI[0] < 3\nDI[0] = DI[0] + 1\nwhile{ DI[7] == 0\nDI[1] = DI[1] + 1\n"
                 "break\n}\n}",
                 {3, 3, 0, 0}},
        FlowCase{"GotoSkips", "GOTO over\nDI[0] = 1\nover: DI[1] = 1", {0, 1, 0, 0}},
        FlowCase{"CallReturnsAfterTheCall",
                 "Call sub\nDI[1] = DI[0]\nGOTO stop\nsub: DI[0] = 5\nreturn",
                 {5, 5, 0, 0}},
        FlowCase{"NestedCalls",
                 "Call a\nDI[2] = 1\nGOTO stop\na: Call b\nDI[1] = DI[0] + 1\nreturn\n"
                 "b: DI[0] = 1\nreturn",
                 {1, 2, 1, 0}}),
    testing::CaseName());

// The offsets follow from the assembled sizes: Call takes 6 bytes and NOP takes 2, so the NOP lies
// at 6 and `sub` at 8. The call has to land on 8 and the return on 6, just past the Call.
TEST_F(FlowControlTest, CallStopsTheCallersWaitAndReturnStartsItAgain) {
  LoadScript("Call sub\nNOP\nsub: return");
  // The wait and the counter are set by hand as if both were under way, so that a single Call has
  // something to stop and something to leave running.
  Frame().waitRunning = 1;
  StartClock(Frame().waitClock, 1);
  Frame().countState = 1;
  StartScaledClock(Frame().countClock);
  engine.sched.mainProcWaiting = true;
  Run(1);
  EXPECT_FALSE(engine.sched.mainProcWaiting);
  ASSERT_EQ(vm.slots[0].callStack.size(), 1u);
  // The caller's frame now sits on the call stack, while Frame() gives the callee's new one. The
  // callee starts with no wait of its own, and the caller's flag comes back with its frame on
  // return.
  const ScriptFrame& caller = *vm.slots[0].callStack.back().frame;
  EXPECT_FALSE(caller.waitClock.Running());
  EXPECT_TRUE(caller.countClock.Running());  // the counter runs on during the call
  EXPECT_EQ(Frame().seen, &seen);
  EXPECT_EQ(Frame().ip, CodeAt(8));
  EXPECT_EQ(Frame().waitRunning, 0);

  Run(1);
  EXPECT_TRUE(vm.slots[0].callStack.empty());
  EXPECT_EQ(Frame().ip, CodeAt(6));
  EXPECT_EQ(Frame().waitRunning, 1);
  EXPECT_TRUE(Frame().waitClock.Running());
}

TEST_F(FlowControlTest, ReturnWithoutACallerShowsAPlainBoxAndGoesOn) {
  LoadScript("return\nDI[0] = 1\nNOP");
  // Both locks are set so that the two can be told apart: a return without a caller still releases
  // the input lock, but leaves the interrupt lock at 1.
  engine.input.loadInputLock = true;
  engine.input.loadInterruptLock[0] = 1;
  Run(2);
  EXPECT_EQ(DI(0), 1);
  EXPECT_FALSE(vm.halted);
  EXPECT_TRUE(HasEvent("messagebox  | 『return』命令の帰り先が不明です | OK -> OK"));
  EXPECT_FALSE(engine.input.loadInputLock);
  EXPECT_EQ(engine.input.loadInterruptLock[0], 1);
}

struct LoadReturnCase {
  const char* name;
  bool withCaller;
  std::uint8_t interruptLockAfter;
};

class LoadToReturnCases : public FlowControlTest,
                          public ::testing::WithParamInterface<LoadReturnCase> {};

// The return of a loaded game ends the load's interrupt locks only when it goes back to a caller.
TEST_P(LoadToReturnCases, EndTheLoadLocks) {
  LoadScript("Call sub\nNOP\nsub: LoadToReturn\nNOP");
  // Offset 8 is LoadToReturn, behind the 6-byte Call and the 2-byte NOP. Starting there reaches
  // the command with an empty call stack after one instruction; the other case needs two, the Call
  // and then LoadToReturn.
  if (!GetParam().withCaller) Frame().ip = CodeAt(8);
  engine.input.loadInputLock = true;
  engine.input.loadInterruptLock[0] = 1;
  engine.input.loadInterruptLock[1] = 1;
  Run(GetParam().withCaller ? 2 : 1);
  EXPECT_FALSE(engine.input.loadInputLock);
  EXPECT_EQ(engine.input.loadInterruptLock[0], GetParam().interruptLockAfter);
  EXPECT_EQ(engine.input.loadInterruptLock[1], GetParam().interruptLockAfter);
  EXPECT_TRUE(vm.slots[0].callStack.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, LoadToReturnCases,
                         ::testing::Values(LoadReturnCase{"ToACaller", true, 0},
                                           LoadReturnCase{"WithoutACaller", false, 1}),
                         testing::CaseName());

TEST_F(FlowControlTest, ReturnFromTheExitScriptEndsTheSystemCall) {
  LoadScript("NOP\nexit: return");
  ScriptFrame& caller = *vm.slots[0].frame;
  caller.countState = 1;  // its counter was stopped when the exit script was called
  // The call is built by hand in place of the engine's own: PushCall sets the current frame aside
  // and JumpToLabel points the new one at `exit` in Seen 1. The reference to the caller stays good
  // because the frame object itself is kept and put back, as the pointer comparison below checks.
  PushCall(vm, 0, CallKind::System);
  JumpToLabel(vm, 1, "exit");
  // The depth and the end mode stand as they would during a system call, so the single return has
  // to bring both back to 0.
  engine.sched.systemCallDepth = 1;
  engine.exit.gameEndMode = 1;
  Run(1);
  EXPECT_EQ(vm.slots[0].frame.get(), &caller);
  EXPECT_TRUE(caller.countClock.Running());
  EXPECT_EQ(engine.sched.systemCallDepth, 0);
  EXPECT_EQ(engine.exit.gameEndMode, 0);
}

TEST_F(FlowControlTest, FarCallsGoToAnotherSeenAndComeBack) {
  AddSeen(2, "DI[0] = DI[0] + 9\nreturn\nsub: DI[0] = DI[0] + 4\nreturn");
  RunToStop("FarCall 2\nFarCallLabel 2, \"sub\"");
  // 9 + 4: the plain call starts at the Seen's first instruction and adds 9, and the label call
  // enters at `sub` and adds only 4. Entering at the top both times would give 18.
  EXPECT_EQ(DI(0), 13);
  EXPECT_EQ(Frame().seenNo, 1);
  EXPECT_TRUE(vm.slots[0].callStack.empty());
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(FlowControlTest, JumpsLeaveTheWaitStateBehind) {
  AddSeen(2, "DI[0] = 2\nthere: DI[1] = 3");
  // Each round loads the script anew and sets the wait state again, since the jump of the round
  // before has cleared it. Only the jump itself runs in a round, so no instruction of Seen 2 has
  // been carried out yet.
  for (const char* jump : {"Jump 2", "JumpLabel 2, \"there\""}) {
    SCOPED_TRACE(jump);
    LoadScript(jump);
    Frame().elsePending = 1;
    Frame().waitRunning = 1;
    Frame().countState = 1;
    Frame().dispWaitActive = 1;
    StartClock(Frame().waitClock, 1);
    engine.sched.mainProcWaiting = true;
    Run(1);
    EXPECT_EQ(Frame().seenNo, 2);
    EXPECT_EQ(Frame().seen, &vm.seenFiles[1]);
    EXPECT_EQ(Frame().elsePending, 0);
    EXPECT_EQ(Frame().waitRunning, 0);
    EXPECT_EQ(Frame().countState, 0);
    EXPECT_EQ(Frame().dispWaitActive, 0);
    EXPECT_FALSE(Frame().waitClock.Running());
    EXPECT_FALSE(engine.sched.mainProcWaiting);
  }
  // This continues from the last round, the JumpLabel one, and runs the instruction at `there`.
  Run(1);
  EXPECT_EQ(DI(0), 0);  // the label form went past the Seen's first instruction
  EXPECT_EQ(DI(1), 3);
}

struct MissingTargetCase {
  const char* name;
  const char* source;
  const char* box;
};

class MissingTargets : public FlowControlTest,
                       public ::testing::WithParamInterface<MissingTargetCase> {};

// The running process's own jump to nowhere is reported once and closes the program.
TEST_P(MissingTargets, AreReportedAndHalt) {
  AddSeen(2, "NOP");
  // Seen 3 is listed but holds no code, and must give the same message as Seen 9, which is not
  // listed at all.
  vm.seenFiles.emplace_back().seenNo = 3;  // a Seen whose file could not be read
  LoadScript(GetParam().source);
  // Three steps are more than the one jump needs. A process that was not halted would go on, and a
  // repeated report would make the list of boxes longer than the single entry expected.
  Run(3);
  EXPECT_TRUE(vm.halted);
  EXPECT_EQ(Frame().seen, nullptr);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{GetParam().box});
  EXPECT_EQ(engine.exit.exitMode, kExitByGameEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingTargets,
    ::testing::Values(
        MissingTargetCase{"Jump", "Jump 9",
                          "ジャンプ先テキストデータが見つかりません　『seen0009』"},
        MissingTargetCase{"JumpToASeenWithoutData", "Jump 3",
                          "ジャンプ先テキストデータが見つかりません　『seen0003』"},
        MissingTargetCase{"JumpLabel", "JumpLabel 2, \"nowhere\"",
                          "ジャンプ先ラベルが見つかりません　『seen0002 \"nowhere\"』"},
        MissingTargetCase{"FarCall", "FarCall 9",
                          "ジャンプ先テキストデータが見つかりません　『seen0009』"},
        MissingTargetCase{"FarCallLabel", "FarCallLabel 2, \"nowhere\"",
                          "ジャンプ先ラベルが見つかりません　『seen0002 \"nowhere\"』"}),
    testing::CaseName());

// Two calls leave two callers on the stack. Releasing them must not swap the frame: the code after
// ReleaseCallStack goes on in `b`, and the later return finds no caller and shows the plain box.
TEST_F(FlowControlTest, ReleaseCallStackForgetsEveryCallerAndKeepsTheFrame) {
  LoadScript("Call a\na: Call b\nb: ReleaseCallStack\nDI[0] = 1\nreturn\nNOP");
  Run(2);
  ASSERT_EQ(vm.slots[0].callStack.size(), 2u);
  const ScriptFrame* current = vm.slots[0].frame.get();
  // Set by hand so that the check below shows the release clearing it.
  engine.sched.mainProcWaiting = true;
  Run(2);
  EXPECT_TRUE(vm.slots[0].callStack.empty());
  EXPECT_EQ(vm.slots[0].frame.get(), current);
  EXPECT_EQ(DI(0), 1);
  EXPECT_FALSE(engine.sched.mainProcWaiting);
  Run(1);
  EXPECT_TRUE(HasEvent("messagebox  | 『return』命令の帰り先が不明です | OK -> OK"));
}

// After ReleaseCallStack the frame's counter reads as stopped: a Count ends at once (and sets the
// counter to its time) instead of waiting on a stopwatch that no longer runs.
TEST_F(FlowControlTest, ReleaseCallStackLeavesTheCounterStopped) {
  // DI[0] is set after the Count, so a 1 there shows that Count finished within the run's budget;
  // DI[1] then reads back the time the counter was given.
  RunToStop("Call a\na: CountStart\nReleaseCallStack\nCount 60000\nGetCountTime DI[1]\nDI[0] = 1");
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(DI(1), 60000);
  EXPECT_EQ(Frame().countState, kCountStopped);
  EXPECT_EQ(Frame().waitRunning, 0);
  EXPECT_FALSE(Frame().countClock.Running());
}

struct DebugBlockCase {
  const char* name;
  bool debugMode;
  const char* source;
  std::array<std::int32_t, 4> cells;
};

class DebugBlocks : public FlowControlTest, public ::testing::WithParamInterface<DebugBlockCase> {};

// The contents of DebugIF{ run only in debug mode; an else{ after it runs when they do not.
TEST_P(DebugBlocks, RunOnlyInDebugMode) {
  // The mode has to be on before the script runs and stay on until it has finished, as the block
  // is entered or skipped on the way; it is switched off again before the checks.
  engine.debug.debugMode = GetParam().debugMode;
  RunToStop(GetParam().source);
  engine.debug.debugMode = false;
  EXPECT_EQ(FirstCells(), GetParam().cells);
  EXPECT_FALSE(vm.halted);
  EXPECT_TRUE(ErrorBoxes().empty());
}

// The second if{ looks for state left over from the DebugIF{ block: its condition holds in either
// mode, so DI[2] must be 1 and DI[3] 0 whichever half of the first block ran.
constexpr const char* kDebugBlockWithElse =
    "DebugIF{\nDI[0] = 1\n} else{\nDI[1] = 1\n}\nif{ DI[7] == 0\nDI[2] = 1\n} else{\nDI[3] = 1\n}";

INSTANTIATE_TEST_SUITE_P(
    Table, DebugBlocks,
    ::testing::Values(
        DebugBlockCase{"OutsideDebugModeTheElseRuns", false, kDebugBlockWithElse, {0, 1, 1, 0}},
        DebugBlockCase{"InDebugModeTheBlockRuns", true, kDebugBlockWithElse, {1, 0, 1, 0}},
        DebugBlockCase{"WithoutElseOnlyTheBlockIsSkipped",
                       false,
                       "DebugIF{\nDI[0] = 1\n}\nDI[1] = 1",
                       {0, 1, 0, 0}},
        DebugBlockCase{"NestedInAFalseIfNothingRuns",
                       true,
                       "if{ DI[7] == 1\nDebugIF{\nDI[0] = 1\n}\n} else{\nDI[1] = 1\n}",
                       {0, 1, 0, 0}}),
    testing::CaseName());

struct BadBlockTargetCase {
  const char* name;
  const char* source;
  const char* box;
};

class BadBlockTargets : public FlowControlTest,
                        public ::testing::WithParamInterface<BadBlockTargetCase> {};

// A block target past the end of the Seen (one that wraps the 32-bit position would run the
// header as code for ever) is a fatal script error, reported once.
TEST_P(BadBlockTargets, AreReportedAndHalt) {
  // The added line is what would run if the bad target were ignored, so DI[0] staying 0 shows that
  // execution did not simply fall through.
  LoadScript(std::string(GetParam().source) + "\nDI[0] = 1");
  const std::uint32_t before = CodeAt(0);
  Run(3);
  EXPECT_TRUE(vm.halted);
  EXPECT_EQ(DI(0), 0);
  // Catches a position that wrapped round. Added in 32 bits, 0xFFFFFFF0 moves back by 16 bytes,
  // which from the start of the script would land in front of its code.
  EXPECT_GE(Frame().ip, before);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{GetParam().box});
}

// The raw form writes the instruction words directly, so a target can be given that no block in
// the source leads to. The conditions on DI[7] are false to make the jump happen. Both kinds of
// bad target appear: huge ones that could wrap, and 100000, which is merely past the end. The box
// shows the target as an unsigned decimal, so 0x80000000 reads 2147483648.
INSTANTIATE_TEST_SUITE_P(
    Table, BadBlockTargets,
    ::testing::Values(BadBlockTargetCase{"FalseIf", "raw 0x0A3D cond DI[7] == 1, u32 0xFFFFFFF0",
                                         "ブロックの飛び先が範囲外です　『if{ 4294967280』"},
                      BadBlockTargetCase{"SkippedElse", "raw 0x0A3E u32 0xFFFFFFF0",
                                         "ブロックの飛び先が範囲外です　『else{ 4294967280』"},
                      BadBlockTargetCase{"FalseWhile", "raw 0x0A3F cond DI[7] == 1, u32 0x80000000",
                                         "ブロックの飛び先が範囲外です　『while{ 2147483648』"},
                      BadBlockTargetCase{"Break", "raw 0x0A40 u32 0, u32 0xFFFFFFF0",
                                         "ブロックの飛び先が範囲外です　『break 4294967280』"},
                      BadBlockTargetCase{"Continue", "raw 0x0A41 u32 100000",
                                         "ブロックの飛び先が範囲外です　『continue 100000』"},
                      BadBlockTargetCase{"EndOfAWhile", "raw 0xFFFE u16 0x0A3F, u32 0xFFFFFFF0",
                                         "ブロックの飛び先が範囲外です　『} 4294967280』"},
                      BadBlockTargetCase{"SkippedDebugBlock", "raw 0x0001 u32 0xFFFFFFF0",
                                         "ブロックの飛び先が範囲外です　『DebugIF{ 4294967280』"}),
    testing::CaseName());

TEST_F(FlowControlTest, InDebugModeTheTitleFollowsProcessZeroAcrossSeens) {
  // Titles are logged for a window, so one has to exist before the script runs.
  ASSERT_TRUE(window->CreateMainWindow("", 640, 480, 0));
  AddSeen(2, "return");
  LoadScript("FarCall 2\nNOP");
  // The line number belongs to the frame. The called frame starts at -1 and its title has no
  // number; the return brings back the caller's 12, which the second title shows.
  Frame().debugLine = 12;
  engine.debug.debugMode = true;
  Run(1);
  EXPECT_EQ(Frame().debugLine, -1);
  Run(1);
  engine.debug.debugMode = false;
  EXPECT_TRUE(HasEvent("window title   [Seen0002]"));
  EXPECT_TRUE(HasEvent("window title   [Seen0001 (12)]"));
}

}  // namespace
}  // namespace ruvo
