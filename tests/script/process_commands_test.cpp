// The process commands through assembled scripts run by the scheduler's passes.
#include "script/process_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/display_manager.h"
#include "script/engine.h"
#include "script/scheduling_fixture.h"

namespace ruvo {
namespace {

using ProcessCommandsTest = testing::SchedulingFixture;

// The name becomes the test's suffix through CaseName, and box is the full text of the one error
// box expected.
struct RefusedCase {
  const char* name;
  const char* command;
  const char* box;
};

class RefusedProcessNumbers : public ProcessCommandsTest,
                              public ::testing::WithParamInterface<RefusedCase> {};

// A refused command changes no slot, and process 0 goes on.
TEST_P(RefusedProcessNumbers, AreReportedAndChangeNothing) {
  // Seen 2 is a valid script, so a refusal can come only from the process number, and DI[1] would
  // give away a process that started after all.
  AddSeen(2, "DI[1] = 1");
  LoadScript(std::string(GetParam().command) + "\nDI[0] = 1\nstop: GOTO stop");
  // A pass runs one plain instruction per process, so three passes cover the command, the
  // assignment that shows process 0 going on, and the GOTO.
  Pass(3);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{GetParam().box});
  EXPECT_FALSE(vm.halted);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(DI(1), 0);
  EXPECT_EQ(vm.liveSubProcCount, 0);
  EXPECT_EQ(Frame().seen, &seen);
  for (std::size_t i = 0; i < kProcessCount; ++i) {
    // A lockedBy of -1 means unlocked; otherwise it holds the number of the locking process. Slot
    // 0 is left out of the frame check below because the main script lives there.
    EXPECT_EQ(vm.slots[i].lockedBy, -1) << i;
    if (i != 0) {
      EXPECT_EQ(vm.slots[i].frame, nullptr) << i;
    }
  }
}

// One text serves both for process 0 and for numbers out of range, whether SubProc or SubProcLabel
// was used.
constexpr const char* kNoSubProcess =
    "メインプロセス又は存在しないプロセス番号ですサブプロセス作成に失敗しました";
constexpr const char* kNoRelease =
    "メインプロセス又は存在しないプロセス番号です解放することは出来ません";

// Starting and releasing refuse 0 as the main process and 256 as out of range. LockProc 0 is
// refused here only because process 0 issues it itself; another process may lock process 0, as
// ALockedMainProcessRunsNothingUntilUnlocked shows.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedProcessNumbers,
    ::testing::Values(RefusedCase{"SubProcZero", "SubProc 0, 2", kNoSubProcess},
                      RefusedCase{"SubProcNegative", "SubProc -1, 2", kNoSubProcess},
                      RefusedCase{"SubProcLabel256", "SubProcLabel 256, 2, \"x\"", kNoSubProcess},
                      RefusedCase{"ReleaseProcInProcessZero", "ReleaseProc",
                                  "メインプロセスです解放することは出来ません"},
                      RefusedCase{"ReleaseProcToNoZero", "ReleaseProcToNo 0", kNoRelease},
                      RefusedCase{"ReleaseProcToNo256", "ReleaseProcToNo 256", kNoRelease},
                      RefusedCase{"LockProcSelf", "LockProc 0, 1",
                                  "LockProc(0)：対象に自分のプロセスを指定しました"},
                      RefusedCase{"LockProc256", "LockProc 256, 1",
                                  "LockProc(256)：存在しないプロセス番号です"},
                      RefusedCase{"LockProcNegative", "LockProc -1, 1",
                                  "LockProc(-1)：存在しないプロセス番号です"}),
    testing::CaseName());

TEST_F(ProcessCommandsTest, ASecondStartReplacesTheFirstScript) {
  AddSeen(2, "DI[1] = 1\nw: GOTO w");
  AddSeen(4, "DI[2] = 1\nw: GOTO w");
  LoadScript("SubProc 3, 2\nSubProc 3, 4\nstop: GOTO stop");
  // A process started in a pass is still visited in that pass. Pass 1 starts Seen 2 and sets
  // DI[1]; pass 2 puts Seen 4 into the same slot and sets DI[2]. Both scripts have run, but the
  // slot counts as one live process.
  Pass(3);
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(DI(2), 1);
  ASSERT_NE(vm.slots[3].frame, nullptr);
  EXPECT_EQ(vm.slots[3].frame->seenNo, 4);
  EXPECT_EQ(vm.liveSubProcCount, 1);
}

