#include "script/script_thread.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "base/clock.h"
#include "base/time.h"
#include "base/worker_protocol.h"
#include "graphics/display_manager.h"
#include "graphics/effects.h"
#include "graphics/frame_cycle.h"
#include "script/auto_mode.h"
#include "script/buttons.h"
#include "script/command_table.h"
#include "script/debug/debug_state.h"
#include "script/debug/debug_windows.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/instruction_cycle.h"
#include "script/mouse_commands.h"
#include "script/process_commands.h"
#include "script/script_vm.h"

namespace ruvo {

namespace {

constexpr std::uint32_t kPassesBetweenSleeps = 300;
constexpr std::uint32_t kPassDeadlineMs = 1;
constexpr std::uint32_t kFastPassDeadlineMs = 10;
constexpr std::uint32_t kDebugRefreshMs = 100;
// After the context is built the other threads settle before the first pass.
constexpr std::uint32_t kStartSettleMs = 500;

// Skipping or running effects let the passes run freely.
bool FastPacing(const Engine& engine) {
  return engine.input.skipActive != 0 || engine.displayManager.frame.runningEffectCount != 0;
}

bool KeepRunning(const ScriptVm& vm, PassRole role) {
  if (vm.halted || vm.engine.workers.Stopping()) return false;
  return role == PassRole::Script || (vm.engine.sched.subProcThreadState == kSubProcThreadRunning &&
                                      vm.engine.sched.mainCallBlocked);
}

bool IsRunnable(const ScriptVm& vm, std::size_t slotNo) {
  const ProcessSlot& slot = vm.slots[slotNo];
  if (slot.frame == nullptr) return false;
  // Slot 0 runs even when locked (the instruction cycle then runs only its tail) and without a Seen
  // (a failed build: the cycle closes the program).
  if (slotNo == 0) return true;
  return slot.lockedBy == -1 && slot.frame->seen != nullptr;
}

// After a drawing command the process keeps running until its picture is committed.
bool DrawingUncommitted(ScriptVm& vm) {
  return (IsDrawPending(vm.engine.displayManager) &&
          !TestFrameFlags(vm.engine.displayManager, frame_flag::kFrameRequested)) ||
         vm.engine.displayManager.frame.drawChangePending != 0;
}

// Process 0 is about to execute a call that blocks for long while sub-processes live.
bool MainCallMayBlock(const ScriptVm& vm) {
  const ScriptFrame& main = *vm.slots[0].frame;
  return vm.liveSubProcCount != 0 && main.seen != nullptr &&
         (vm.engine.input.pendingInterrupt == SYSREQ_EXIT_PROMPT ||
          OpcodeAt(main) == kOpcodeGameEnd);
}

void StartSubProcThread(ScriptVm& vm) {
  vm.engine.sched.subProcThreadState = kSubProcThreadRunning;
  try {
    vm.subProcThread = std::thread(SubProcHelperThread, std::ref(vm));
  } catch (const std::system_error&) {
    vm.engine.sched.subProcThreadState = kSubProcThreadNone;  // not retried
  }
}

// The stop handshake: the sub-process thread leaves its loop after the instruction it is running.
void StopSubProcThread(ScriptVm& vm) {
  if (vm.engine.sched.subProcThreadState != kSubProcThreadNone) {
    vm.engine.sched.subProcThreadState = kSubProcThreadStopping;
    while (vm.engine.sched.subProcThreadState != kSubProcThreadNone) SleepMs(1);
  }
  if (vm.subProcThread.joinable()) vm.subProcThread.join();
}

// What the instruction just run declared counts only while its process still stands at it.
void NoteDeclaredWake(const ScriptVm& vm, std::uint16_t slotNo, PassWake& wake) {
  const DeclaredWake& declared = vm.declaredWake;
  const ScriptFrame* frame = vm.slots[slotNo].frame.get();
  if (!declared.declared || frame == nullptr || frame != declared.frame ||
      frame->ip != declared.ip) {
    wake.undeclared = true;
    return;
  }
  wake.declared += 1;
  wake.deadline = std::min(wake.deadline, declared.deadline);
}

void RunInstruction(ScriptVm& vm, std::uint16_t slotNo, PassRole role, PassWake* wake) {
  const bool helped = role == PassRole::Script && slotNo == 0 && MainCallMayBlock(vm);
  if (helped) StartSubProcThread(vm);
  ExecuteInstruction(vm, slotNo);
  if (helped) StopSubProcThread(vm);
  if (wake != nullptr) NoteDeclaredWake(vm, slotNo, *wake);
}

void RunSlot(ScriptVm& vm, std::uint16_t slotNo, PassRole role, PassWake* wake) {
  while (IsRunnable(vm, slotNo)) {
    do {
      RunInstruction(vm, slotNo, role, wake);
    } while (KeepRunning(vm, role) && DrawingUncommitted(vm) && IsRunnable(vm, slotNo));
    if (vm.engine.sched.procPriorityCount == 0 || !KeepRunning(vm, role)) return;
  }
}

// One wait, ended early only by a stop: input that wakes the script meanwhile does not end it.
void SleepUntilStarted(ScriptVm& vm) {
  while (!vm.engine.sched.scriptVmReady) SleepMs(1);
  const std::int64_t until = DeadlineAfterMs(kStartSettleMs);
  for (;;) {
    const std::uint64_t seen = vm.engine.scriptWake.Generation();
    if (vm.engine.workers.Stopping() || PerformanceCounter() >= until) return;
    vm.engine.scriptWake.WaitUntil(seen, until);
  }
}

// Input the interpreter still takes in pass by pass: a decide living through its two passes, a
// released decide key, keys advancing through their states, an interrupt or request, debug
// auto-advance.
bool InputStillArriving(const InputState& input) {
  return input.decideInput != 0 || input.decideHoldState != 0 || input.keysAdvancing ||
         input.pendingInterrupt != 0 || input.autoEnterMode != 0;
}

}  // namespace

void RunSchedulerPass(ScriptVm& vm, PassRole role, PassWake* wake) {
  if (wake != nullptr) {
    wake->generation = vm.engine.scriptWake.Generation();
    // While the buttons' scripts or the button thread's test may be due, passes go on.
    if (ButtonScriptsMayRun(vm)) wake->undeclared = true;
  }
  const std::uint16_t first = role == PassRole::Script ? 0 : kFirstSubProcess;
  for (std::uint16_t slotNo = first; slotNo < kProcessCount; ++slotNo) {
    RunSlot(vm, slotNo, role, wake);
    if (slotNo == first && vm.liveSubProcCount == 0) return;
    if (!KeepRunning(vm, role)) return;
  }
}

PassPacer::Timing PassPacer::MainClockTiming(Engine& engine) {
  return {[&engine] { return ReadClock(engine.mainClock); }, [] { SleepMs(1); },
          [&engine](std::uint64_t generation, std::int64_t deadline) {
            engine.scriptWake.WaitUntil(generation, deadline);
          }};
}

PassPacer::PassPacer(Engine& engine) : PassPacer(engine, MainClockTiming(engine)) {}

PassPacer::PassPacer(Engine& engine, Timing timing)
    : engine_(engine), timing_(std::move(timing)), deadline_(timing_.now()) {}

void PassPacer::RenewDeadline(std::uint32_t now) {
  deadline_ = now + (FastPacing(engine_) ? kFastPassDeadlineMs : kPassDeadlineMs);
}

void PassPacer::AfterPass() { AfterPass(PassWake{.undeclared = true}); }

// Only in normal pacing, outside debug mode (its windows and trace follow the passes), and while
// no input is still being taken in pass by pass.
std::int64_t PassPacer::LongSleepEnd(const PassWake& wake) const {
  if (!timing_.sleepUntil || wake.undeclared || wake.declared == 0 || FastPacing(engine_) ||
      engine_.debug.debugMode || InputStillArriving(engine_.input) || engine_.workers.Stopping())
    return kNoDeadline;
  return std::min(wake.deadline, DeadlineAfterMs(kLongestPassSleepMs));
}

void PassPacer::AfterPass(const PassWake& wake) {
  const bool fast = FastPacing(engine_);
  const bool mainWaits = engine_.sched.mainProcWaiting || engine_.sched.mainProcWaitOnce;
  const bool sleepDue = fast ? mainWaits
                             : (mainWaits && !ClockReached(timing_.now(), deadline_)) ||
                                   passesSinceSleep_ > kPassesBetweenSleeps;
  if (sleepDue) {
    std::uint32_t now = 0;
    bool slept = false;
    if (const std::int64_t end = LongSleepEnd(wake); end != kNoDeadline) {
      timing_.sleepUntil(wake.generation, end);
      now = timing_.now();
      slept = true;
    }
    // A wake-up before the pass deadline still leaves it a whole step.
    while (!slept || (!ClockReached(now, deadline_) && !engine_.workers.Stopping())) {
      timing_.sleepStep();
      now = timing_.now();
      slept = true;
    }
    engine_.sched.mainProcWaitOnce = false;
    passesSinceSleep_ = 0;
    RenewDeadline(now);
  } else if (passesSinceSleep_ == 0) {
    RenewDeadline(timing_.now());
  }
  passesSinceSleep_ += 1;
}

void RunScheduler(ScriptVm& vm) {
  PassPacer pacer(vm.engine);
  std::uint32_t nextDebugRefresh = ReadClock(vm.engine.mainClock);
  while (!vm.engine.workers.Stopping()) {
    PassWake wake;
    RunSchedulerPass(vm, PassRole::Script, &wake);
    if (vm.engine.debug.debugMode &&
        ClockReached(ReadClock(vm.engine.mainClock), nextDebugRefresh)) {
      RefreshDebugInfoWindows(vm);
      nextDebugRefresh = ReadClock(vm.engine.mainClock) + kDebugRefreshMs;
    }
    pacer.AfterPass(wake);
  }
}

void ScriptThread(Engine& engine) {
  ScriptVm vm(engine);
  {
    CountedWorker counted(engine.workers);
    InitScriptVm(vm);
    SleepUntilStarted(vm);
    RunScheduler(vm);
    EndAutoModeThread(vm);
  }
  DestroyScriptVm(vm);
}

// The script thread sets the state to running before it starts this thread, and this thread never
// sets it back to running: a stop asked before it got going is not lost.
void SubProcHelperThread(ScriptVm& vm) {
  {
    CountedWorker counted(vm.engine.workers);
    PassPacer pacer(vm.engine);
    while (!vm.engine.workers.Stopping() &&
           vm.engine.sched.subProcThreadState == kSubProcThreadRunning) {
      if (!vm.engine.sched.mainCallBlocked) {
        SleepMs(1);
        continue;
      }
      RunSchedulerPass(vm, PassRole::SubProc);
      pacer.AfterPass();
    }
  }
  vm.engine.sched.subProcThreadState = kSubProcThreadNone;
}

BlockingMainCall::BlockingMainCall(ScriptVm& vm)
    : vm_(vm),
      active_(vm.currentProc == 0),
      currentProc_(vm.currentProc),
      instructionStart_(vm.instructionStart),
      commandName_(vm.commandName),
      fetchDepth_(vm.fetchDepth) {
  if (active_) vm.engine.sched.mainCallBlocked = true;
}

BlockingMainCall::~BlockingMainCall() {
  if (!active_) return;
  vm_.engine.sched.mainCallBlocked = false;
  StopSubProcThread(vm_);
  vm_.currentProc = currentProc_;
  vm_.instructionStart = instructionStart_;
  vm_.commandName = commandName_;
  vm_.fetchDepth = fetchDepth_;
  vm_.declaredWake = {};  // the sub-processes' instructions declared meanwhile, not this one
}

}  // namespace ruvo
