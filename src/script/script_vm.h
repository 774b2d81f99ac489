// The script VM context: the loaded Seens, the 256 process slots with their frames and call stacks,
// the insert-string slots, the pending call request and the interpreter's working state. The script
// thread builds it with InitScriptVm and destroys it with DestroyScriptVm.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/wake_signal.h"
#include "platform/files.h"
#include "script/auto_mode.h"
#include "script/backlog.h"
#include "script/button_state.h"
#include "script/choice_context.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/message_window_context.h"
#include "script/save/save_time.h"
#include "script/script_frame.h"
#include "script/seen_file.h"
#include "script/variables.h"

namespace ruvo {

constexpr std::size_t kProcessCount = 256;

// One pending request of one process to another to call or jump.
struct CallRequest {
  std::uint8_t pending = 0;
  std::uint8_t kind = 0;  // 10 call, 11 jump
  std::int16_t target = 0;
  std::uint16_t seenNo = 0;
  std::array<char, 260> label{};  // empty: the Seen's start
};

// What a waiting instruction lets the scheduler sleep for once every process of a pass waits:
// its wait cannot end before `deadline` (a performance-counter value; kNoDeadline: only a wake-up
// of the script ends it) unless something wakes the script (Engine::scriptWake). It holds for the
// instruction at `ip` of `frame` only: one that the tail took away (a call, a jump) declares
// nothing.
struct DeclaredWake {
  bool declared = false;
  std::int64_t deadline = kNoDeadline;
  const ScriptFrame* frame = nullptr;
  std::uint32_t ip = 0;
};

struct ScriptVm {
  explicit ScriptVm(Engine& e) : engine(e) {}
  ScriptVm(const ScriptVm&) = delete;
  ScriptVm& operator=(const ScriptVm&) = delete;

  // Everything outside the context that the commands work with.
  Engine& engine;
  // The handlers the instruction cycle dispatches to.
  const CommandRegistry* commands = &ProgramCommands();
  Variables variables;
  // Set by fatal script errors and an accepted exit; the instruction cycle then closes the program.
  std::atomic<bool> halted{false};
  std::vector<SeenFile> seenFiles;  // in load order
  std::array<InsStrSlot, kInsStrSlotCount> insStrSlots{};
  std::uint8_t inputEnabled = 0;
  std::uint8_t clickRequest = 0;  // set by Click, consumed by the input waits and R
  std::uint8_t selExLoopActive = 0;
  std::uint8_t pendingDispKind = 0;  // the full-screen transition the next commit starts
  platform::Path videoPath;  // the video folder; empty when its name leads out of the game folder
  Clock allCountClock;       // the counter all processes share
  std::uint8_t allCountState = 0;  // 0 stopped, 1 running, 2 paused
  CallRequest callRequest;
  std::uint16_t currentProc = 0;  // the process the instruction cycle is running
  platform::Path snapshotPath;    // the last snapshot written whole; empty when none
  SaveTime saveTime;              // stamped into the last slot committed
  std::array<ProcessSlot, kProcessCount> slots;
  std::int16_t liveSubProcCount = 0;
  // Auto mode, also read and written by the auto-mode thread: on, its state (kAutoArmed ...), the
  // delay before its click and the voice's silence it waits for, whether it waits for the voice
  // (kept in the global save), and the instruction process 0 stands at.
  std::atomic<std::uint8_t> autoModeOn{0};
  std::atomic<std::uint8_t> autoState{0};
  std::atomic<std::uint32_t> autoDelayMs{0};
  std::atomic<std::uint32_t> autoVoiceGapMs{0};
  std::atomic<std::uint8_t> autoVoiceWait{0};
  std::atomic<std::uint16_t> mainProcOpcode{0};
  // Buttons: the sets pushed beneath the live one (back() is the top), and whether the last change
  // of hover came along the keyboard chain (R then leaves a keyboard decide to the button).
  std::vector<ButtonStackNode> buttonStack;
  std::uint8_t hoverFromChain = 0;
  // The custom mouse cursor's file in the game folder; empty for the system's arrow.
  std::string cursorFile;
  std::array<char, 260> activeFontFace{};  // the face of every font slot's font
  std::uint16_t msgFontNo = 0;             // the font slot of the message text
  std::uint16_t msgLineHeight = 0;         // the line pitch of the message text
  // The message window's templates, text state and renderers.
  MessageWindowContext msgWnd;
  // The ring of finished pages and the backlog page being drawn.
  Backlog backlog;
  // The choice point, the items' column and the choice in progress.
  ChoiceContext choice;
  // Voices: each speaking character's volume 0..100 (empty without audio channels), whether a page
  // end stops the voice, the last voice played (KoeRepeat replays it) and the last speaker.
  std::vector<std::uint8_t> koeVolumes;
  std::uint8_t koeStopOnPageEnd = 0;
  std::uint16_t koeRepeatChar = 0;
  std::string koeRepeatFile;
  std::uint16_t currentKoeChar = 0;

