// The waits (for a time, for input, for effects, for ever) and the counters: stopwatches a process
// starts, pauses, speeds up, reads, sets and waits for. A wait rewinds to its opcode while its
// condition holds and is executed again, operands included, on the next pass.
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/clock.h"
#include "graphics/effects.h"
#include "script/auto_mode.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/input_state.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

// What ends a wait early beside its own condition.
struct WaitForm {
  bool endsOnSkip;
  bool endsOnInput;  // a decide, or debug auto-advance of level 3 and above
};

constexpr WaitForm kPlain{true, false};
constexpr WaitForm kNotSkip{false, false};
constexpr WaitForm kInput{true, true};
constexpr WaitForm kInputNotSkip{false, true};

bool Interrupted(ScriptVm& vm, WaitForm form) {
  if (form.endsOnSkip && vm.engine.input.skipActive != 0) return true;
  return form.endsOnInput && (vm.engine.input.decideInput != 0 ||
                              vm.engine.input.autoEnterMode >= kAutoEnterSkipsEffects);
}

// The wait is over: process 0 no longer paces the scheduler for it.
void EndWait(ScriptVm& vm) {
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
}

void TimedWait(ScriptVm& vm, WaitForm form) {
  ScriptFrame& frame = CurrentFrame(vm);
  if (frame.waitRunning == 0) {
    StopClock(frame.waitClock);
    SetClockValue(frame.waitClock, 0);
    StartClock(frame.waitClock, 1);
    frame.waitRunning = 1;
    if (form.endsOnInput) vm.clickRequest = 0;
  }
  const auto ms = static_cast<std::uint32_t>(FetchInt(vm));
  const bool clicked = form.endsOnInput && vm.clickRequest != 0;
  if (const std::uint32_t elapsed = ReadClock(frame.waitClock);
      elapsed < ms && !Interrupted(vm, form) && !clicked) {
    // Input and skipping wake the script; the clock ends the wait at its time.
    WaitForNextPassUntil(vm, DeadlineAfterClockMs(frame.waitClock, ms - elapsed));
    return;
  }
  StopClock(frame.waitClock);
  frame.waitRunning = 0;
  if (form.endsOnInput) vm.clickRequest = 0;
  EndWait(vm);
}

void StopInputWait(ScriptVm& vm, bool endsOnSkip, std::uint8_t& firstPass) {
  if (firstPass == 0) {
    firstPass = 1;
    vm.clickRequest = 0;
  }
  if (vm.autoModeOn != 0) {
    std::uint8_t idle = 0;
    vm.autoState.compare_exchange_strong(idle, kAutoArmed);
  }
  const bool ends =
      vm.engine.input.decideInput != 0 || (endsOnSkip && vm.engine.input.skipActive != 0) ||
      vm.autoState == kAutoClicked || vm.clickRequest != 0 || vm.engine.input.autoEnterMode != 0;
  if (!ends) {
    // Input and skipping wake the script; the automatic click of auto mode does not.
    if (vm.autoModeOn != 0) {
      WaitForNextPass(vm);
    } else {
      WaitForNextPassUntil(vm, kNoDeadline);
    }
    return;
  }
  firstPass = 0;
  vm.clickRequest = 0;
  EndWait(vm);
}

void WaitEffect(ScriptVm& vm) {
  if (ProcEffectCount(vm.engine.displayManager, vm.currentProc) != 0) {
    WaitForNextPass(vm);
    return;
  }
  EndWait(vm);
}

// Ended by input, the wait takes every running effect to its end state.
void EffectInputWait(ScriptVm& vm, WaitForm form) {
  if (ProcEffectCount(vm.engine.displayManager, vm.currentProc) != 0 && !Interrupted(vm, form)) {
    WaitForNextPass(vm);
    return;
  }
  StopAllProcessEffects(vm.engine.displayManager);
  EndWait(vm);
}

