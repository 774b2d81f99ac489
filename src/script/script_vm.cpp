/*
 * Builds and tears down the script context and provides the steps by which processes call, wait
 * and end. The script thread runs InitScriptVm, then the scheduler, then DestroyScriptVm, so
 * nothing here expects instructions to run during the build or the teardown. A waiting command
 * rewinds its frame through WaitForNextPass, and the scheduler reads the flag and the declared
 * wake left behind to decide how long to sleep.
 */
#include "script/script_vm.h"

#include <time.h>

#include <algorithm>

#include "base/time.h"
#include "graphics/effects.h"
#include "media/audio_manager.h"
#include "platform/codepage.h"
#include "platform/crt_random.h"
#include "script/backlog.h"
#include "script/commands/audio_commands.h"
#include "script/debug/debug_state.h"
#include "script/engine.h"
#include "script/font_slots.h"
#include "script/jumps.h"
#include "script/message_window.h"
#include "script/mouse_commands.h"
#include "script/resource_files.h"
#include "script/system_config.h"
#include "script/text_box_list.h"

namespace ruvo {

namespace {

// After the audio system stops, its last fades and releases settle for this long.
constexpr std::uint32_t kAudioSettleMs = 500;

platform::Path ConfiguredFolder(ScriptVm& vm, std::string_view name) {
  if (name.empty()) return vm.engine.gameFolder;
  // A name that does not resolve yields an empty path, while an empty name means the game folder
  // itself.
  return platform::ResolveGamePath(vm.engine.gameFolder, name).value_or(platform::Path());
}

void ShowLoaderBox(ScriptVm& vm, const std::string& text) {
  if (vm.engine.mainWindow == nullptr) return;
  vm.engine.mainWindow->ShowMessageBox(
      text, std::string_view(vm.engine.config.systemConfig.gameTitle),
      platform::MessageBoxButtons::Ok, platform::MessageBoxAnswer::Ok);
}

bool LoadSeens(ScriptVm& vm) {
  const SystemConfig& config = vm.engine.config.systemConfig;
  ResourceFiles& resources = vm.engine.resources;
  LoadedScenarios loaded = LoadScenarioFiles(
      resources.resourceArchives, std::string_view(config.seenFolder),
      resources.folderHasArchive[static_cast<std::size_t>(ResourceFolder::Seen)] != 0,
      std::string_view(config.seenKeyCode),
      [&vm](const std::string& text) { ShowLoaderBox(vm, text); });
  vm.seenFiles = std::move(loaded.seenFiles);
  // Halting here makes the instruction cycle close the program once the scheduler starts; the
  // build itself still runs to its end.
  if (!loaded.ok) vm.halted = true;
  return loaded.ok;
}

// The process-wide generator is seeded from the second and the millisecond of the local time.
void SeedFromLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const auto milliseconds = static_cast<std::uint32_t>(now.tv_nsec / 1'000'000);
  // Second 12 and millisecond 345 give the seed 4140.
  platform::SeedRandom(static_cast<std::uint32_t>(local.tm_sec) * milliseconds);
}

}  // namespace

void InitScriptVm(ScriptVm& vm) {
  CreateScriptTextRenderers(vm);
  vm.halted = false;
  vm.snapshotPath.clear();
  InitScriptAudio(vm);
  const SystemConfig& config = vm.engine.config.systemConfig;
  vm.variables.Allocate({config.diCount, config.dgCount, config.dtCount, config.siCount,
                         config.sgCount, config.stCount});
  vm.insStrSlots = {};
  for (std::size_t i = 0; i < kProcessCount; ++i) {
    vm.slots[i].frame.reset();
    vm.slots[i].callStack.clear();
    vm.slots[i].lockedBy = -1;
    ClearProcessEffects(vm.engine.displayManager, static_cast<std::uint16_t>(i));
  }
  vm.liveSubProcCount = 0;
  // Slot 0 gets its frame before the scenarios load, because the scheduler skips a slot without
  // one and a failed build needs slot 0 to run so that the program closes.
  vm.slots[0].frame = std::make_unique<ScriptFrame>();
  vm.currentProc = 0;
  // LoadSeens reads folderHasArchive, so this must come first.
  RecordFolderArchives(vm.engine.resources.resourceArchives, config,
                       vm.engine.resources.folderHasArchive);
  vm.videoPath = ConfiguredFolder(vm, std::string_view(config.videoFolder));

  if (LoadSeens(vm)) {
    InitBacklog(vm);
    SetUpMessageWindowObjects(vm);
    CreateScriptFonts(vm);
    SetUpMessageText(vm);
    CreateTextBoxSlots(vm.engine.textBoxList, config.textBoxCount);
    vm.inputEnabled = 1;
    vm.callRequest.pending = 0;
    SeedFromLocalTime();
    ApplyTextFadeSettings(vm);
    // The jump is skipped if the context was halted after the scenarios loaded.
    if (!vm.halted) JumpToSeen(vm, vm.engine.debug.debugStartSeen);
    StartScaledClock(vm.engine.effectClock);
    SetScaledClockValue(vm.engine.effectClock, 0);
  }
  // Set after a failed load too: SleepUntilStarted polls this flag with no other way out, so the
  // script thread would otherwise hang.
  vm.engine.sched.scriptVmReady = true;
}

