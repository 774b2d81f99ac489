/*
 * Drives the interpreter pass by pass over small assembled scripts and checks where the
 * instruction position, the integer cells, the call stack and the input state stand afterwards.
 * Run advances process 0, while ExecuteInstruction also lets a test step another process. Requests
 * are placed directly in the engine's input or in the VM's call request, and the next pass of a
 * fitting process takes them. Error and question boxes are answered in advance and read back as a
 * list of texts.
 */
#include "script/instruction_cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/debug/command_trace.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/jumps.h"
#include "script/operands.h"
#include "script/script_vm_fixture.h"
#include "script/system_config.h"
#include "shell/debug/debug_ini.h"
#include "shell/shutdown.h"

namespace ruvo {
namespace {

using testing::CodeBytes;

using InstructionCycleTest = testing::ScriptVmFixture;

TEST_F(InstructionCycleTest, AnOpcodeWithoutCommandConsumesOnlyItself) {
  // The unknown opcode is two bytes long and no operand is read after it, so the next pass starts
  // at offset 2 with the assignment.
  LoadScript("raw 0x0003\nDI[0] = 5\nNOP");
  Run(1);
  EXPECT_EQ(Frame().ip, CodeAt(2));
  EXPECT_EQ(DI(0), 0);
  Run(1);
  EXPECT_EQ(DI(0), 5);
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(InstructionCycleTest, RunningPastTheEndIsReportedOnceAndCloses) {
  LoadScript("DI[0] = 1");
  // The first pass runs the assignment and the second meets the end; the further ones show that
  // the report isn't repeated.
  Run(4);
  EXPECT_EQ(DI(0), 1);
  EXPECT_TRUE(vm.halted);
  const std::vector<std::string> boxes = ErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "テキストデータの終端をポイントしました　『seen0001』");
  EXPECT_EQ(engine.exit.exitMode, kExitByGameEnd);
}

TEST_F(InstructionCycleTest, AStrayByteAtTheEndIsTheEndOfTheData) {
  // Three bytes: the first pass uses up two, and the one left over is too short for another
  // opcode.
  SetCode(CodeBytes().U16(0xFFFF).U8(0x0B));
  Run(2);
  EXPECT_TRUE(vm.halted);
  EXPECT_EQ(ErrorBoxes().size(), 1u);
}

TEST_F(InstructionCycleTest, ALockedProcessRunsOnlyTheTail) {
  LoadScript("DI[0] = 5\nNOP");
  // While another process holds the lock, the position doesn't move and the assignment isn't run.
  vm.slots[0].lockedBy = 3;
  Run(1);
  EXPECT_EQ(Frame().ip, CodeAt(0));
  EXPECT_EQ(DI(0), 0);
}

// A command that waits for two passes, recording the operand it read each time.
std::vector<std::int32_t> waitReads;
// Asks for another pass after the first and second reads and lets the instruction finish after the
// third. The operand is fetched each time, because a waiting instruction starts over from its
// opcode.
void WaitTwice(ScriptVm& vm) {
  waitReads.push_back(FetchInt(vm));
  if (waitReads.size() < 3) WaitForNextPass(vm);
}

TEST_F(InstructionCycleTest, AWaitingInstructionRunsAgainWithItsOperands) {
  constexpr std::uint16_t kWait = 0x0A4A;
  const testing::StandInCommands commands(vm, {{kWait, WaitTwice}});
  // The list outlives a test, and entries from an earlier run would end the wait too soon.
  waitReads.clear();
  LoadScript("Wait DI[DI[1]]\nDI[7] = 1\nNOP");
  // DI[1] = 2 makes the first read DI[2], 20. Changing DI[1] to 3 makes the second read DI[3], 30,
  // and changing that cell makes the third 31. The last of the four passes runs the assignment to
  // DI[7].
  DI(1) = 2;
  DI(2) = 20;
  DI(3) = 30;
  Run(1);
  EXPECT_EQ(Frame().ip, CodeAt(0));
  EXPECT_TRUE(engine.sched.mainProcWaiting);
  DI(1) = 3;
  Run(1);
  EXPECT_EQ(Frame().ip, CodeAt(0));
  DI(3) = 31;
  Run(2);
  EXPECT_EQ(waitReads, (std::vector<std::int32_t>{20, 30, 31}));
  EXPECT_EQ(DI(7), 1);
}

TEST_F(InstructionCycleTest, BlockEndGoesBackToItsWhileOrClearsTheElseFlag) {
  // Each block end takes eight bytes: marker, command number and a 32-bit operand. They therefore
  // start at 2 and 10, with the last NOP at 18. The while's end jumps to its operand, offset 0;
  // the if's end ignores its operand and goes on.
  LoadScript("NOP\nraw 0xFFFE u16 0x0A3F, u32 0\nraw 0xFFFE u16 0x0A3D, u32 0\nNOP");
  Frame().ip = CodeAt(2);
  Run(1);
  EXPECT_EQ(Frame().ip, CodeAt(0));
  Frame().ip = CodeAt(10);
  Frame().elsePending = 1;
  // Tracing is on for this one pass only, so the text holds just the if's end.
  engine.debug.debugMode = true;
  Run(1);
  engine.debug.debugMode = false;
  EXPECT_EQ(Frame().elsePending, 0);
  EXPECT_EQ(Frame().ip, CodeAt(18));
  EXPECT_EQ(TraceCommandText(), "}(if) -0000000000- ");
}

TEST_F(InstructionCycleTest, SystemRequestsAreTakenByProcessZeroAtTheirDepth) {
  engine.config.systemConfig.exitScript.seen = 1;
  engine.config.systemConfig.screenSwitchScript.seen = 1;
  LoadScript("NOP\nNOP\nNOP");
  // Process 1 needs a frame of its own before it can be stepped.
  vm.slots[1].frame = std::make_unique<ScriptFrame>();
  engine.input.pendingInterrupt = SYSREQ_EXIT_SCRIPT;
  ExecuteInstruction(vm, 1);
  EXPECT_EQ(engine.input.pendingInterrupt, SYSREQ_EXIT_SCRIPT);  // only process 0 takes it

  engine.sched.systemCallDepth = 1;
  Run(1);
  EXPECT_EQ(engine.input.pendingInterrupt, 0);  // dropped during a system call
  EXPECT_TRUE(vm.slots[0].callStack.empty());

  engine.input.pendingInterrupt = SYSREQ_SCREEN_SWITCH_SCRIPT;
  Run(1);
  EXPECT_EQ(engine.input.pendingInterrupt, 0);  // taken at any depth
  ASSERT_EQ(vm.slots[0].callStack.size(), 1u);
  EXPECT_EQ(vm.slots[0].callStack.back().kind, CallKind::Ordinary);

  // Back at depth 0 the exit script is entered as a system call, which raises the depth to 1. The
  // stack holds two entries because the screen-switch call hasn't returned.
  engine.sched.systemCallDepth = 0;
  engine.input.pendingInterrupt = SYSREQ_EXIT_SCRIPT;
  ExecuteInstruction(vm, 0);
  EXPECT_EQ(engine.sched.systemCallDepth, 1);
  ASSERT_EQ(vm.slots[0].callStack.size(), 2u);
  EXPECT_EQ(vm.slots[0].callStack.back().kind, CallKind::System);
  EXPECT_FALSE(vm.halted);
}

TEST_F(InstructionCycleTest, TheExitQuestionAnsweredYesCloses) {
  AnswerBoxes("Yes");
  LoadScript("NOP\nNOP");
  engine.input.pendingInterrupt = SYSREQ_EXIT_PROMPT;
  Run(1);
  EXPECT_TRUE(vm.halted);
  EXPECT_EQ(engine.input.pendingInterrupt, 0);
  const std::vector<std::string> boxes = ErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], " を終了しますか？");
  Run(1);
  EXPECT_EQ(engine.exit.exitMode, kExitByGameEnd);
}

