// ProgEFON .. ProgEFWait: program effects, where the script sets or animates the opacity and the
// mask of an object (or a group) itself, timing itself on the effect's own clock. AllEFMode,
// EffectEnd, IsEffect, IsEffectALL: the small effect commands the other families rely on.
#include <algorithm>
#include <string>

#include "base/clock.h"
#include "graphics/display_manager.h"
#include "graphics/frame_cycle.h"
#include "graphics/program_effect.h"
#include "platform/codepage.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/picture_command_support.h"
#include "script/engine.h"
#include "script/operands.h"
#include "script/program_effects.h"

namespace ruvo {
namespace {

// The object operand, checked; false (after the error) when it names no object.
bool FetchObject(ScriptVm& vm, std::uint16_t& obj) {
  obj = FetchNumber16(vm);
  if (ScriptErrorText error = CheckObjNumber(vm.engine.displayManager, obj); !error.empty()) {
    ReportScriptError(vm, error);
    return false;
  }
  return true;
}

ObjEffectState& HeadEffect(ScriptVm& vm, int head) {
  return vm.engine.displayManager.objArray[head].effect;
}

// The head of the object when it is in a program effect; else the error and -1.
int OnHead(ScriptVm& vm, std::uint16_t obj) {
  DisplayManager& m = vm.engine.displayManager;
  int head = 0;
  bool on = false;
  {
    CountedLockHold hold(m.drawLock);
    head = ProgramEffectHead(m, obj);
    on = m.objArray[head].effect.kind == EF_KIND_PROG;
  }
  if (on) return head;
  ReportScriptError(vm,
                    platform::FromUtf8("「ProgSetMsk」 オブジェクト番号「" + std::to_string(head) +
                                       "」はプログラムエフェクトに設定されていません "));
  return -1;
}

// A timed command before the commit that shows the effect: reported (once per wait) and run.
void ReportMissingDisp(ScriptVm& vm, std::uint16_t obj, const char* command) {
  DisplayManager& m = vm.engine.displayManager;
  bool before = false;
  {
    CountedLockHold hold(m.drawLock);
    before = m.objArray[ProgramEffectHead(m, obj)].effect.progEFSinceDisp != 0;
  }
  if (!before || (vm.currentProc == 0 && vm.engine.sched.mainProcWaiting)) return;
  ReportScriptErrorUtf8(vm, std::string("「") + command + "」の前に「Disp」が必要です");
}

void EndWaiting(ScriptVm& vm) {
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
}

void ProgEfOn(ScriptVm& vm) {
  std::uint16_t obj = 0;
  if (!FetchObject(vm, obj)) return;
  DisplayManager& m = vm.engine.displayManager;
  CountedLockHold hold(m.drawLock);
  ProgramEffectOn(vm.engine, ProgramEffectHead(m, obj), vm.currentProc);
}

void ProgEfGroupOn(ScriptVm& vm) {
  const std::uint16_t a = FetchNumber16(vm);
  const std::uint16_t b = FetchNumber16(vm);
  DisplayManager& m = vm.engine.displayManager;
  if (ScriptErrorText error = FirstError({CheckObjNumber(m, a), CheckObjNumber(m, b)});
      !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  CountedLockHold hold(m.drawLock);
  FormProgramEffectGroup(vm.engine, lo, hi);
  ProgramEffectOn(vm.engine, lo, vm.currentProc);
}

void ProgEfOff(ScriptVm& vm) {
  std::uint16_t obj = 0;
  if (!FetchObject(vm, obj)) return;
  CountedLockHold hold(vm.engine.drawLock);
  ProgramEffectOff(vm.engine, obj);
}

// The end of a setting: the head is redrawn; after the first commit at once, and the command
// returns when the compositor has taken the frame.
void ShowSetting(ScriptVm& vm, int head) {
  DisplayManager& m = vm.engine.displayManager;
  bool shown = false;
  {
    CountedLockHold hold(m.drawLock);
    m.objArray[head].dirty = 1;
    shown = m.objArray[head].effect.progEFSinceDisp == 0;
    SetFrameFlags(m, frame_flag::kDrawPending);
    SetClockValue(m.frameClock, 1000);
    if (shown) {
      SetFrameFlags(m, frame_flag::kFrameRequested);
    } else {
      ClearFrameFlags(m, frame_flag::kFrameRequested);
    }
  }
  if (shown) WaitFrameTaken(m);
}

void ProgEfSetMsk(ScriptVm& vm) {
  std::uint16_t obj = 0;
  const bool valid = FetchObject(vm, obj);
  const std::int32_t maskNo = FetchInt(vm);
  const std::int32_t sharpness = FetchInt(vm);
  if (!valid) return;
  const int head = OnHead(vm, obj);
  if (head < 0) return;
  DisplayManager& m = vm.engine.displayManager;
  if (maskNo >= m.mskCount) {
    ReportScriptErrorUtf8(vm,
                          "指定エフェクトマスク番号『" + std::to_string(maskNo) + "』が範囲外です");
    return;
  }
  {
    CountedLockHold hold(m.drawLock);
    ObjEffectState& e = HeadEffect(vm, head);
    // Negative numbers stand for no mask.
    e.maskNo = maskNo < 0 ? std::int16_t{-1} : static_cast<std::int16_t>(maskNo);
    e.maskSharpness = sharpness;
  }
  ShowSetting(vm, head);
}

void ProgEfSetMskPos(ScriptVm& vm) {
  std::uint16_t obj = 0;
  const bool valid = FetchObject(vm, obj);
  const std::int32_t x = FetchInt(vm);
  const std::int32_t y = FetchInt(vm);
  if (!valid) return;
  const int head = OnHead(vm, obj);
  if (head < 0) return;
  {
    CountedLockHold hold(vm.engine.drawLock);
    ObjEffectState& e = HeadEffect(vm, head);
    ++e.progMaskGen;
    e.maskX = x;
    e.maskY = y;
  }
  ShowSetting(vm, head);
}

void ProgEfSetAlpha(ScriptVm& vm) {
  std::uint16_t obj = 0;
  const bool valid = FetchObject(vm, obj);
  const auto alpha = static_cast<std::uint8_t>(FetchInt(vm));
  if (!valid) return;
  const int head = OnHead(vm, obj);
  if (head < 0) return;
  {
    CountedLockHold hold(vm.engine.drawLock);
    ObjEffectState& e = HeadEffect(vm, head);
    ++e.progAlphaGen;
    e.progress = alpha;
  }
  ShowSetting(vm, head);
}

// A fade or a mask move: at once to its end while process 0 skips, else a worker from now on.
void StartMove(ScriptVm& vm, std::uint16_t obj, ProgramEffectWorker kind, ProgramEffectMove move,
               const char* command) {
  ReportMissingDisp(vm, obj, command);
  const int head = OnHead(vm, obj);
  if (head < 0) return;
  DisplayManager& m = vm.engine.displayManager;
  CountedLockHold hold(m.drawLock);
  ObjEffectState& e = HeadEffect(vm, head);
  if (vm.engine.input.skipActive != 0 && vm.currentProc == 0) {
    if (kind == ProgramEffectWorker::AlphaFade) {
      ++e.progAlphaGen;
      e.progress = move.targetAlpha;
    } else {
      ++e.progMaskGen;
      e.maskX = move.maskX;
      e.maskY = move.maskY;
    }
    m.objArray[head].dirty = 1;
    SetClockValue(m.frameClock, 1000);
    SetFrameFlags(m, frame_flag::kDrawPending | frame_flag::kFrameRequested);
    return;
  }
  move.starterProc = vm.currentProc;
  StartProgramEffectWorker(m, head, kind, move);
}

void ProgEfSetMskMove(ScriptVm& vm) {
  std::uint16_t obj = 0;
  const bool valid = FetchObject(vm, obj);
  ProgramEffectMove move;
  move.durationMs = FetchInt(vm);
  move.maskX = FetchInt(vm);
  move.maskY = FetchInt(vm);
  move.accelMode = static_cast<std::uint8_t>(FetchInt(vm));
  if (valid) StartMove(vm, obj, ProgramEffectWorker::MaskMove, move, "ProgEFSetMskMove");
}

void ProgEfSetAlphaFade(ScriptVm& vm) {
  std::uint16_t obj = 0;
  const bool valid = FetchObject(vm, obj);
  ProgramEffectMove move;
  move.durationMs = FetchInt(vm);
  move.targetAlpha = static_cast<std::uint8_t>(FetchInt(vm));
  if (valid) StartMove(vm, obj, ProgramEffectWorker::AlphaFade, move, "ProgEFSetAlphaFade");
}

// Process 0 waits until the effect's clock has reached the time; while it skips, the clock jumps
// there. Other processes go on at once.
void ProgEfCount(ScriptVm& vm) {
  std::uint16_t obj = 0;
  const bool valid = FetchObject(vm, obj);
  const auto ms = static_cast<std::uint32_t>(FetchInt(vm));
  if (!valid) return;
  ReportMissingDisp(vm, obj, "ProgEFCount");
  const int head = OnHead(vm, obj);
  if (head < 0) return;
  Clock& clock = HeadEffect(vm, head).progEFClock;
  const bool skipping = vm.engine.input.skipActive != 0;
  if (vm.currentProc != 0) return;
  if (clock.Running() && ReadClock(clock) < ms && !skipping) {
    WaitForNextPass(vm);
    return;
  }
  if (skipping) SetClockValue(clock, ms);
  EndWaiting(vm);
}

// Waits, in any process, until the fades and mask moves of the effect have ended.
void ProgEfWait(ScriptVm& vm) {
  std::uint16_t obj = 0;
  if (!FetchObject(vm, obj)) return;
  ReportMissingDisp(vm, obj, "ProgEFCount");
  const int head = OnHead(vm, obj);
  if (head < 0) return;
  std::int32_t workers = 0;
  {
    CountedLockHold hold(vm.engine.drawLock);
    workers = HeadEffect(vm, head).progWorkers;
  }
  if (workers > 0) {
    // Each worker wakes the script when it ends.
    WaitForNextPassUntil(vm, kNoDeadline);
    return;
  }
  EndWaiting(vm);
}

void AllEfMode(ScriptVm& vm) {
  const auto flag = static_cast<std::uint8_t>(FetchInt(vm));
  CountedLockHold hold(vm.engine.drawLock);
  vm.engine.displayManager.allEFMode = flag != 0 ? 1 : 0;
}

void EffectEndCommand(ScriptVm& vm) { StopAllProcessEffects(vm.engine.displayManager); }

void IsEffect(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  cell = ProcEffectCount(vm.engine.displayManager, vm.currentProc);
}

void IsEffectAll(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  cell = vm.engine.displayManager.frame.runningEffectCount.load();
}

}  // namespace

void RegisterProgramEffectCommands(CommandRegistry& r) {
  r.Family(CommandFamily::ProgramEffect, {
                                             {"ProgEFON", ProgEfOn},
                                             {"ProgEFGroupON", ProgEfGroupOn},
                                             {"ProgEFOFF", ProgEfOff},
                                             {"ProgEFSetMsk", ProgEfSetMsk},
                                             {"ProgEFSetMskPos", ProgEfSetMskPos},
                                             {"ProgEFSetAlpha", ProgEfSetAlpha},
                                             {"ProgEFSetMskMove", ProgEfSetMskMove},
                                             {"ProgEFSetAlphaFade", ProgEfSetAlphaFade},
                                             {"ProgEFCount", ProgEfCount},
                                             {"ProgEFWait", ProgEfWait},
                                             {"AllEFMode", AllEfMode},
                                             {"EffectEnd", EffectEndCommand},
                                             {"IsEffect", IsEffect},
                                             {"IsEffectALL", IsEffectAll},
                                         });
}

}  // namespace ruvo