void Wait(ScriptVm& vm) { TimedWait(vm, kPlain); }
void WaitNotSkip(ScriptVm& vm) { TimedWait(vm, kNotSkip); }
void WaitInput(ScriptVm& vm) { TimedWait(vm, kInput); }
void WaitInputNotSkip(ScriptVm& vm) { TimedWait(vm, kInputNotSkip); }
void StopInput(ScriptVm& vm) { StopInputWait(vm, true, vm.stopInputFirstPass); }
void StopInputNotSkip(ScriptVm& vm) { StopInputWait(vm, false, vm.stopInputNotSkipFirstPass); }
void WaitEffectInput(ScriptVm& vm) { EffectInputWait(vm, kInput); }
void WaitEffectInputNotSkip(ScriptVm& vm) { EffectInputWait(vm, kInputNotSkip); }
// Only an interrupt, a button action, a call request or a release takes the process away.
void Loop(ScriptVm& vm) { WaitForNextPassUntil(vm, kNoDeadline); }

// A counter and its state: one of a process's frame, or the one all processes share.
struct Counter {
  Clock& clock;
  std::uint8_t& state;
};

Counter CounterOf(ScriptFrame& frame) { return {frame.countClock, frame.countState}; }
Counter SharedCounter(ScriptVm& vm) { return {vm.allCountClock, vm.allCountState}; }

// The scaled total truncated to whole milliseconds, as a 32-bit pattern; totals no 64-bit integer
// holds read as 0.
std::uint32_t CounterMs(Counter counter) {
  const double total = ReadScaledClock(counter.clock);
  constexpr double kLimit = 9.2e18;
  if (!(total > -kLimit && total < kLimit)) return 0;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(total));
}

// A running counter only restarts from 0.
void StartCounter(Counter counter) {
  ResetClock(counter.clock);
  if (counter.clock.Running()) return;
  StartScaledClock(counter.clock);
  counter.state = kCountRunning;
}

void StopCounter(Counter counter) {
  StopClock(counter.clock);
  counter.state = kCountStopped;
}

void PauseCounter(Counter counter, std::int32_t pause) {
  if (counter.state == kCountStopped) return;
  if (pause >= 1) {
    StopClock(counter.clock);
    counter.state = kCountPaused;
  } else {
    StartScaledClock(counter.clock);
    counter.state = kCountRunning;
  }
}

// 1000 per mille is normal speed.
void SetCounterSpeed(Counter counter, std::int32_t perMille) {
  SetClockRate(counter.clock, perMille / 1000.0);
}

void ReadCounterInto(Counter counter, std::int32_t& cell) {
  cell = static_cast<std::int32_t>(CounterMs(counter));
}

void SetCounter(Counter counter, std::int32_t ms) { SetScaledClockValue(counter.clock, ms); }

// Waits while the counter runs or is paused and lies below the operand; a wait that ends before the
// counter got there (skip, input, a stopped counter) leaves the counter at the operand.
void CountWait(ScriptVm& vm, WaitForm form) {
  const auto ms = static_cast<std::uint32_t>(FetchInt(vm));
  const Counter counter = CounterOf(CurrentFrame(vm));
  const std::uint32_t shown = CounterMs(counter);
  const bool below = shown < ms;
  if (below && counter.state != kCountStopped && !Interrupted(vm, form)) {
    // A paused counter stands still until another process starts it again.
    WaitForNextPassUntil(vm,
                         counter.state == kCountRunning
                             ? DeadlineAfterClockMs(counter.clock, ms - shown, counter.clock.Rate())
                             : kNoDeadline);
    return;
  }
  if (below) SetScaledClockValue(counter.clock, ms);
  EndWait(vm);
}

// The frame of the process an Ex form names; none (after a script error) for a number outside the
// process table or a free slot.
ScriptFrame* NamedProcessFrame(ScriptVm& vm, std::int32_t process) {
  if (process >= 0 && process < static_cast<std::int32_t>(kProcessCount)) {
    if (ScriptFrame* frame = vm.slots[process].frame.get()) return frame;
  }
  char text[160];
  std::snprintf(text, sizeof text, "%s(%d)：存在しないプロセス番号です",
                std::string(vm.commandName).c_str(), process);
  ReportScriptErrorUtf8(vm, text);
  return nullptr;
}

void CountStart(ScriptVm& vm) { StartCounter(CounterOf(CurrentFrame(vm))); }
void CountStop(ScriptVm& vm) { StopCounter(CounterOf(CurrentFrame(vm))); }
void Count(ScriptVm& vm) { CountWait(vm, kPlain); }
void CountNotSkip(ScriptVm& vm) { CountWait(vm, kNotSkip); }
void CountInput(ScriptVm& vm) { CountWait(vm, kInput); }
void CountInputNotSkip(ScriptVm& vm) { CountWait(vm, kInputNotSkip); }

