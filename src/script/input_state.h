// The game's input: the raw key and mouse tables the window procedure fills, the game input the
// input thread makes of them (decide, skip, the message-window toggle), the interrupt key table
// that binds keys to those actions or to script calls, and the mailbox of requests to the
// interpreter. The interpreter, the buttons and the mouse commands read them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "base/counted_lock.h"
#include "base/wake_signal.h"
#include "platform/window.h"
#include "script/key_interrupts.h"

namespace ruvo {

constexpr int kKeyCount = platform::kVirtualKeyCount;
// A position that may not act, and the displacement of such a pointer on both axes.
constexpr std::int32_t kNoPosition = 0x7FFF;

using KeyTable = std::array<std::atomic<std::uint8_t>, kKeyCount>;

// keyDown, per virtual key: up, pressed, or released but not yet consumed.
constexpr std::uint8_t kKeyUp = 0;
constexpr std::uint8_t kKeyPressed = 1;
constexpr std::uint8_t kKeyReleased = 2;

// keyState, per virtual key, as the interpreter advances it: newly pressed, seen once, held, and
// repeating (after the repeat delay).
namespace key_phase {
constexpr std::uint8_t kUp = 0;
constexpr std::uint8_t kPressed = 1;
constexpr std::uint8_t kSeen = 2;
constexpr std::uint8_t kHeld = 3;
constexpr std::uint8_t kRepeating = 4;
}  // namespace key_phase

// Mouse buttons: the next press is swallowed (a click activated the window), ready, pressed.
constexpr std::uint8_t kPressSwallowNext = 0;
constexpr std::uint8_t kPressReady = 1;
constexpr std::uint8_t kPressDown = 2;

// The last positions of the pointer in game coordinates, written in a ring.
constexpr int kMouseTrailLength = 100;

// The mailbox to the interpreter (`pendingInterrupt`): 0 none, 1..145 a virtual key whose
// interrupt fired, or one of the requests below.
constexpr std::uint8_t SYSREQ_MENU_FULLSCREEN_SCRIPT = 252;
constexpr std::uint8_t SYSREQ_SCREEN_SWITCH_SCRIPT = 253;
constexpr std::uint8_t SYSREQ_EXIT_PROMPT = 254;
constexpr std::uint8_t SYSREQ_EXIT_SCRIPT = 255;
constexpr std::uint8_t kLastKeyInterrupt = 145;

constexpr bool IsCloseRequest(std::uint8_t request) {
  return request == SYSREQ_EXIT_SCRIPT || request == SYSREQ_EXIT_PROMPT;
}

// `decideInput`: none, a decide arrived, it has lived through one pass of the interpreter.
constexpr std::uint8_t kDecideNone = 0;
constexpr std::uint8_t kDecideArrived = 1;
constexpr std::uint8_t kDecideSeen = 2;

// Debug auto-advance levels (`autoEnterMode`).
constexpr std::uint8_t kAutoEnterOff = 0;
constexpr std::uint8_t kAutoEnterNormal = 1;
constexpr std::uint8_t kAutoEnterFastText = 2;
constexpr std::uint8_t kAutoEnterSkipsEffects = 3;

// Most fields are atomic: the window procedure, the input thread, the button thread and the
// interpreter each write some of them without a lock. `inputLock` orders the interpreter's
// input handling against the input thread's cycle and guards the interrupt key table's calls and
// jumps.
struct InputState {
  CountedLock& inputLock;
  // The script thread's sleep: notified when a decide, a key press, skipping or an interrupt
  // arrives.
  WakeSignal& scriptWake;
  // The sleep of the threads that follow the window and its input (the input thread, the window
  // watch, the title-bar hover) while they have nothing to do. The window procedure notifies it
  // after every event; whoever changes what they read without a window event (skipOn,
  // inputMuteCount, the capture, the cursor, a presentation switch) calls WakeWindowWatchers.
  WakeSignal windowWake;

  InputState(CountedLock& lock, WakeSignal& scriptWakeSignal)
      : inputLock(lock), scriptWake(scriptWakeSignal) {}
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;

  KeyTable keyDown{};
  KeyTable keyState{};  // key_phase

  std::atomic<std::uint8_t> leftPressState{kPressReady};
  std::atomic<std::uint8_t> rightPressState{kPressReady};
  std::atomic<std::uint8_t> middlePressState{kPressReady};
  // A press on the frame or title: the next activation does not swallow a click.
  std::atomic<bool> nonClientPressed{false};
  // The system menu closed while a button was down over the client area: the next left or right
  // press is swallowed.
  std::atomic<bool> menuClickPending{false};
  std::atomic<std::int32_t> clickCountL{0};
  std::atomic<std::int32_t> clickCountR{0};
  std::atomic<std::int32_t> clickCountM{0};
  // Milliseconds between the last two presses of each button.
  std::atomic<std::int32_t> pressIntervalL{0};
  std::atomic<std::int32_t> pressIntervalR{0};
  std::atomic<std::int32_t> pressIntervalM{0};