  // The interpreter's working state.
  bool haltCloseSent = false;          // the halted context has asked the main window to close
  std::uint16_t lastRunProc = 0;       // a call for a process not above it starts a new input pass
  std::int32_t fetchDepth = 0;         // nesting of the operand fetchers
  std::uint32_t instructionStart = 0;  // ip of the running instruction's opcode
  std::string_view commandName;        // of the running instruction, for error texts
  std::uint32_t keyRepeatStamp = 0;
  DeclaredWake declaredWake;  // of the running instruction; none until it declares one
  // First-pass state of StopInput and StopInputNotSkip.
  std::uint8_t stopInputFirstPass = 0;
  std::uint8_t stopInputNotSkipFirstPass =
      0;  // effectClock time a key was last seen held; one for all keys
  // The sub-process thread of the running call of process 0; only the script thread touches it.
  std::thread subProcThread;
  std::int32_t scratchInt = 0;  // targets of writes that must go nowhere
  StrCell scratchStr{};
  // Last, so that a thread still running ends while everything it reads stands.
  AutoModeWorker autoMode;
};

// Builds the context in the order the program has always used; when loading the scenario files
// fails, `halted` is set and the build skips to its end.
void InitScriptVm(ScriptVm& vm);
// Releases everything the build created.
void DestroyScriptVm(ScriptVm& vm);

// The frame of `currentProc` (which holds one while it executes).
inline ScriptFrame& CurrentFrame(ScriptVm& vm) { return *vm.slots[vm.currentProc].frame; }
// The bytes of a Seen; empty for none.
inline std::span<const std::uint8_t> SeenData(const SeenFile* seen) {
  if (seen == nullptr) return {};
  return {seen->data.data(), std::min<std::size_t>(seen->size, seen->data.size())};
}

// The opcode at the frame's `ip`, or none when fewer than two bytes of its Seen remain.
inline std::optional<std::uint16_t> OpcodeAt(const ScriptFrame& frame) {
  const std::span<const std::uint8_t> data = SeenData(frame.seen);
  if (std::uint64_t{frame.ip} + 2 > data.size()) return std::nullopt;
  return static_cast<std::uint16_t>(data[frame.ip] | data[frame.ip + 1] << 8);
}

// Stops the waitClock and countClock of the slot's frame and the countClock of every frame on its
// call stack; the slot holds a frame.
void StopProcessClocks(ProcessSlot& slot);
// Starts them again where their states say they run: the waitClock when `waitRunning` is 1, each
// countClock when its `countState` is 1.
void RestartProcessClocks(ProcessSlot& slot);

// Clears the frame's else, wait, count and display-wait states and stops its two stopwatches.
void ResetProcessWait(ScriptVm& vm, std::uint16_t process);
// The process's current frame becomes the top of its call stack, and the process gets a fresh
// frame.
ScriptFrame& PushCall(ScriptVm& vm, std::uint16_t process, CallKind kind);
// Deletes the process's frames and call stack; `lockedBy` stays.
void ReleaseProcess(ScriptVm& vm, std::uint16_t process);

// A waiting command: the instruction runs again, operands included, on the next pass.
void WaitForNextPass(ScriptVm& vm);
// The same for a command that also says when its wait can end at the earliest: at `deadline`, or
// when the script is woken (kNoDeadline: only then). The scheduler may then sleep until the
// earliest such moment of all waiting processes instead of passing every millisecond.
void WaitForNextPassUntil(ScriptVm& vm, std::int64_t deadline);
// The moment (performance counter) `clockMs` more milliseconds will have passed on `clock`, read
// at `rate` (1 for its whole milliseconds, its own rate for its scaled total): the game speed of
// its source makes them pass sooner. kNoDeadline for a clock that does not advance.
std::int64_t DeadlineAfterClockMs(const Clock& clock, double clockMs, double rate = 1.0);

}  // namespace ruvo