// Button hover scripts restart their process over and over; the count must not wrap to 0.
TEST_F(ProcessCommandsTest, RestartingAProcessManyTimesKeepsItCountedOnce) {
  AddSeen(2, "loop: DI[1] = DI[1] + 1\nGOTO loop");
  // With one count too many per restart, 65536 restarts would bring a 16-bit counter back to its
  // starting value, and the process would no longer be counted as it should.
  LoadScript("while{ DI[0] < 65536\nSubProc 3, 2\nDI[0] = DI[0] + 1\n}\nstop: GOTO stop");
  while (DI(0) < 65536 && !vm.halted) Pass();
  EXPECT_EQ(vm.liveSubProcCount, 1);
  const std::int32_t runs = DI(1);
  // The loop is two instructions long, the addition and the GOTO, so two passes raise DI[1] by
  // exactly one wherever the process stands.
  Pass(2);
  EXPECT_EQ(DI(1), runs + 1);  // the restarted process is still visited
}

TEST_F(ProcessCommandsTest, ReleaseProcEndsTheRunningProcessAtOnce) {
  AddSeen(2, "DI[1] = 1\nReleaseProc\nDI[2] = 1");
  LoadScript("SubProc 5, 2\nstop: GOTO stop");
  // Pass 1 sets DI[1] and pass 2 runs ReleaseProc. The remaining two passes would reach DI[2] = 1
  // if the process were still alive.
  Pass(4);
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(DI(2), 0);
  EXPECT_EQ(vm.slots[5].frame, nullptr);
  EXPECT_EQ(vm.liveSubProcCount, 0);
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(ProcessCommandsTest, ReleaseProcToNoEndsAProcessAndIgnoresAFreeSlot) {
  AddSeen(2, "w: GOTO w");
  // The second release of 5 meets a slot just freed, and 6 was never started; both must pass
  // without an error box.
  LoadScript(
      "SubProc 5, 2\nReleaseProcToNo 5\nReleaseProcToNo 5\nReleaseProcToNo 6\nstop: GOTO stop");
  Pass(1);
  // Set by hand, these two flags make process 5 look as if it were waiting at a Disp. Once it has
  // been released, the scheduler must not go on waiting for it.
  vm.slots[5].frame->dispWaitActive = 1;
  engine.sched.mainDispWaiting = true;
  Pass(3);
  EXPECT_EQ(vm.slots[5].frame, nullptr);
  EXPECT_EQ(vm.liveSubProcCount, 0);
  EXPECT_FALSE(engine.sched.mainDispWaiting);
  EXPECT_TRUE(ErrorBoxes().empty());
}

// Like a drawing command, GetProcOrgData keeps its process running until the next Disp.
TEST_F(ProcessCommandsTest, GetProcOrgDataReadsTheButtonsValueAndRunsOnToTheCommit) {
  AddSeen(2, "GetProcOrgData DI[1]\nDI[2] = 1\nDisp\nDI[3] = 1");
  LoadScript("stop: GOTO stop");
  // The process is started from C++ so that its frame is at hand to receive 42 before the first
  // pass.
  StartSubProcess(vm, 2, 2, std::nullopt).procOrgData = 42;
  // This one pass runs GetProcOrgData, the assignment to DI[2] and the Disp, which commits and
  // ends the process's turn; DI[3] has to wait for the next pass.
  Pass(1);
  EXPECT_EQ(DI(1), 42);
  EXPECT_EQ(DI(2), 1);
  EXPECT_EQ(DI(3), 0);
  EXPECT_EQ(engine.displayManager.frame.drawChangePending, 0);
}

TEST_F(ProcessCommandsTest, LockProcStopsAProcessAndItsCountersUntilUnlocked) {
  AddSeen(2, "loop: DI[1] = DI[1] + 1\nGOTO loop");
  LoadScript("SubProc 4, 2\nLockProc 4, 1\nNOP\nLockProc 4, 0\nstop: GOTO stop");
  Pass(1);
  ASSERT_EQ(DI(1), 1);
  ProcessSlot& slot = vm.slots[4];
  // The clocks are started by hand on the current frame and on a caller's frame on the call stack,
  // since a lock has to stop the counters of both.
  slot.frame->waitRunning = 1;
  StartClock(slot.frame->waitClock, 1);
  slot.frame->countState = 1;
  StartScaledClock(slot.frame->countClock);
  ScriptFrame& stacked =
      *slot.callStack.emplace_back(CallStackNode{std::make_unique<ScriptFrame>()}).frame;
  stacked.countState = 1;
  StartScaledClock(stacked.countClock);

  // Process 0 locks process 4 in the first of these passes, before process 4 gets its turn, and
  // runs the NOP in the second. DI[1] therefore stays at 1, and lockedBy names process 0.
  Pass(2);
  EXPECT_EQ(slot.lockedBy, 0);
  EXPECT_EQ(DI(1), 1);
  EXPECT_FALSE(slot.frame->waitClock.Running());
  EXPECT_FALSE(slot.frame->countClock.Running());
  EXPECT_FALSE(stacked.countClock.Running());

  // After the unlock, process 4 runs its pending GOTO in the same pass and the addition in the
  // next, which makes DI[1] 2.
  Pass(2);
  EXPECT_EQ(slot.lockedBy, -1);
  EXPECT_EQ(DI(1), 2);
  EXPECT_TRUE(slot.frame->waitClock.Running());
  EXPECT_TRUE(slot.frame->countClock.Running());
  EXPECT_TRUE(stacked.countClock.Running());
}

TEST_F(ProcessCommandsTest, ALockedMainProcessRunsNothingUntilUnlocked) {
  AddSeen(2, "LockProc 0, 1\nDI[1] = DI[0]\nDI[2] = DI[0]\nLockProc 0, 0\nw: GOTO w");
  LoadScript("SubProc 2, 2\nloop: DI[0] = DI[0] + 1\nGOTO loop");
  // In pass 1 process 0 starts process 2, which locks it at once. Passes 2 and 3 copy DI[0], still
  // 0, and pass 4 unlocks after process 0's turn has gone by. The first addition therefore comes
  // with the fifth pass.
  Pass(4);
  EXPECT_EQ(vm.slots[0].lockedBy, -1);
  EXPECT_EQ(DI(0), 0);
  EXPECT_EQ(DI(1), 0);
  EXPECT_EQ(DI(2), 0);
  Pass(1);
  EXPECT_EQ(DI(0), 1);
}

struct PriorityCase {
  const char* name;
  const char* source;
  std::int32_t count;
};

class PriorityCounts : public ProcessCommandsTest,
                       public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(PriorityCounts, AreRaisedAndLoweredInPairs) {
  LoadScript(GetParam().source);
  // Each source has exactly three instructions, so three steps run it whole.
  Run(3);
  EXPECT_EQ(engine.sched.procPriorityCount, GetParam().count);
}

// ProcPriorityON and MacroPriority_Set raise one shared count, ProcPriorityOFF and MacroPriority
// lower it, and it stops at 0. In the last case two offs leave 0 and the Set makes it 1; without
// the floor the result would be -1.
INSTANTIATE_TEST_SUITE_P(
    Table, PriorityCounts,
    ::testing::Values(
        PriorityCase{"TwoOnsNeedTwoOffs", "ProcPriorityON\nMacroPriority_Set\nProcPriorityOFF", 1},
        PriorityCase{"EitherOffLowers", "ProcPriorityON\nProcPriorityOFF\nMacroPriority", 0},
        PriorityCase{"AnExtraOffDoesNothing", "ProcPriorityOFF\nMacroPriority\nMacroPriority_Set",
                     1}),
    testing::CaseName());

struct FailedStartCase {
  const char* name;
  const char* command;
  const char* box;
};

class FailedStarts : public ProcessCommandsTest,
                     public ::testing::WithParamInterface<FailedStartCase> {};

// A start that finds no target is only reported; the process holds a frame without a Seen and is
// never run, so a request meant for it stays pending.
TEST_P(FailedStarts, AreReportedAndNotRun) {
  AddSeen(2, "DI[1] = 1");
  LoadScript(std::string(GetParam().command) + "\nDI[0] = 1\nstop: GOTO stop");
  // The planted request names process 1 and the existing Seen 2. If the scheduler visited the
  // failed process, the request would be taken and DI[1] could become 1.
  vm.callRequest.pending = 1;
  vm.callRequest.kind = 11;
  vm.callRequest.target = 1;
  vm.callRequest.seenNo = 2;
  Pass(3);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{GetParam().box});
  EXPECT_FALSE(vm.halted);
  EXPECT_EQ(DI(0), 1);
  ASSERT_NE(vm.slots[1].frame, nullptr);
  EXPECT_EQ(vm.slots[1].frame->seen, nullptr);
  // The slot holds a frame, so a failed start still counts as a live process.
  EXPECT_EQ(vm.liveSubProcCount, 1);
  EXPECT_EQ(vm.callRequest.pending, 1);
  EXPECT_EQ(DI(1), 0);
}

// Seen 9 was never added, while Seen 2 exists but has no label "none", so each case fails at a
// different lookup.
INSTANTIATE_TEST_SUITE_P(
    Table, FailedStarts,
    ::testing::Values(FailedStartCase{"MissingSeen", "SubProc 1, 9",
                                      "ジャンプ先テキストデータが見つかりません　『seen0009』"},
                      FailedStartCase{"MissingLabel", "SubProcLabel 1, 2, \"none\"",
                                      "ジャンプ先ラベルが見つかりません　『seen0002 \"none\"』"}),
    testing::CaseName());

}  // namespace
}  // namespace ruvo
