// The process commands: starting, releasing and locking processes, the value a button hands its
// hover process, and the scheduler priority.
#include "script/process_commands.h"

#include <cstdio>

#include "base/counted_lock.h"
#include "graphics/display_manager.h"
#include "graphics/frame_cycle.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/jumps.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {

namespace {

// Both ends are included. Callers test the full 32-bit operand before using it as a slot index or
// narrowing it.
bool IsSubProcessNumber(std::int32_t process) {
  return process >= kFirstSubProcess && process <= kLastSubProcess;
}

void StartFetched(ScriptVm& vm, std::int32_t process, std::int32_t seenNo,
                  std::optional<std::string_view> label) {
  // Checked before the cast below, since 65537 cut to 16 bits would pass as process 1.
  if (!IsSubProcessNumber(process)) {
    ReportScriptErrorUtf8(
        vm, "メインプロセス又は存在しないプロセス番号ですサブプロセス作成に失敗しました");
    return;
  }
  StartSubProcess(vm, static_cast<std::uint16_t>(process), static_cast<std::uint16_t>(seenNo),
                  label);
}

void SubProcLabel(ScriptVm& vm) {
  const std::int32_t process = FetchInt(vm);
  const std::int32_t seenNo = FetchInt(vm);
  // This buffer holds the label text until the start has finished, as only a view of it is passed
  // on.
  StrBuffer label;
  FetchStr(vm, label);
  StartFetched(vm, process, seenNo, BufferText(label));
}

void SubProc(ScriptVm& vm) {
  const std::int32_t process = FetchInt(vm);
  const std::int32_t seenNo = FetchInt(vm);
  // Without a label the process starts through StartProcAtSeen; an empty label would still count
  // as a label.
  StartFetched(vm, process, seenNo, std::nullopt);
}

// The running process ends; the tail of this instruction finds no frame.
void ReleaseProc(ScriptVm& vm) {
  // Process 0 is the main process and has to outlive the others, so it cannot release itself.
  if (vm.currentProc == 0) {
    ReportScriptErrorUtf8(vm, "メインプロセスです解放することは出来ません");
    return;
  }
  EndSubProcess(vm, vm.currentProc);
}

void ReleaseProcToNo(ScriptVm& vm) {
  const std::int32_t process = FetchInt(vm);
  if (!IsSubProcessNumber(process)) {
    ReportScriptErrorUtf8(vm,
                          "メインプロセス又は存在しないプロセス番号です解放することは出来ません");
    return;
  }
  ScriptFrame* frame = vm.slots[process].frame.get();
  // Releasing a number that is valid but not running is silently accepted.
  if (frame == nullptr) return;
  // The frame's display wait is settled while the frame still exists: once it is deleted, its flag
  // is gone and mainDispWaiting would stay set with no process left to clear it from here.
  if (frame->dispWaitActive != 0) {
    WaitFrameTaken(vm.engine.displayManager);
    frame->dispWaitActive = 0;
    vm.engine.sched.mainDispWaiting = false;
  }
  EndSubProcess(vm, static_cast<std::uint16_t>(process));
}

// Like a drawing command, it keeps the process running until its next commit.
void GetProcOrgData(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  {
    // The lock covers only the shared drawing flag; the script variable is written after it is
    // left.
    CountedLockHold hold(vm.engine.drawLock);
    vm.engine.displayManager.frame.drawChangePending = 1;
  }
  cell = CurrentFrame(vm).procOrgData;
}

void ReportLockProc(ScriptVm& vm, const char* format, std::int32_t process) {
  char text[160];
  std::snprintf(text, sizeof text, format, process);
  ReportScriptErrorUtf8(vm, text);
}

// A locked process executes only the common tail of the instruction cycle; its stopwatches stand
// still meanwhile.
void LockProc(ScriptVm& vm) {
  const std::int32_t process = FetchInt(vm);
  const std::int32_t on = FetchInt(vm);
  // While a draw is pending, the command yields before checking or changing anything, so errors
  // are not reported on these passes either.
  if (IsDrawPending(vm.engine.displayManager)) {
    WaitForNextPass(vm);
    return;
  }
  // Unlike the start and release commands, this accepts 0, so a sub process can lock the main
  // process.
  if (process < 0 || process >= static_cast<std::int32_t>(kProcessCount)) {
    ReportLockProc(vm, "LockProc(%d)：存在しないプロセス番号です", process);
    return;
  }
  // A process that locked itself could no longer execute the command that unlocks it.
  if (process == vm.currentProc) {
    ReportLockProc(vm, "LockProc(%d)：対象に自分のプロセスを指定しました", process);
    return;
  }
  ProcessSlot& slot = vm.slots[process];
  // Stores the number of the locking process, or -1 for unlocked. If process 2 locks process 3,
  // slot 3 holds 2. Unlocking does not compare the owner, so another process may do it.
  slot.lockedBy = on != 0 ? vm.currentProc : -1;
  // The lock mark is set even on an empty slot, but there are no stopwatches to stop or restart.
  if (slot.frame == nullptr) return;
  if (on != 0) {
    StopProcessClocks(slot);
  } else {
    RestartProcessClocks(slot);
  }
}

// Requests are counted, so they nest: two raises and one lower leave a count of 1.
void RaisePriority(ScriptVm& vm) { vm.engine.sched.procPriorityCount += 1; }

void LowerPriority(ScriptVm& vm) {
  // A lower without a matching raise is ignored, which keeps the count from passing below zero.
  if (vm.engine.sched.procPriorityCount != 0) vm.engine.sched.procPriorityCount -= 1;
}

}  // namespace

// Starts the process afresh, replacing one that already runs under this number. The number is used
// as an index unchecked, so callers must pass a valid one. The returned reference lasts only until
// the slot's frame is released or replaced.
ScriptFrame& StartSubProcess(ScriptVm& vm, std::uint16_t process, std::uint16_t seenNo,
                             std::optional<std::string_view> label) {
  ProcessSlot& slot = vm.slots[process];
  // Tested before the release below empties the slot: restarting a running process must leave the
  // count as it was, so starting process 3 twice adds 1, not 2.
  if (slot.frame == nullptr) vm.liveSubProcCount += 1;
  ReleaseProcess(vm, process);
  // The start functions receive only the process number, so the new frame must already be in its
  // slot.
  slot.frame = std::make_unique<ScriptFrame>();
  if (label) {
    StartProcAtLabel(vm, process, seenNo, *label);
  } else {
    StartProcAtSeen(vm, process, seenNo);
  }
  return *slot.frame;
}

void EndSubProcess(ScriptVm& vm, std::uint16_t process) {
  ProcessSlot& slot = vm.slots[process];
  // Ending an empty slot does nothing, so a second call cannot lower the live count again.
  if (slot.frame == nullptr) return;
  ReleaseProcess(vm, process);  // deleting the frames stops their stopwatches
  vm.liveSubProcCount -= 1;
}

// Both pairs of priority names share the same two handlers and one counter, so a raise by
// ProcPriorityON can be undone by MacroPriority.
void RegisterProcessCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Process, {{"SubProcLabel", SubProcLabel},
                                    {"SubProc", SubProc},
                                    {"ReleaseProc", ReleaseProc},
                                    {"ReleaseProcToNo", ReleaseProcToNo},
                                    {"GetProcOrgData", GetProcOrgData},
                                    {"LockProc", LockProc},
                                    {"ProcPriorityON", RaisePriority},
                                    {"ProcPriorityOFF", LowerPriority},
                                    {"MacroPriority_Set", RaisePriority},
                                    {"MacroPriority", LowerPriority}});
}

}  // namespace ruvo