TEST_F(InstructionCycleTest, TheExitQuestionAnsweredNoRestoresTheRunningWait) {
  AnswerBoxes("No");
  LoadScript("NOP\nNOP\nNOP");
  // Only the wait clock runs when the question comes up, so afterwards it must run again while the
  // count clock stays stopped. Keys held at that moment are let go, and the pass still runs its
  // NOP.
  Frame().waitRunning = 1;
  StartClock(Frame().waitClock, 1);
  engine.input.keyDown[65] = 1;
  engine.input.pendingInterrupt = SYSREQ_EXIT_PROMPT;
  Run(1);
  EXPECT_FALSE(vm.halted);
  EXPECT_TRUE(Frame().waitClock.Running());
  EXPECT_FALSE(Frame().countClock.Running());
  EXPECT_EQ(engine.input.keyDown[65], 0);
  EXPECT_EQ(Frame().ip, CodeAt(2));
}

TEST_F(InstructionCycleTest, ACallRequestIsTakenByItsTargetOnly) {
  LoadScript("NOP\nNOP\nNOP");
  vm.callRequest.pending = 1;
  vm.callRequest.kind = 10;
  // Process 0 leaves a request for process 1 pending, and takes it once it is the target itself.
  vm.callRequest.target = 1;
  Run(1);
  EXPECT_EQ(vm.callRequest.pending, 1);
  vm.callRequest.target = 0;
  Run(1);
  EXPECT_EQ(vm.callRequest.pending, 0);
  EXPECT_EQ(vm.slots[0].callStack.size(), 1u);
}