void GetCountTime(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  ReadCounterInto(CounterOf(CurrentFrame(vm)), cell);
}

void SetCountTime(ScriptVm& vm) { SetCounter(CounterOf(CurrentFrame(vm)), FetchInt(vm)); }
void CountPouse(ScriptVm& vm) { PauseCounter(CounterOf(CurrentFrame(vm)), FetchInt(vm)); }
void CountXspeed(ScriptVm& vm) { SetCounterSpeed(CounterOf(CurrentFrame(vm)), FetchInt(vm)); }

void CountPouseEx(ScriptVm& vm) {
  const std::int32_t process = FetchInt(vm);
  const std::int32_t pause = FetchInt(vm);
  if (ScriptFrame* frame = NamedProcessFrame(vm, process)) PauseCounter(CounterOf(*frame), pause);
}

void CountXspeedEx(ScriptVm& vm) {
  const std::int32_t process = FetchInt(vm);
  const std::int32_t rate = FetchInt(vm);
  if (ScriptFrame* frame = NamedProcessFrame(vm, process)) SetCounterSpeed(CounterOf(*frame), rate);
}

void GetCountTimeEx(ScriptVm& vm) {
  const std::int32_t process = FetchInt(vm);
  std::int32_t& cell = FetchIntRef(vm);
  if (ScriptFrame* frame = NamedProcessFrame(vm, process)) ReadCounterInto(CounterOf(*frame), cell);
}

void SetCountTimeEx(ScriptVm& vm) {
  const std::int32_t process = FetchInt(vm);
  const std::int32_t ms = FetchInt(vm);
  if (ScriptFrame* frame = NamedProcessFrame(vm, process)) SetCounter(CounterOf(*frame), ms);
}

void AllCountStart(ScriptVm& vm) { StartCounter(SharedCounter(vm)); }
void AllCountXspeed(ScriptVm& vm) { SetCounterSpeed(SharedCounter(vm), FetchInt(vm)); }
void AllCountStop(ScriptVm& vm) { StopCounter(SharedCounter(vm)); }
void AllCountPouse(ScriptVm& vm) { PauseCounter(SharedCounter(vm), FetchInt(vm)); }

void GetAllCountTime(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  ReadCounterInto(SharedCounter(vm), cell);
}

void SetAllCountTime(ScriptVm& vm) { SetCounter(SharedCounter(vm), FetchInt(vm)); }

}  // namespace

void RegisterWaitCounterCommands(CommandRegistry& r) {
  r.Family(CommandFamily::WaitCounter, {{"Wait", Wait},
                                        {"WaitNotSkip", WaitNotSkip},
                                        {"WaitInput", WaitInput},
                                        {"WaitInputNotSkip", WaitInputNotSkip},
                                        {"StopInput", StopInput},
                                        {"StopInputNotSkip", StopInputNotSkip},
                                        {"WaitEffect", WaitEffect},
                                        {"Loop", Loop},
                                        {"D_WaitEffectInput", WaitEffectInput},
                                        {"D_WaitEffectInputNotSkip", WaitEffectInputNotSkip},
                                        {"CountStart", CountStart},
                                        {"CountStop", CountStop},
                                        {"Count", Count},
                                        {"CountNotSkip", CountNotSkip},
                                        {"CountInput", CountInput},
                                        {"CountInputNotSkip", CountInputNotSkip},
                                        {"GetCountTime", GetCountTime},
                                        {"SetCountTime", SetCountTime},
                                        {"CountPouse", CountPouse},
                                        {"CountPouseEx", CountPouseEx},
                                        {"CountXspeed", CountXspeed},
                                        {"CountXspeedEx", CountXspeedEx},
                                        {"GetCountTimeEx", GetCountTimeEx},
                                        {"SetCountTimeEx", SetCountTimeEx},
                                        {"AllCountStart", AllCountStart},
                                        {"AllCountXspeed", AllCountXspeed},
                                        {"AllCountStop", AllCountStop},
                                        {"AllCountPouse", AllCountPouse},
                                        {"GetAllCountTime", GetAllCountTime},
                                        {"SetAllCountTime", SetAllCountTime}});
}

}  // namespace ruvo