  // The pointer in game coordinates (displaced by kNoPosition while it may not act).
  std::atomic<std::int32_t> mouseX{0};
  std::atomic<std::int32_t> mouseY{0};
  std::atomic<platform::Point> mouseDownPos{platform::Point{kNoPosition, kNoPosition}};
  std::atomic<platform::Point> mouseUpPos{platform::Point{kNoPosition, kNoPosition}};
  std::atomic<std::uint8_t> mousePushButton{0};  // 1, 2 or 4; 0 none
  // The pointer at the last wheel turn (client coordinates) and the turns: -1 for each towards the
  // player, +1 for each away.
  std::atomic<std::int32_t> wheelX{0};
  std::atomic<std::int32_t> wheelY{0};
  std::atomic<std::int32_t> wheelCount{0};

  // Nesting of the mouse-capture requests.
  std::atomic<std::uint8_t> captureCount{0};
  std::atomic<bool> mouseCaptured{false};
  std::atomic<bool> cursorShown{true};
  // Text-entry boxes open; text input is on while it is above 0.
  std::atomic<std::int32_t> openTextBoxCount{0};
  std::atomic<bool> windowActive{false};
  // A menu of the window is open: hover and selection by mouse wait meanwhile.
  std::atomic<bool> systemMenuOpen{false};
  std::atomic<std::uint8_t> autoEnterMode{kAutoEnterOff};

  // Decide: a decide arrived (the consumer clears it), from a mouse button or from a key.
  std::atomic<std::uint8_t> decideInput{kDecideNone};  // lives through two passes
  std::atomic<std::uint8_t> decideByMouse{0};
  std::atomic<std::uint8_t> decideByKey{0};
  // Skipping is in effect; the skip key or SkipStart switched it on, and skipping goes on after
  // each choice (beside skipOn); the skip key's press has been taken.
  std::atomic<std::uint8_t> skipActive{0};
  std::atomic<std::uint8_t> skipOn{0};
  std::atomic<std::uint8_t> skipThroughChoices{0};
  std::atomic<std::uint8_t> skipKeyLatch{0};
  // While above 0 skipping cannot be switched off and the input thread does not end it.
  std::atomic<std::int32_t> skipLockCount{0};
  std::atomic<bool> skipForbidden{false};
  std::atomic<bool> skipReadOnly{false};
  // 1 a keyboard decide key is held, 2 it was just released, 0 none.
  std::atomic<std::uint8_t> decideHoldState{0};
  // The mainClock time from which a held keyboard decide key fires again.
  std::atomic<std::uint32_t> decideRepeatDeadline{0};
  // While above 0 presses are dropped; the input thread counts it down by one per cycle.
  std::atomic<std::int32_t> inputMuteCount{0};
  // 0 a decide fires on the press, 1 on the release.
  std::atomic<bool> decideOnRelease{false};
  // Set by a local load until the script's return: presses, clicks and the wheel are not recorded.
  std::atomic<bool> loadInputLock{false};

  std::array<std::atomic<platform::Point>, kMouseTrailLength> mouseTrail{};
  std::atomic<std::int32_t> mouseTrailPos{0};  // the next entry to write
  // The average distance moved per input cycle in the last half second (screen pixels).
  std::atomic<std::int32_t> mouseTravelX{0};
  std::atomic<std::int32_t> mouseTravelY{0};

  // The keys' actions; calls and jumps with their targets.
  InterruptKeyTable interruptKeyTable{};
  // KeyInputPush's copies of the table; guarded by inputLock.
  KeyInputStack keyInputStack;
  // Set while a load restores the state: no key interrupt fires.
  std::array<std::atomic<std::uint8_t>, 2> loadInterruptLock{};
  std::atomic<std::uint8_t> pendingInterrupt{0};  // written through RaiseInterrupt or PostInterrupt

  // Some key's keyState may be above 0, so the interpreter's key advance has work. Written under
  // inputLock: set whenever a keyState leaves 0, cleared by the advance once it found every key up.
  std::atomic<bool> keysAdvancing{false};
};

inline void WakeWindowWatchers(InputState& input) { input.windowWake.Notify(); }

// The input state of a game that starts: the default key bindings, every key up, no decide, skip,
// interrupt or muting, no press or release position.
void ClearInputState(InputState& input);
// Every entry of the trail at (kNoPosition, kNoPosition), writing from the first.
void ResetMouseTrail(InputState& input);
// Keys 0..145 up in keyDown and keyState.
void ClearKeyTables(InputState& input);
// Keys 1..145 up in keyDown and keyState, and no pending decide.
void ClearKeyAndDecideTables(InputState& input);
// Skipping stops: the skip key latch, skipOn and skipThroughChoices are cleared.
void StopSkipKey(InputState& input);
// Both, and skipping ends.
void ClearKeysDecideAndSkip(InputState& input);

// A close of the window waits for the script (its exit script or the built-in question).
bool CloseRequestPending(const InputState& input);
// Puts `request` in the mailbox, replacing what is pending, except a close request, which stays;
// false then. Wakes the script.
bool RaiseInterrupt(InputState& input, std::uint8_t request);
// Puts `request` in the mailbox whatever is pending, and wakes the script.
void PostInterrupt(InputState& input, std::uint8_t request);

}  // namespace ruvo
