#include "script/instruction_cycle.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/counted_lock.h"
#include "graphics/effects.h"
#include "graphics/frame_cycle.h"
#include "platform/codepage.h"
#include "script/auto_mode.h"
#include "script/buttons.h"
#include "script/choices.h"
#include "script/command_registry.h"
#include "script/command_table.h"
#include "script/commands/command_families.h"
#include "script/debug/command_trace.h"
#include "script/debug/debug_state.h"
#include "script/debug/debug_windows.h"
#include "script/debug/trace_log.h"
#include "script/engine.h"
#include "script/exit_state.h"
#include "script/input_state.h"
#include "script/jumps.h"
#include "script/key_interrupts.h"
#include "script/operand_skip.h"
#include "script/process_commands.h"
#include "script/script_error.h"
#include "script/script_thread.h"
#include "script/script_vm.h"
#include "script/system_config.h"
#include "script/text_box_list.h"
#include "script/window_requests.h"

namespace ruvo {

namespace {

// Auto-repeat: a held key goes from state 3 to 4 after this delay, longer at game-speed levels.
constexpr std::uint32_t kKeyRepeatDelayMs = 300;
// After the exit question is declined the input settles before the game goes on; a stop of the
// program cuts the settle short.
constexpr std::uint32_t kExitDeclinedSettleMs = 100;

bool InputMayChange(const ScriptVm& vm) {
  return vm.engine.sched.procPriorityCount == 0 && !IsDrawPending(vm.engine.displayManager) &&
         !IsScreenEffectRunning(vm.engine.displayManager) && vm.inputEnabled != 0 &&
         vm.engine.input.loadInterruptLock[0] == 0;
}

// The effect clock in whole milliseconds, read once per advance and only when a key needs it.
class KeyClock {
 public:
  explicit KeyClock(Clock& clock) : clock_(clock) {}
  std::uint32_t Now() {
    if (!read_) {
      now_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ReadScaledClock(clock_)));
      read_ = true;
    }
    return now_;
  }

 private:
  Clock& clock_;
  bool read_ = false;
  std::uint32_t now_ = 0;
};

// Advances every held key by at most one step: 1 -> 2 -> 3 -> 4 (repeating) and back to 0 when up.
// Nothing to do while every key is up (the input thread marks a press); under inputLock.
void AdvanceKeyStates(ScriptVm& vm) {
  InputState& input = vm.engine.input;
  if (!input.keysAdvancing) return;
  KeyClock clock(vm.engine.effectClock);
  const std::int32_t level = vm.engine.clockSource.settings.gameSpeedLevel;
  const std::uint32_t delay =
      level >= 1 ? static_cast<std::uint32_t>(level + 1) * kKeyRepeatDelayMs : kKeyRepeatDelayMs;
  bool anyActive = false;
  for (int k = 1; k < platform::kVirtualKeyCount; ++k) {
    const std::uint8_t state = input.keyState[k];
    if (state == key_phase::kUp) continue;
    anyActive = true;
    if (input.keyDown[k] == kKeyUp && state >= key_phase::kSeen && state <= key_phase::kRepeating) {
      input.keyState[k] = key_phase::kUp;
      vm.keyRepeatStamp = 0;
    } else if (state == key_phase::kHeld) {
      if (clock.Now() - vm.keyRepeatStamp > delay) input.keyState[k] = key_phase::kRepeating;
    } else if (state == key_phase::kSeen) {
      input.keyState[k] = key_phase::kHeld;
    } else if (state == key_phase::kPressed) {
      input.keyState[k] = key_phase::kSeen;
      vm.keyRepeatStamp = clock.Now();
    }
  }
  if (!anyActive) input.keysAdvancing = false;
}

// Whether the input step of a new pass has anything to do: button scripts, a decide to age, a
// released decide key, keys advancing.
bool InputPassPending(const ScriptVm& vm) {
  const InputState& input = vm.engine.input;
  return ButtonScriptsMayRun(vm) || input.decideInput != kDecideNone ||
         input.decideHoldState == 2 || input.keysAdvancing;
}

// With inputLock held; `newPass` when this instruction begins a pass. Returns the hover scripts
// that could not start.
int UpdateInputLocked(ScriptVm& vm, bool newPass) {
  int hoverFailures = 0;
  if (newPass) {
    hoverFailures = RunButtonScripts(vm, 0);
    if (vm.engine.input.decideHoldState == 2 && vm.engine.input.decideInput != 1)
      vm.engine.input.decideHoldState = 0;
    if (vm.engine.input.decideInput == kDecideSeen) {
      vm.engine.input.decideInput = 0;
      vm.engine.input.decideByMouse = 0;
      vm.engine.input.decideByKey = 0;
    } else if (vm.engine.input.decideInput == kDecideArrived) {
      vm.engine.input.decideInput = kDecideSeen;
    }
    AdvanceKeyStates(vm);
  } else {
    hoverFailures = RunButtonScripts(vm, 1);
  }
  vm.lastRunProc = vm.currentProc;
  return hoverFailures;
}

