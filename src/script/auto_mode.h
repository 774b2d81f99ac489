// Auto mode: a thread that watches process 0 and, while it waits for the player at a page end, a
// pause or a StopInput, clicks for the player once the delay has passed (and, with the voice wait
// on, once the voice has been silent for the gap). The waiting commands arm it and take its click.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace ruvo {

struct ScriptVm;

// `autoState`: idle, armed by a wait for the player, timing, the automatic click is due.
constexpr std::uint8_t kAutoIdle = 0;
constexpr std::uint8_t kAutoArmed = 1;
constexpr std::uint8_t kAutoTiming = 2;
constexpr std::uint8_t kAutoClicked = 3;

// The thread looks every kAutoModeStepMs.
constexpr std::uint32_t kAutoModeStepMs = 10;

// The auto-mode thread of a script VM.
struct AutoModeWorker {
  AutoModeWorker() = default;
  // Ends a thread still running (a context destroyed without the script thread's end).
  ~AutoModeWorker();
  AutoModeWorker(const AutoModeWorker&) = delete;
  AutoModeWorker& operator=(const AutoModeWorker&) = delete;

  std::thread thread;
  // Set when the thread is started, cleared by the thread as it leaves.
  std::atomic<bool> running{false};
  std::atomic<bool> endRequested{false};
  std::mutex mutex;  // guards the thread's sleep on `wake`
  std::condition_variable wake;
};

// Process 0 stands at an instruction where the thread clicks for the player.
bool IsAutoClickWait(std::uint16_t opcode);

// The thread's body; `vm.autoModeOn` is set before it starts.
void AutoModeThread(ScriptVm& vm);
// Starts the thread with auto mode on and armed; false when the system cannot create it (auto mode
// stays off).
bool StartAutoModeThread(ScriptVm& vm);
// Asks the thread to end (auto mode off) and wakes it.
void AskAutoModeToEnd(ScriptVm& vm);
// Asks it to end and waits until it has.
void EndAutoModeThread(ScriptVm& vm);

// After each of process 0's instructions: what it stands at, for the thread.
void NoteMainProcPosition(ScriptVm& vm);

}  // namespace ruvo
