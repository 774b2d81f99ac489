// The flow-control commands: structured blocks, label jumps inside a Seen, calls with the call
// stack and jumps to other Seens. Block and label targets are relative to the Seen's code origin.
#include "platform/codepage.h"
#include "script/choices.h"
#include "script/command_registry.h"
#include "script/command_table.h"
#include "script/commands/command_families.h"
#include "script/debug/command_trace.h"
#include "script/debug/debug_state.h"
#include "script/engine.h"
#include "script/exit_state.h"
#include "script/expressions.h"
#include "script/jumps.h"
#include "script/key_interrupts.h"
#include "script/operands.h"
#include "script/script_vm.h"
#include "script/system_config.h"

namespace ruvo {
namespace {

std::uint32_t CodeOrigin(const ScriptFrame& frame) { return frame.seen->header.codeOffset; }

// A label's target, which the loader found inside the file.
void GoToTarget(ScriptFrame& frame, std::uint32_t target) { frame.ip = CodeOrigin(frame) + target; }

// A jump or call leaves whatever process 0 was waiting for.
void EndMainWait(const ScriptVm& vm) {
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
}

void TraceOwnOffset(ScriptVm& vm) {
  TraceOffset(vm.engine.debug, vm.instructionStart - CodeOrigin(CurrentFrame(vm)));
}

// A false if{ skips its block and lets a following else{ run.
void If(ScriptVm& vm) {
  TraceOwnOffset(vm);
  const std::int32_t holds = EvalCondition(vm);
  const std::uint32_t target = FetchRawU32(vm);
  ScriptFrame& frame = CurrentFrame(vm);
  if (holds == 0) {
    if (GoToBlockTarget(vm, target)) frame.elsePending = 1;
  } else {
    frame.elsePending = 0;
  }
}

// The else block runs after a false if{; the block end clears the flag.
void Else(ScriptVm& vm) {
  TraceOwnOffset(vm);
  const std::uint32_t target = FetchRawU32(vm);
  if (CurrentFrame(vm).elsePending == 0) GoToBlockTarget(vm, target);
}

void While(ScriptVm& vm) {
  const std::int32_t holds = EvalCondition(vm);
  const std::uint32_t target = FetchRawU32(vm);
  if (holds == 0) GoToBlockTarget(vm, target);
}

// Leaves the blocks it stands in for the target; no else{ may follow from them.
void LeaveBlocks(ScriptVm& vm, std::uint32_t target) {
  if (GoToBlockTarget(vm, target)) CurrentFrame(vm).elsePending = 0;
}

void Break(ScriptVm& vm) {
  const std::uint32_t loopStart = FetchRawU32(vm);
  const std::uint32_t target = FetchRawU32(vm);
  TraceOffset(vm.engine.debug, loopStart);
  LeaveBlocks(vm, target);
}

void Continue(ScriptVm& vm) {
  const std::uint32_t target = FetchRawU32(vm);
  TraceOffset(vm.engine.debug, target);
  LeaveBlocks(vm, target);
}

void Goto(ScriptVm& vm) {
  const std::uint32_t target = FetchLabelTarget(vm);
  if (vm.halted) return;
  ScriptFrame& frame = CurrentFrame(vm);
  GoToTarget(frame, target);
  frame.elsePending = 0;
  EndMainWait(vm);
}

// The caller's frame goes on the call stack with its Wait stopwatch stopped (its counter runs on);
// the callee gets a fresh frame.
ScriptFrame& PushCaller(ScriptVm& vm) {
  StopClock(CurrentFrame(vm).waitClock);
  EndMainWait(vm);
  return PushCall(vm, vm.currentProc, CallKind::Ordinary);
}

void Call(ScriptVm& vm) {
  const std::uint32_t target = FetchLabelTarget(vm);
  if (vm.halted) return;
  const ScriptFrame& caller = CurrentFrame(vm);
  const std::uint16_t seenNo = caller.seenNo;
  const SeenFile* seen = caller.seen;
  ScriptFrame& callee = PushCaller(vm);
  callee.seenNo = seenNo;
  callee.seen = seen;
  GoToTarget(callee, target);
}

void FarCallLabel(ScriptVm& vm) {
  const std::int32_t seenNo = FetchInt(vm);
  StrBuffer label;
  FetchStr(vm, label);
  if (vm.halted) return;
  PushCaller(vm);
  JumpToLabel(vm, static_cast<std::uint16_t>(seenNo), BufferText(label));
}

void FarCall(ScriptVm& vm) {
  const std::int32_t seenNo = FetchInt(vm);
  if (vm.halted) return;
  PushCaller(vm);
  JumpToSeen(vm, static_cast<std::uint16_t>(seenNo));
}

// The current frame stays; every caller is forgotten. The frame's stopwatches stop with them and
// read as stopped, so that a later Wait or Count starts them afresh instead of waiting on a clock
// that no longer runs.
void ReleaseCallStack(ScriptVm& vm) {
  ProcessSlot& slot = vm.slots[vm.currentProc];
  if (!slot.callStack.empty()) {
    StopClock(slot.frame->waitClock);
    StopClock(slot.frame->countClock);
    slot.frame->waitRunning = 0;
    slot.frame->countState = kCountStopped;
    slot.callStack.clear();
  }
  if (vm.currentProc != 0) return;
  vm.engine.sched.mainProcWaiting = false;
  HideShownChoices(vm);
}

void ShowUnknownReturnBox(ScriptVm& vm) {
  if (vm.engine.mainWindow == nullptr) return;
  vm.engine.mainWindow->ShowMessageBox(platform::FromUtf8("『return』命令の帰り先が不明です"),
                                       std::string_view(vm.engine.config.systemConfig.gameTitle),
                                       platform::MessageBoxButtons::Ok,
                                       platform::MessageBoxAnswer::Ok);
}

// Back to the caller's frame; false (after a plain message box) when there is none.
bool ReturnToCaller(ScriptVm& vm) {
  ProcessSlot& slot = vm.slots[vm.currentProc];
  if (slot.callStack.empty()) {
    ShowUnknownReturnBox(vm);
    return false;
  }
  if (slot.callStack.back().kind == CallKind::System) {
    for (CallStackNode& node : slot.callStack) {
      if (node.frame->countState == kCountRunning) StartScaledClock(node.frame->countClock);
    }
    if (vm.currentProc == 0) {
      vm.engine.sched.systemCallDepth = 0;
      vm.engine.exit.gameEndMode = 0;
    }
  }
  slot.frame = std::move(slot.callStack.back().frame);
  slot.callStack.pop_back();
  ScriptFrame& frame = *slot.frame;
  if (frame.waitRunning == 1) StartClock(frame.waitClock, 1);
  return true;
}

// After a return to a caller: process 0 stops waiting and shows where it is again.
void ShowReturned(ScriptVm& vm) {
  EndMainWait(vm);
  if (vm.engine.debug.debugMode && vm.currentProc == 0) {
    const ScriptFrame& frame = CurrentFrame(vm);
    ShowMainSeenInTitle(vm.engine, frame.seenNo, frame.debugLine);
  }
}

// Every return ends the input lock of a load, also one that found no caller.
void Return(ScriptVm& vm) {
  if (ReturnToCaller(vm)) ShowReturned(vm);
  vm.engine.input.loadInputLock = false;
}

// The return that ends a loaded game's call: the load's interrupt locks end with it, but only when
// there was a caller to go back to.
void LoadToReturn(ScriptVm& vm) {
  if (ReturnToCaller(vm)) {
    vm.engine.input.loadInterruptLock[0] = 0;
    vm.engine.input.loadInterruptLock[1] = 0;
    ShowReturned(vm);
  }
  vm.engine.input.loadInputLock = false;
}

void Jump(ScriptVm& vm) {
  const std::int32_t seenNo = FetchInt(vm);
  if (vm.halted) return;
  JumpToSeen(vm, static_cast<std::uint16_t>(seenNo));
  EndMainWait(vm);
}

void JumpLabel(ScriptVm& vm) {
  const std::int32_t seenNo = FetchInt(vm);
  StrBuffer label;
  FetchStr(vm, label);
  if (vm.halted) return;
  JumpToLabel(vm, static_cast<std::uint16_t>(seenNo), BufferText(label));
  CurrentFrame(vm).elsePending = 0;
  EndMainWait(vm);
}

}  // namespace

void RegisterFlowControlCommands(CommandRegistry& r) {
  r.Family(CommandFamily::FlowControl, {{"if{", If},
                                        {"else{", Else},
                                        {"while{", While},
                                        {"break", Break},
                                        {"continue", Continue},
                                        {"GOTO", Goto},
                                        {"Call", Call},
                                        {"FarCallLabel", FarCallLabel},
                                        {"FarCall", FarCall},
                                        {"ReleaseCallStack", ReleaseCallStack},
                                        {"return", Return},
                                        {"LoadToReturn", LoadToReturn},
                                        {"Jump", Jump},
                                        {"JumpLabel", JumpLabel}});
}

}  // namespace ruvo