void UpdateInput(ScriptVm& vm) {
  if (!InputMayChange(vm)) return;
  const bool newPass = vm.currentProc <= vm.lastRunProc && vm.engine.sched.procPriorityCount == 0;
  // Without anything pending the step changes nothing, and the input lock is not taken.
  if (!(newPass ? InputPassPending(vm) : ButtonScriptsMayRun(vm))) {
    vm.lastRunProc = vm.currentProc;
    return;
  }
  int hoverFailures = 0;
  {
    const CountedLockHold hold(vm.engine.inputLock);
    hoverFailures = UpdateInputLocked(vm, newPass);
  }
  ReportHoverScriptFailures(vm, hoverFailures);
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
  if (OpcodeAt(frame) == kOpcodeSel) UncountChoice(vm);
  vm.engine.choices.choiceKeyHighlight = 0;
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
  vm.engine.choices.choiceKeyHighlight = 0;
  vm.selExLoopActive = 0;
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
  JumpTo(vm, seenNo, label);
}

void TakeKeyInterrupt(ScriptVm& vm, std::uint8_t key) {
  const KeyBinding binding = KeyBindingOf(vm.engine.input.interruptKeyTable, key);
  if (binding.owner != vm.currentProc) return;
  if (binding.action == KEY_ACTION_CALL) {
    CallFromTail(vm, binding.seen, binding.label);
  } else if (binding.action == KEY_ACTION_JUMP) {
    JumpFromTail(vm, binding.seen, binding.label);
  }
  vm.engine.input.pendingInterrupt = 0;
}

// The built-in exit question, asked with the input lock left, so that the input thread and the
// sub-processes (which keep running meanwhile) are not blocked behind it. Yes halts (the next call
// closes the program); No lets the game go on where it stood.
void AskExitQuestion(ScriptVm& vm, ProcessSlot& slot) {
  LeaveCountedLock(vm.engine.inputLock);
  const bool yes = AskWhetherToEnd(vm);
  EnterCountedLock(vm.engine.inputLock);
  if (yes) {
    vm.halted = true;
    return;
  }
  ClearKeyAndDecideTables(vm.engine.input);
  RestartProcessClocks(slot);
}

void CallConfiguredScript(ScriptVm& vm, const ScriptCallSetting& script) {
  PushCall(vm, vm.currentProc, CallKind::Ordinary);
  JumpTo(vm, static_cast<std::uint16_t>(script.seen), std::string_view(script.label));
}

void TakeSystemRequest(ScriptVm& vm, std::uint8_t request) {
  ProcessSlot& slot = vm.slots[vm.currentProc];
  if (request == SYSREQ_EXIT_SCRIPT || request == SYSREQ_EXIT_PROMPT) {
    if (vm.engine.sched.systemCallDepth == 0) {
      StopProcessClocks(slot);
      if (request == SYSREQ_EXIT_SCRIPT) {
        vm.engine.sched.systemCallDepth += 1;
        PushCall(vm, vm.currentProc, CallKind::System);
        JumpTo(vm, vm.engine.config.systemConfig.exitScript.seen,
               std::string_view(vm.engine.config.systemConfig.exitScript.label));
      } else {
        AskExitQuestion(vm, slot);
      }
    }
  } else if (request == SYSREQ_SCREEN_SWITCH_SCRIPT) {
    CallConfiguredScript(vm, vm.engine.config.systemConfig.screenSwitchScript);
  } else if (request == SYSREQ_MENU_FULLSCREEN_SCRIPT) {
    CallConfiguredScript(vm, vm.engine.config.systemConfig.menuFullScreenScript);
  }
  vm.engine.input.pendingInterrupt = 0;
}

void TakeCallRequest(ScriptVm& vm) {
  CallRequest& request = vm.callRequest;
  if (request.pending == 0 || request.target != static_cast<std::int16_t>(vm.currentProc)) return;
  request.pending = 0;
  const std::string label(request.label.data(),
                          strnlen(request.label.data(), request.label.size()));
  if (request.kind == KEY_ACTION_CALL) {
    if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
    CallFromTail(vm, request.seenNo, label);
  } else if (request.kind == KEY_ACTION_JUMP) {
    JumpFromTail(vm, request.seenNo, label);
  }
}

