/*
 * Checks how the script VM is built and torn down, how a process slot keeps its frames, and how a
 * clock wait becomes a real-time deadline. The build tests strip the prepared VM down, write
 * scenario files to a temporary game folder and let InitScriptVm do the work. The slot tests act
 * on the prepared process 0 directly, and the deadline test needs only a clock over a fake source.
 */
#include "script/script_vm.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/time.h"
#include "common/script_assembler.h"
#include "script/resource_files.h"
#include "script/script_vm_fixture.h"
#include "script/system_config.h"
#include "shell/entry.h"
#include "support/fake_clock_source.h"
#include "support/file_text.h"

namespace ruvo {
namespace {

// Builds the context over a game folder of the test's own.
class ScriptVmBuildTest : public testing::ScriptVmFixture {
 protected:
  // Undoes the preparation of the base class, so that the variables, the frame and the input flag
  // found after InitScriptVm are its own work. The build also replaces the Seen list, so tests
  // here go through `vm.seenFiles` and leave the base's `seen` reference alone.
  ScriptVmBuildTest() {
    vm.variables.Free();
    vm.slots[0].frame.reset();
    vm.inputEnabled = 0;
    engine.config.systemConfig = {};
    engine.config.systemConfig.diCount = 3;
    engine.config.systemConfig.sgCount = 2;
    // The plain key goes in first because AdjustSeenKeyCode works on the stored one; WriteSeen
    // passes the same plain key to the assembler.
    std::strcpy(engine.config.systemConfig.seenKeyCode, "KEY");
    AdjustSeenKeyCode(engine.config.systemConfig);
    engine.gameFolder = temp.path();
    engine.resources.resourceArchives.SetGameFolder(temp.path());
  }

  void WriteSeen(const char* name, std::string_view source) {
    const tools::AssemblyResult assembled =
        tools::AssembleScenario(source, {.sourceName = name, .keyCode = "KEY"});
    ASSERT_TRUE(assembled.Ok());
    testing::WriteText(temp / name, std::string(assembled.file.begin(), assembled.file.end()));
  }
};

// A failed load halts the VM but does not cut the build short: the variables get their configured
// sizes, process 0 gets a frame without a Seen, and the ready flag is set.
TEST_F(ScriptVmBuildTest, WithoutScenarioFilesTheBuildHaltsAndStillEnds) {
  InitScriptVm(vm);
  EXPECT_TRUE(vm.halted);
  EXPECT_TRUE(engine.sched.scriptVmReady);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"テキストデータの読み込みに失敗しました"});
  ASSERT_NE(vm.slots[0].frame, nullptr);
  EXPECT_EQ(vm.slots[0].frame->seen, nullptr);
  EXPECT_EQ(vm.inputEnabled, 0);
  EXPECT_EQ(vm.variables.CellCount(VarArray::DI), 3u);
  EXPECT_EQ(vm.variables.CellCount(VarArray::SG), 2u);
  DestroyScriptVm(vm);
  EXPECT_EQ(vm.variables.CellCount(VarArray::DI), 0u);
  EXPECT_EQ(vm.slots[0].frame, nullptr);
}

TEST_F(ScriptVmBuildTest, TheBuildLoadsTheSeensAndTheDestroyRemovesTheSnapshot) {
  WriteSeen("seen0000.sdt", "DI[0] = 1");
  WriteSeen("seen0001.sdt", "DI[0] = 2");
  InitScriptVm(vm);
  EXPECT_FALSE(vm.halted);
  EXPECT_TRUE(ErrorBoxes().empty());
  ASSERT_EQ(vm.seenFiles.size(), 2u);
  EXPECT_EQ(vm.seenFiles[1].seenNo, 1);
  EXPECT_TRUE(vm.seenFiles[1].HasData());
  EXPECT_EQ(vm.slots[0].frame->seen, &vm.seenFiles[0]);  // process 0 starts at Seen 0
  EXPECT_EQ(vm.slots[0].frame->ip, vm.seenFiles[0].header.codeOffset);
  EXPECT_EQ(vm.inputEnabled, 1);
  for (const ProcessSlot& slot : vm.slots) EXPECT_EQ(slot.lockedBy, -1);
  EXPECT_EQ(vm.videoPath, temp.path());

  // The snapshot is planted after the build, so its removal and the cleared path can only come
  // from DestroyScriptVm.
  vm.snapshotPath = temp / "Save.$$$";
  testing::WriteText(vm.snapshotPath, "snapshot");
  DestroyScriptVm(vm);
  EXPECT_FALSE(platform::FileExists(temp / "Save.$$$"));
  EXPECT_TRUE(vm.snapshotPath.empty());
  EXPECT_TRUE(vm.seenFiles.empty());
}