TEST_F(InstructionCycleTest, KeysAdvanceOneStepPerPass) {
  LoadScript("NOP\nNOP\nNOP\nNOP\nNOP");
  vm.slots[1].frame = std::make_unique<ScriptFrame>();
  // The held key's state counts 1, 2, 3 over process 0's passes and drops to 0 after release,
  // while the decide input goes 1, 2, 0. Stepping process 1 advances neither, so keys don't count
  // faster with more processes.
  engine.input.keyDown[32] = 1;
  engine.input.keyState[32] = 1;
  engine.input.keysAdvancing = true;  // as the input thread marks a press
  engine.input.decideInput = 1;
  Run(1);
  EXPECT_EQ(engine.input.keyState[32], 2);
  EXPECT_EQ(engine.input.decideInput, 2);
  ExecuteInstruction(vm, 1);  // the same pass: nothing advances
  EXPECT_EQ(engine.input.keyState[32], 2);
  Run(1);
  EXPECT_EQ(engine.input.keyState[32], 3);
  EXPECT_EQ(engine.input.decideInput, 0);
  engine.input.keyDown[32] = 0;
  Run(1);
  EXPECT_EQ(engine.input.keyState[32], 0);
  Run(1);
  EXPECT_FALSE(engine.input.keysAdvancing) << "every key is up: the advance rests";
}

TEST_F(InstructionCycleTest, AScriptErrorBoxIsShownAgainOnRetryAndStopsSkipping) {
  // The first showing plus one for each of the two Retry answers makes three boxes. DI[1] = 100 is
  // the index that fails.
  AnswerBoxes("Retry Retry");
  LoadScript("DI[DI[1]] = 1\nNOP");
  DI(1) = 100;
  engine.input.skipActive = 1;
  engine.input.skipOn = 1;
  Run(1);
  EXPECT_EQ(ErrorBoxes().size(), 3u);
  EXPECT_EQ(engine.input.skipActive, 0);
  EXPECT_EQ(engine.input.skipOn, 0);
}

}  // namespace
}  // namespace ruvo