bool TailMayTakeRequests(const ScriptVm& vm) {
  return ProgEffectOnCount(vm.engine.displayManager) == 0 &&
         vm.engine.input.loadInterruptLock[0] == 0 && vm.inputEnabled != 0 &&
         !IsScreenEffectRunning(vm.engine.displayManager) &&
         vm.engine.sched.procPriorityCount == 0 && !IsDrawPending(vm.engine.displayManager) &&
         vm.slots[vm.currentProc].frame != nullptr;
}

void TakeInterruptsAndRequests(ScriptVm& vm) {
  // Nothing pending: nothing to take, and the input lock is not taken.
  if (vm.engine.input.pendingInterrupt == 0 && vm.callRequest.pending == 0) return;
  if (!TailMayTakeRequests(vm)) return;
  CountedLockHold hold(vm.engine.inputLock);
  const std::uint8_t pending = vm.engine.input.pendingInterrupt;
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
  const bool debugMode = vm.engine.debug.debugMode;
  if (debugMode)
    WriteTraceLog(vm.engine.debug.traceLog, vm.engine.mainWindow, false, vm.currentProc);
  // A halting instruction (GameEnd, a fatal error) ends without the rest of the tail.
  if (vm.halted) return;
  TakeInterruptsAndRequests(vm);
  if (vm.halted) return;
  if (const ScriptFrame* frame = vm.slots[vm.currentProc].frame.get(); debugMode && frame)
    ServeWatchWindow(vm, vm.currentProc, frame->seenNo);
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
  if (const ScriptFrame* main = vm.slots[0].frame.get();
      main != nullptr && vm.engine.sched.mainSeenNo.load(std::memory_order_relaxed) != main->seenNo)
    vm.engine.sched.mainSeenNo.store(main->seenNo, std::memory_order_relaxed);
  const std::size_t index = CommandIndex(*opcode);
  if (index == kCommandCount) return;
  const CommandInfo& command = CommandTable()[index];
  vm.commandName = command.name;
  if (vm.engine.debug.debugMode) {
    TraceCommand(vm.engine.debug, command.name, vm.currentProc, frame.seenNo,
                 vm.engine.sched.mainSeenNo);
  }
  vm.fetchDepth = 0;
  if (const CommandHandler handler = vm.commands->HandlerAt(index)) {
    handler(vm);
  } else {
    // A command this build does not carry out yet: its operands are stepped over, so the
    // script goes on at the next instruction.
    SkipOperands(vm, command.signature);
  }
}

}  // namespace

bool AskWhetherToEnd(ScriptVm& vm) {
  // Without a window nobody is asked, and no answering click has to settle.
  platform::WindowSystem* window = vm.engine.mainWindow;
  if (window == nullptr) return false;
  const std::string title(std::string_view(vm.engine.config.systemConfig.gameTitle));
  const std::string question = vm.engine.config.systemConfig.language == 0
                                   ? title + platform::FromUtf8(" を終了しますか？")
                                   : "Would you like to exit \"" + title + "\"?";
  window->Show();
  vm.engine.windowRequests->ShowCursor();
  bool yes = false;
  {
    const BlockingMainCall blocked(vm);
    yes = window->ShowMessageBox(question, title, platform::MessageBoxButtons::YesNo,
                                 platform::MessageBoxAnswer::No) == platform::MessageBoxAnswer::Yes;
  }
  if (yes) return true;
  vm.engine.windowRequests->HideCursor();
  vm.engine.workers.SleepUnlessStopping(kExitDeclinedSettleMs);
  return false;
}

void ExecuteInstruction(ScriptVm& vm, std::uint16_t process) {
  vm.currentProc = process;
  vm.declaredWake.declared = false;  // the rest counts only once an instruction declares
  if (vm.halted) {
    if (!vm.haltCloseSent) {
      vm.haltCloseSent = true;
      vm.engine.exit.exitMode = kExitByGameEnd;
      if (vm.engine.mainWindow != nullptr) vm.engine.mainWindow->PostClose();
    }
    return;
  }
  UpdateInput(vm);
  if (vm.halted) return;
  // What the player typed into a text-entry box is in its variable before the script reads it.
  if (vm.engine.textBoxList.textsPending.load(std::memory_order_relaxed))
    CopyTextBoxTexts(vm.engine.textBoxList);
  ProcessSlot& slot = vm.slots[process];
  if (slot.lockedBy == -1 && slot.frame != nullptr) Dispatch(vm);
  RunCommonTail(vm);
  if (process == 0) NoteMainProcPosition(vm);
}

}  // namespace ruvo
