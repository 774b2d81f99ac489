/*
 * Runs a worker that moves autoState from armed to timing to clicked while process 0 waits for the
 * player. NoteMainProcPosition supplies the opcode the worker judges by, and the state changes by
 * compare-and-exchange, so a value set meanwhile by another thread is not overwritten. To end the
 * worker, a flag is changed under its mutex, the condition variable is notified and the thread is
 * joined.
 */
#include "script/auto_mode.h"

#include <chrono>
#include <system_error>

#include "base/clock.h"
#include "base/worker_protocol.h"
#include "media/audio_manager.h"
#include "script/engine.h"
#include "script/message_window_state.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

constexpr std::uint16_t kOpcodeStopInput = 0x0A4E;
constexpr std::uint16_t kOpcodeStopInputNotSkip = 0x0A4F;
constexpr std::uint16_t kOpcodeR = 0x0E04;
constexpr std::uint16_t kOpcodePause = 0x0E06;

bool KeepsRunning(const ScriptVm& vm) {
  return !vm.engine.workers.Stopping() && vm.autoModeOn != 0 && !vm.autoMode.endRequested;
}

// The click is due once the delay has passed while process 0 waits for the player, and with the
// voice wait on, once the voice has been silent for the gap as well.
bool ClickDue(ScriptVm& vm, std::uint32_t nowMs, std::uint32_t& voiceEndMs) {
  // The voice end is updated before the delay is tested, so a voice that stops during the delay is
  // still timed. With a delay of 2000, a gap of 500 and the voice last heard at 2300, the click
  // falls due at the first reading above 2800.
  const bool voiceWait = vm.autoVoiceWait != 0;
  if (voiceWait &&
      IsChannelPlaying(vm.engine.audioManager, vm.engine.config.systemConfig.koeChannel))
    voiceEndMs = nowMs;
  if (nowMs <= vm.autoDelayMs || !IsAutoClickWait(vm.mainProcOpcode)) return false;
  return !voiceWait || nowMs > voiceEndMs + vm.autoVoiceGapMs;
}

}  // namespace

bool IsAutoClickWait(std::uint16_t opcode) {
  return opcode == kOpcodeR || opcode == kOpcodePause || opcode == kOpcodeStopInput ||
         opcode == kOpcodeStopInputNotSkip;
}

void AutoModeThread(ScriptVm& vm) {
  {
    const CountedWorker counted(vm.engine.workers);
    Clock clock(vm.engine.clockSource);
    StartClock(clock, 1);
    std::uint32_t voiceEndMs = 0;
    while (KeepsRunning(vm)) {
      const std::uint8_t window = vm.engine.msgWnd.msgWndState;
      if (window == kMsgWndHidden || window == kMsgWndShown) {
        std::uint8_t state = vm.autoState;
        if (state == kAutoArmed && vm.autoState.compare_exchange_strong(state, kAutoTiming)) {
          ResetClock(clock);
          // voiceEndMs is measured on this clock, so the two are reset together. If no voice
          // plays, the gap then counts from the arming.
          voiceEndMs = 0;
        } else if (state == kAutoTiming && ClickDue(vm, ReadClock(clock), voiceEndMs)) {
          vm.autoState.compare_exchange_strong(state, kAutoClicked);
        }
      } else {
        // While the player has hidden the window the delay starts again.
        ResetClock(clock);
        voiceEndMs = 0;
      }
      std::unique_lock hold(vm.autoMode.mutex);
      // The predicate ends the sleep early once auto mode goes off or an end is requested; without
      // a notification the loop condition is tested again after one step.
      vm.autoMode.wake.wait_for(hold, std::chrono::milliseconds(kAutoModeStepMs),
                                [&vm] { return !KeepsRunning(vm); });
    }
    StopClock(clock);
    // Whatever ended the loop, auto mode is left off and idle.
    vm.autoState = kAutoIdle;
    vm.autoModeOn = 0;
  }
  vm.autoMode.running = false;
}

bool StartAutoModeThread(ScriptVm& vm) {
  AutoModeWorker& worker = vm.autoMode;
  // Assigning to a joinable std::thread would terminate the program. The join only waits, so an
  // earlier thread must already be on its way out.
  if (worker.thread.joinable()) worker.thread.join();
  worker.endRequested = false;
  // These are set before the thread exists because its loop tests autoModeOn at once and would
  // leave if it were still 0.
  vm.autoState = kAutoArmed;
  vm.autoModeOn = 1;
  worker.running = true;
  try {
    worker.thread = std::thread(AutoModeThread, std::ref(vm));
    return true;
  } catch (const std::system_error&) {
    worker.running = false;
    vm.autoModeOn = 0;
    vm.autoState = kAutoIdle;
    return false;
  }
}

void AskAutoModeToEnd(ScriptVm& vm) {
  {
    // Changing the flag under the mutex keeps the notification from falling between the worker's
    // test of its predicate and its sleep.
    const std::lock_guard hold(vm.autoMode.mutex);
    vm.autoModeOn = 0;
  }
  vm.autoMode.wake.notify_all();
}

void EndAutoModeThread(ScriptVm& vm) {
  AskAutoModeToEnd(vm);
  if (vm.autoMode.thread.joinable()) vm.autoMode.thread.join();
}

AutoModeWorker::~AutoModeWorker() {
  {
    // The worker has no access to the VM's autoModeOn, so it ends its thread through its own flag.
    const std::lock_guard hold(mutex);
    endRequested = true;
  }
  wake.notify_all();
  if (thread.joinable()) thread.join();
}

void NoteMainProcPosition(ScriptVm& vm) {
  if (vm.autoModeOn == 0) return;
  // Without a frame or a readable opcode 0 is stored, which is no click wait.
  const ScriptFrame* frame = vm.slots[0].frame.get();
  vm.mainProcOpcode = frame != nullptr ? OpcodeAt(*frame).value_or(0) : 0;
}

}  // namespace ruvo
