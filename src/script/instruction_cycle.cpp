#include "script/instruction_cycle.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "graphics/effects.h"
#include "graphics/frame_cycle.h"
#include "platform/codepage.h"
#include "platform/time.h"
#include "script/buttons.h"
#include "script/choices.h"
#include "script/command_registry.h"
#include "script/command_table.h"
#include "script/commands/command_families.h"
#include "script/jumps.h"
#include "script/key_interrupts.h"
#include "script/operand_skip.h"
#include "script/process_commands.h"
#include "script/script_error.h"
#include "script/script_thread.h"
#include "script/script_vm.h"
#include "shell/clock.h"
#include "shell/counted_lock.h"
#include "shell/debug/command_trace.h"
#include "shell/debug/debug_ini.h"
#include "shell/debug/debug_windows.h"
#include "shell/debug/trace_log.h"
#include "shell/entry.h"
#include "shell/global_services.h"
#include "shell/input_state.h"
#include "shell/shared_flags.h"
#include "shell/shutdown.h"
#include "shell/system_config.h"
#include "shell/window_requests.h"

namespace ruvo {

std::atomic<std::uint16_t> mainSeenNo{0};

namespace {

// Auto-repeat: a held key goes from state 3 to 4 after this delay, longer at game-speed levels.
constexpr std::uint32_t kKeyRepeatDelayMs = 300;
// After the exit question is declined the input settles before the game goes on.
constexpr std::uint32_t kExitDeclinedSettleMs = 100;

// effectClock time at which a key entered state 2; one stamp for all keys.
std::uint32_t keyRepeatStamp = 0;

bool InputMayChange(const ScriptVm& vm) {
  return procPriorityCount == 0 && !IsDrawPending() && !IsScreenEffectRunning() &&
         vm.inputEnabled != 0 && loadInterruptLock[0] == 0;
}

// Advances every held key by at most one step: 1 -> 2 -> 3 -> 4 (repeating) and back to 0 when up.
void AdvanceKeyStates() {
  const auto now =
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(ReadScaledClock(effectClock)));
  const std::int32_t level = gameSpeedLevel;
  const std::uint32_t delay =
      level >= 1 ? static_cast<std::uint32_t>(level + 1) * kKeyRepeatDelayMs : kKeyRepeatDelayMs;
  for (int k = 1; k < platform::kVirtualKeyCount; ++k) {
    const std::uint8_t state = keyState[k];
    if (keyDown[k] == 0 && state >= 2 && state <= 4) {
      keyState[k] = 0;
      keyRepeatStamp = 0;
    } else if (state == 3) {
      if (now - keyRepeatStamp > delay) keyState[k] = 4;
    } else if (state == 2) {
      keyState[k] = 3;
    } else if (state == 1) {
      keyState[k] = 2;
      keyRepeatStamp = now;
    }
  }
}

void UpdateInput(ScriptVm& vm) {
  if (!InputMayChange(vm)) return;
  CountedLockHold hold(inputLock);
  if (vm.currentProc <= vm.lastRunProc && procPriorityCount == 0) {
    RunButtonScripts(vm, 0);
    if (decideHoldState == 2 && decideInput != 1) decideHoldState = 0;
    if (decideInput == 2) {
      decideInput = 0;
      decideByMouse = 0;
      decideByKey = 0;
    } else if (decideInput == 1) {
      decideInput = 2;
    }
    AdvanceKeyStates();
  } else {
    RunButtonScripts(vm, 1);
  }
  vm.lastRunProc = vm.currentProc;
}

void JumpTo(ScriptVm& vm, std::uint16_t seenNo, std::string_view label) {
  if (label.empty()) {
    JumpToSeen(vm, seenNo);
  } else {
    JumpToLabel(vm, seenNo, label);
  }
}

// A key interrupt or request to call: the caller's frame goes on the stack.
void CallFromTail(ScriptVm& vm, std::uint16_t seenNo, std::string_view label) {
  ScriptFrame& frame = CurrentFrame(vm);
  StopClock(frame.waitClock);
  if (OpcodeAt(frame) == kOpcodeSel && selActiveCount != 0) selActiveCount -= 1;
  choiceKeyHighlight = 0;
  PushCall(vm, vm.currentProc, CallKind::Ordinary);
  JumpTo(vm, seenNo, label);
}

// A key interrupt or request to jump: the running wait and counter end.
void JumpFromTail(ScriptVm& vm, std::uint16_t seenNo, std::string_view label) {
  ScriptFrame& frame = CurrentFrame(vm);
  StopClock(frame.waitClock);
  frame.waitRunning = 0;
  StopClock(frame.countClock);
  frame.countState = 0;
  choiceKeyHighlight = 0;
  vm.selExLoopActive = 0;
  if (vm.currentProc == 0) mainProcWaiting = false;
  JumpTo(vm, seenNo, label);
}

void TakeKeyInterrupt(ScriptVm& vm, std::uint8_t key) {
  const KeyBinding binding = KeyBindingOf(key);
  if (binding.owner != vm.currentProc) return;
  if (binding.action == KEY_ACTION_CALL) {
    CallFromTail(vm, binding.seen, binding.label);
  } else if (binding.action == KEY_ACTION_JUMP) {
    JumpFromTail(vm, binding.seen, binding.label);
  }
  pendingInterrupt = 0;
}

std::string ExitQuestion() {
  const std::string title(std::string_view(systemConfig.gameTitle));
  if (systemConfig.language == 0) return title + platform::FromUtf8(" を終了しますか？");
  return "Would you like to exit \"" + title + "\"?";
}

// The built-in exit question. Yes halts (the next call closes the program); No lets the game go on
// where it stood. The input lock is not held while the question is open, so that the input thread
// and the sub-processes (which keep running meanwhile) are not blocked behind it.
void AskExitQuestion(ScriptVm& vm, ProcessSlot& slot) {
  if (mainWindow != nullptr) mainWindow->Show();
  RequestShowCursor();
  LeaveCountedLock(inputLock);
  bool yes = false;
  {
    const BlockingMainCall blocked(vm);
    yes = mainWindow != nullptr &&
          mainWindow->ShowMessageBox(ExitQuestion(), std::string_view(systemConfig.gameTitle),
                                     platform::MessageBoxButtons::YesNo,
                                     platform::MessageBoxAnswer::No) ==
              platform::MessageBoxAnswer::Yes;
  }
  if (!yes) {
    RequestHideCursor();
    platform::SleepMs(kExitDeclinedSettleMs);
  }
  EnterCountedLock(inputLock);
  if (yes) {
    vm.halted = true;
    return;
  }
  ClearKeyAndDecideTables();
  RestartProcessClocks(slot);
}

void CallConfiguredScript(ScriptVm& vm, const ScriptCallSetting& script) {
  PushCall(vm, vm.currentProc, CallKind::Ordinary);
  JumpTo(vm, static_cast<std::uint16_t>(script.seen), std::string_view(script.label));
}

void TakeSystemRequest(ScriptVm& vm, std::uint8_t request) {
  ProcessSlot& slot = vm.slots[vm.currentProc];
  if (request == SYSREQ_EXIT_SCRIPT || request == SYSREQ_EXIT_PROMPT) {
    if (systemCallDepth == 0) {
      StopProcessClocks(slot);
      if (request == SYSREQ_EXIT_SCRIPT) {
        systemCallDepth += 1;
        PushCall(vm, vm.currentProc, CallKind::System);
        JumpTo(vm, systemConfig.exitScript.seen, std::string_view(systemConfig.exitScript.label));
      } else {
        AskExitQuestion(vm, slot);
      }
    }
  } else if (request == SYSREQ_SCREEN_SWITCH_SCRIPT) {
    CallConfiguredScript(vm, systemConfig.screenSwitchScript);
  } else if (request == SYSREQ_MENU_FULLSCREEN_SCRIPT) {
    CallConfiguredScript(vm, systemConfig.menuFullScreenScript);
  }
  pendingInterrupt = 0;
}

void TakeCallRequest(ScriptVm& vm) {
  CallRequest& request = vm.callRequest;
  if (request.pending == 0 || request.target != static_cast<std::int16_t>(vm.currentProc)) return;
  request.pending = 0;
  const std::string label(request.label.data(),
                          strnlen(request.label.data(), request.label.size()));
  if (request.kind == KEY_ACTION_CALL) {
    if (vm.currentProc == 0) mainProcWaiting = false;
    CallFromTail(vm, request.seenNo, label);
  } else if (request.kind == KEY_ACTION_JUMP) {
    JumpFromTail(vm, request.seenNo, label);
  }
}

bool TailMayTakeRequests(const ScriptVm& vm) {
  return ProgEffectOnCount() == 0 && loadInterruptLock[0] == 0 && vm.inputEnabled != 0 &&
         !IsScreenEffectRunning() && procPriorityCount == 0 && !IsDrawPending() &&
         vm.slots[vm.currentProc].frame != nullptr;
}

void TakeInterruptsAndRequests(ScriptVm& vm) {
  if (!TailMayTakeRequests(vm)) return;
  CountedLockHold hold(inputLock);
  const std::uint8_t pending = pendingInterrupt;
  if (pending >= 1 && pending < platform::kVirtualKeyCount) {
    TakeKeyInterrupt(vm, pending);
  } else if (pending >= platform::kVirtualKeyCount) {
    if (vm.currentProc == 0) TakeSystemRequest(vm, pending);
  } else {
    TakeCallRequest(vm);
  }
}

void CheckEndOfData(ScriptVm& vm) {
  const ScriptFrame* frame = vm.slots[vm.currentProc].frame.get();
  if (frame == nullptr || frame->seen == nullptr || frame->ip < frame->seen->size) return;
  char text[120];
  std::snprintf(text, sizeof text, "テキストデータの終端をポイントしました　『seen%04d』",
                frame->seenNo);
  ReportScriptErrorUtf8(vm, text);
  vm.halted = true;
}

void RunCommonTail(ScriptVm& vm) {
  WriteTraceLog(false, vm.currentProc);
  TakeInterruptsAndRequests(vm);
  if (vm.halted) return;
  if (const ScriptFrame* frame = vm.slots[vm.currentProc].frame.get()) {
    NotifyWatchWindow(vm.currentProc, frame->seenNo);
  }
  CheckEndOfData(vm);
}

void Dispatch(ScriptVm& vm) {
  ScriptFrame& frame = CurrentFrame(vm);
  if (frame.seen == nullptr) return;
  const std::optional<std::uint16_t> opcode = OpcodeAt(frame);
  if (!opcode) {
    frame.ip = frame.seen->size;  // a stray byte at the end: the tail reports the end of the data
    return;
  }
  vm.instructionStart = frame.ip;
  frame.ip += 2;
  if (const ScriptFrame* main = vm.slots[0].frame.get()) mainSeenNo = main->seenNo;
  const std::size_t index = CommandIndex(*opcode);
  if (index == kCommandCount) return;
  const CommandInfo& command = CommandTable()[index];
  vm.commandName = command.name;
  TraceCommand(command.name, vm.currentProc, frame.seenNo, mainSeenNo);
  vm.fetchDepth = 0;
  if (const CommandHandler handler = DispatchedCommands().HandlerAt(index)) {
    handler(vm);
  } else {
    // A command this build does not carry out yet: its operands are stepped over, so the
    // script goes on at the next instruction.
    SkipOperands(vm, command.signature);
  }
}

}  // namespace

void ExecuteInstruction(ScriptVm& vm, std::uint16_t process) {
  vm.currentProc = process;
  if (vm.halted) {
    if (!vm.haltCloseSent) {
      vm.haltCloseSent = true;
      exitMode = kExitByGameEnd;
      if (mainWindow != nullptr) mainWindow->PostClose();
    }
    return;
  }
  UpdateInput(vm);
  if (vm.halted) return;
  ProcessSlot& slot = vm.slots[process];
  if (slot.lockedBy == -1 && slot.frame != nullptr) Dispatch(vm);
  RunCommonTail(vm);
}

}  // namespace ruvo