void DestroyScriptVm(ScriptVm& vm) {
  if (!vm.snapshotPath.empty()) {
    platform::DeleteFileAt(vm.snapshotPath);
    vm.snapshotPath.clear();
  }
  if (vm.engine.config.systemConfig.audioChannelCount != 0) {
    StopAudioSystem(vm.engine.audioManager);
    SleepMs(kAudioSettleMs);
  }
  StopClock(vm.engine.effectClock);
  // The scenario bytes go before the frames that execute them, so no instruction may run from here
  // on.
  vm.seenFiles.clear();
  for (ProcessSlot& slot : vm.slots) slot.callStack.clear();
  ForgetTextBoxTargets(vm.engine.textBoxList);
  vm.variables.Free();
  for (ProcessSlot& slot : vm.slots) slot.frame.reset();
  DeleteScriptFonts(vm);
  ReleaseTemplatePictures(vm);
  DeleteCustomCursor(vm);
  DestroyScriptTextRenderers(vm);
}

// Leaves waitRunning and countState as they are, since RestartProcessClocks goes by them to tell
// which clocks to start again.
void StopProcessClocks(ProcessSlot& slot) {
  StopClock(slot.frame->waitClock);
  StopClock(slot.frame->countClock);
  for (CallStackNode& node : slot.callStack) StopClock(node.frame->countClock);
}

void RestartProcessClocks(ProcessSlot& slot) {
  ScriptFrame& frame = *slot.frame;
  if (frame.waitRunning == 1) StartClock(frame.waitClock, 1);
  if (frame.countState == kCountRunning) StartScaledClock(frame.countClock);
  for (CallStackNode& node : slot.callStack) {
    if (node.frame->countState == kCountRunning) StartScaledClock(node.frame->countClock);
  }
}

// Touches only the current frame; callers saved on the call stack keep their states. A slot
// without a frame is left alone.
void ResetProcessWait(ScriptVm& vm, std::uint16_t process) {
  ScriptFrame* frame = vm.slots[process].frame.get();
  if (frame == nullptr) return;
  frame->elsePending = 0;
  frame->waitRunning = 0;
  frame->countState = 0;
  frame->dispWaitActive = 0;
  StopClock(frame->waitClock);
  StopClock(frame->countClock);
}

// CurrentFrame returns the new frame afterwards, while a reference taken earlier still means the
// caller's. A wake declared before the push no longer matches the slot, so the scheduler ignores
// it.
ScriptFrame& PushCall(ScriptVm& vm, std::uint16_t process, CallKind kind) {
  ProcessSlot& slot = vm.slots[process];
  slot.callStack.push_back({std::move(slot.frame), kind});
  slot.frame = std::make_unique<ScriptFrame>();
  return *slot.frame;
}

// Does not adjust liveSubProcCount, which RunSchedulerPass uses to decide whether to go past the
// first slot.
void ReleaseProcess(ScriptVm& vm, std::uint16_t process) {
  ProcessSlot& slot = vm.slots[process];
  slot.callStack.clear();
  slot.frame.reset();
}

void WaitForNextPass(ScriptVm& vm) {
  // Rewinding to the opcode makes the whole instruction repeat, so whatever a command did before
  // waiting happens again on the next pass.
  CurrentFrame(vm).ip = vm.instructionStart;
  // PassPacer sleeps on this flag, which a waiting sub-process does not set.
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = true;
}

void WaitForNextPassUntil(ScriptVm& vm, std::int64_t deadline) {
  WaitForNextPass(vm);
  // The frame and ip let NoteDeclaredWake discard the deadline if the process has moved on by the
  // end of the instruction.
  vm.declaredWake = {true, deadline, &CurrentFrame(vm), vm.instructionStart};
}

std::int64_t DeadlineAfterClockMs(const Clock& clock, double clockMs, double rate) {
  // Clock milliseconds per real millisecond: at 2, a wait of 500 on the clock ends after 250 real
  // ones.
  const double perMs = rate * ApplyGameSpeed(clock.Source().settings.gameSpeedLevel.load(), 1);
  // Written as a negation so that NaN also counts as a clock that does not advance.
  if (!(perMs > 0)) return kNoDeadline;
  // Beyond a day the wait is as good as endless; the scheduler wakes long before anyway.
  const double realMs = std::clamp(clockMs / perMs, 0.0, 86'400'000.0);
  return PerformanceCounter() + static_cast<std::int64_t>(realMs * (kPerformanceFrequency / 1000));
}

}  // namespace ruvo