class ProcessSlotTest : public testing::ScriptVmFixture {};

TEST_F(ProcessSlotTest, PushCallKeepsTheCallerAndReleaseFreesEverything) {
  Frame().ip = 77;
  // The caller's frame moves onto the call stack with its `ip` of 77, and the slot gets a blank
  // frame. From here on Frame() means the new one.
  ScriptFrame& fresh = PushCall(vm, 0, CallKind::System);
  EXPECT_EQ(&fresh, vm.slots[0].frame.get());
  EXPECT_EQ(fresh.ip, 0u);
  EXPECT_EQ(fresh.seen, nullptr);
  ASSERT_EQ(vm.slots[0].callStack.size(), 1u);
  EXPECT_EQ(vm.slots[0].callStack.back().frame->ip, 77u);
  EXPECT_EQ(vm.slots[0].callStack.back().kind, CallKind::System);

  vm.slots[0].lockedBy = 4;
  ReleaseProcess(vm, 0);
  EXPECT_EQ(vm.slots[0].frame, nullptr);
  EXPECT_TRUE(vm.slots[0].callStack.empty());
  // Releasing drops the frame and the calls but leaves the lock as it was.
  EXPECT_EQ(vm.slots[0].lockedBy, 4);
}

TEST_F(ProcessSlotTest, ResetProcessWaitClearsTheStatesAndStopsTheClocks) {
  // Every state starts nonzero and both clocks run, so each check below sees a real change.
  Frame().elsePending = 1;
  Frame().waitRunning = 1;
  Frame().countState = 2;
  Frame().dispWaitActive = 1;
  StartClock(Frame().waitClock, 1);
  StartScaledClock(Frame().countClock);
  ResetProcessWait(vm, 0);
  EXPECT_EQ(Frame().elsePending, 0);
  EXPECT_EQ(Frame().waitRunning, 0);
  EXPECT_EQ(Frame().countState, 0);
  EXPECT_EQ(Frame().dispWaitActive, 0);
  EXPECT_FALSE(Frame().waitClock.Running());
  EXPECT_FALSE(Frame().countClock.Running());
}

// How far ahead a wait may sleep: the clock's milliseconds in real time, at its game speed and
// rate.
TEST(DeadlineAfterClockMs, FollowsTheGameSpeedAndTheRate) {
  struct Case {
    std::int32_t level;
    double clockMs;
    double rate;
    double realMs;
  };
  // Level 2 runs three times as fast, so 300 ms take 100. In the last case rate 2 halves 60 ms to
  // 30, and level 5 divides that by six, which gives 5.
  for (const Case& c : {Case{0, 300, 1, 300}, Case{1, 300, 1, 300}, Case{2, 300, 1, 100},
                        Case{0, 300, 0.5, 600}, Case{5, 60, 2, 5}}) {
    testing::FakeClockSource source;
    source.settings.gameSpeedLevel = c.level;
    const Clock clock(source);
    // Read before the call, so the measured distance can only come out longer than the wait, never
    // shorter; the 50 ms allow for the time between the two readings.
    const std::int64_t before = PerformanceCounter();
    const std::int64_t deadline = DeadlineAfterClockMs(clock, c.clockMs, c.rate);
    const double ms = static_cast<double>(deadline - before) / 1e6;
    EXPECT_GE(ms, c.realMs) << c.level << " " << c.rate;
    EXPECT_LT(ms, c.realMs + 50) << c.level << " " << c.rate;
  }
  testing::FakeClockSource source;
  const Clock stopped(source);
  // At rate 0 the clock never gains the 10 ms, so there is no moment to wake at.
  EXPECT_EQ(DeadlineAfterClockMs(stopped, 10, 0), kNoDeadline);
}

}  // namespace
}  // namespace ruvo
