#include "script/script_thread.h"

#include <system_error>
#include <thread>

#include "graphics/display_manager.h"
#include "graphics/effects.h"
#include "graphics/frame_cycle.h"
#include "platform/time.h"
#include "script/command_table.h"
#include "script/instruction_cycle.h"
#include "script/mouse_commands.h"
#include "script/process_commands.h"
#include "script/script_vm.h"
#include "shell/clock.h"
#include "shell/debug/debug_ini.h"
#include "shell/debug/debug_windows.h"
#include "shell/global_services.h"
#include "shell/input_state.h"
#include "shell/shared_flags.h"
#include "shell/worker_protocol.h"
#include "shell/worker_threads.h"

namespace ruvo {

std::atomic<bool> mainProcWaitOnce{false};
std::atomic<std::uint8_t> subProcThreadState{kSubProcThreadNone};

namespace {

constexpr std::uint32_t kPassesBetweenSleeps = 300;
constexpr std::uint32_t kPassDeadlineMs = 1;
constexpr std::uint32_t kFastPassDeadlineMs = 10;
constexpr std::uint32_t kDebugRefreshMs = 100;
// After the context is built the other threads settle before the first pass.
constexpr std::uint32_t kStartSettleMs = 500;

// Process 0 is blocked inside a BlockingMainCall: the sub-process thread may run passes.
std::atomic<bool> mainCallBlocked{false};
// The sub-process thread of the running call of process 0; only the script thread touches it.
std::thread subProcThread;

// Skipping or running effects let the passes run freely.
bool FastPacing() { return skipActive != 0 || runningEffectCount != 0; }

bool KeepRunning(const ScriptVm& vm, PassRole role) {
  if (vm.halted || WorkersStopping()) return false;
  return role == PassRole::Script ||
         (subProcThreadState == kSubProcThreadRunning && mainCallBlocked);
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
bool DrawingUncommitted() {
  return (IsDrawPending() && !TestFrameFlags(displayManager, frame_flag::kFrameRequested)) ||
         drawChangePending != 0;
}

// Process 0 is about to execute a call that blocks for long while sub-processes live.
bool MainCallMayBlock(const ScriptVm& vm) {
  const ScriptFrame& main = *vm.slots[0].frame;
  return vm.liveSubProcCount != 0 && main.seen != nullptr &&
         (pendingInterrupt == SYSREQ_EXIT_PROMPT || OpcodeAt(main) == kOpcodeGameEnd);
}

void StartSubProcThread(ScriptVm& vm) {
  subProcThreadState = kSubProcThreadRunning;
  try {
    subProcThread = std::thread(SubProcHelperThread, std::ref(vm));
  } catch (const std::system_error&) {
    subProcThreadState = kSubProcThreadNone;  // not retried
  }
}

// The stop handshake: the sub-process thread leaves its loop after the instruction it is running.
void StopSubProcThread() {
  if (subProcThreadState != kSubProcThreadNone) {
    subProcThreadState = kSubProcThreadStopping;
    while (subProcThreadState != kSubProcThreadNone) platform::SleepMs(1);
  }
  if (subProcThread.joinable()) subProcThread.join();
}

void RunInstruction(ScriptVm& vm, std::uint16_t slotNo, PassRole role) {
  const bool helped = role == PassRole::Script && slotNo == 0 && MainCallMayBlock(vm);
  if (helped) StartSubProcThread(vm);
  ExecuteInstruction(vm, slotNo);
  if (helped) StopSubProcThread();
}

void RunSlot(ScriptVm& vm, std::uint16_t slotNo, PassRole role) {
  while (IsRunnable(vm, slotNo)) {
    do {
      RunInstruction(vm, slotNo, role);
    } while (KeepRunning(vm, role) && DrawingUncommitted() && IsRunnable(vm, slotNo));
    if (procPriorityCount == 0 || !KeepRunning(vm, role)) return;
  }
}

void SleepUntilStarted() {
  while (!scriptVmReady) platform::SleepMs(1);
  for (std::uint32_t i = 0; i < kStartSettleMs && !WorkersStopping(); ++i) platform::SleepMs(1);
}

}  // namespace

void RunSchedulerPass(ScriptVm& vm, PassRole role) {
  const std::uint16_t first = role == PassRole::Script ? 0 : kFirstSubProcess;
  for (std::uint16_t slotNo = first; slotNo < kProcessCount; ++slotNo) {
    RunSlot(vm, slotNo, role);
    if (slotNo == first && vm.liveSubProcCount == 0) return;
    if (!KeepRunning(vm, role)) return;
  }
}

PassPacer::Timing PassPacer::MainClockTiming() {
  return {[] { return ReadClock(mainClock); }, [] { platform::SleepMs(1); }};
}

PassPacer::PassPacer(Timing timing) : timing_(std::move(timing)), deadline_(timing_.now()) {}

void PassPacer::RenewDeadline(std::uint32_t now) {
  deadline_ = now + (FastPacing() ? kFastPassDeadlineMs : kPassDeadlineMs);
}

void PassPacer::AfterPass() {
  const bool fast = FastPacing();
  const bool mainWaits = mainProcWaiting || mainProcWaitOnce;
  const bool sleepDue = fast ? mainWaits
                             : (mainWaits && !ClockReached(timing_.now(), deadline_)) ||
                                   passesSinceSleep_ > kPassesBetweenSleeps;
  if (sleepDue) {
    std::uint32_t now = 0;
    do {
      timing_.sleepStep();
      now = timing_.now();
    } while (!ClockReached(now, deadline_) && !WorkersStopping());
    mainProcWaitOnce = false;
    passesSinceSleep_ = 0;
    RenewDeadline(now);
  } else if (passesSinceSleep_ == 0) {
    RenewDeadline(timing_.now());
  }
  passesSinceSleep_ += 1;
}

void RunScheduler(ScriptVm& vm) {
  PassPacer pacer;
  std::uint32_t nextDebugRefresh = ReadClock(mainClock);
  while (!WorkersStopping()) {
    RunSchedulerPass(vm, PassRole::Script);
    if (debugMode && ClockReached(ReadClock(mainClock), nextDebugRefresh)) {
      RefreshDebugInfoWindows();
      nextDebugRefresh = ReadClock(mainClock) + kDebugRefreshMs;
    }
    pacer.AfterPass();
  }
}

void ScriptThread() {
  ScriptVm vm;
  {
    CountedWorker counted;
    InitScriptVm(vm);
    SleepUntilStarted();
    RunScheduler(vm);
    while (IsAutoModeThreadRunning()) platform::SleepMs(1);
  }
  DestroyScriptVm(vm);
}

// The script thread sets the state to running before it starts this thread, and this thread never
// sets it back to running: a stop asked before it got going is not lost.
void SubProcHelperThread(ScriptVm& vm) {
  {
    CountedWorker counted;
    PassPacer pacer;
    while (!WorkersStopping() && subProcThreadState == kSubProcThreadRunning) {
      if (!mainCallBlocked) {
        platform::SleepMs(1);
        continue;
      }
      RunSchedulerPass(vm, PassRole::SubProc);
      pacer.AfterPass();
    }
  }
  subProcThreadState = kSubProcThreadNone;
}

BlockingMainCall::BlockingMainCall(ScriptVm& vm)
    : vm_(vm),
      active_(vm.currentProc == 0),
      currentProc_(vm.currentProc),
      instructionStart_(vm.instructionStart),
      commandName_(vm.commandName),
      fetchDepth_(vm.fetchDepth) {
  if (active_) mainCallBlocked = true;
}

BlockingMainCall::~BlockingMainCall() {
  if (!active_) return;
  mainCallBlocked = false;
  StopSubProcThread();
  vm_.currentProc = currentProc_;
  vm_.instructionStart = instructionStart_;
  vm_.commandName = commandName_;
  vm_.fetchDepth = fetchDepth_;
}

}  // namespace ruvo
