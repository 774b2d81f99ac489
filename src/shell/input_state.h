// The raw input tables the window procedure fills and the game input the input thread makes of
// them; the interpreter, the buttons and the mouse commands read both.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/window.h"

namespace ruvo {

constexpr int kKeyCount = platform::kVirtualKeyCount;
// A position that may not act, and the displacement of such a pointer on both axes.
constexpr std::int32_t kNoPosition = 0x7FFF;

using KeyTable = std::array<std::atomic<std::uint8_t>, kKeyCount>;

// Per virtual key: 0 up, 1 pressed, 2 released but not yet consumed.
constexpr std::uint8_t kKeyUp = 0;
constexpr std::uint8_t kKeyPressed = 1;
constexpr std::uint8_t kKeyReleased = 2;
extern KeyTable keyDown;
// Per virtual key: 0 up, 1 newly pressed, then 2, 3 and 4 (auto-repeat) as the interpreter advances
// it.
extern KeyTable keyState;

// Mouse buttons: 0 the next press is swallowed (a click activated the window), 1 ready, 2 pressed.
constexpr std::uint8_t kPressSwallowNext = 0;
constexpr std::uint8_t kPressReady = 1;
constexpr std::uint8_t kPressDown = 2;
extern std::atomic<std::uint8_t> leftPressState;
extern std::atomic<std::uint8_t> rightPressState;
extern std::atomic<std::uint8_t> middlePressState;
// A press on the frame or title: the next activation does not swallow a click.
extern std::atomic<bool> nonClientPressed;
// The system menu closed while a button was down over the client area: the next left or right
// press is swallowed.
extern std::atomic<bool> menuClickPending;
extern std::atomic<std::int32_t> clickCountL;
extern std::atomic<std::int32_t> clickCountR;
extern std::atomic<std::int32_t> clickCountM;
// Milliseconds between the last two presses of each button.
extern std::atomic<std::int32_t> pressIntervalL;
extern std::atomic<std::int32_t> pressIntervalR;
extern std::atomic<std::int32_t> pressIntervalM;

// The pointer in game coordinates (displaced by kNoPosition while it may not act).
extern std::atomic<std::int32_t> mouseX;
extern std::atomic<std::int32_t> mouseY;
extern std::atomic<platform::Point> mouseDownPos;
extern std::atomic<platform::Point> mouseUpPos;
extern std::atomic<std::uint8_t> mousePushButton;  // 1, 2 or 4; 0 none
// The pointer at the last wheel turn (client coordinates) and the turns: -1 for each towards the
// player, +1 for each away.
extern std::atomic<std::int32_t> wheelX;
extern std::atomic<std::int32_t> wheelY;
extern std::atomic<std::int32_t> wheelCount;

// Nesting of the mouse-capture requests.
extern std::atomic<std::uint8_t> captureCount;
// Text-entry boxes open; text input is on while it is above 0.
extern std::atomic<std::int32_t> openTextBoxCount;
extern std::atomic<bool> windowActive;
// A menu of the window is open: hover and selection by mouse wait meanwhile.
extern std::atomic<bool> systemMenuOpen;
// Debug auto-advance: 0 off, 1 normal, 2 fast text, 3 fast text and skipped effects.
extern std::atomic<std::uint8_t> autoEnterMode;

// Decide: a decide arrived (the consumer clears it), from a mouse button or from a key.
extern std::atomic<std::uint8_t> decideInput;  // lives through two passes of the interpreter
extern std::atomic<std::uint8_t> decideByMouse;
extern std::atomic<std::uint8_t> decideByKey;
// Skipping is in effect; the skip key or SkipStart switched it on, and skipping goes on after each
// choice (beside skipOn); the skip key's press has been taken.
extern std::atomic<std::uint8_t> skipActive;
extern std::atomic<std::uint8_t> skipOn;
extern std::atomic<std::uint8_t> skipThroughChoices;
extern std::atomic<std::uint8_t> skipKeyLatch;
// While above 0 skipping cannot be switched off and the input thread does not end it.
extern std::atomic<std::int32_t> skipLockCount;
// 1 a keyboard decide key is held, 2 it was just released, 0 none.
extern std::atomic<std::uint8_t> decideHoldState;
// The mainClock time from which a held keyboard decide key fires again.
extern std::atomic<std::uint32_t> decideRepeatDeadline;
// While above 0 presses are dropped; the input thread counts it down by one per cycle.
extern std::atomic<std::int32_t> inputMuteCount;
// 0 a decide fires on the press, 1 on the release.
extern std::atomic<bool> decideOnRelease;

// The last positions of the pointer in game coordinates, written in a ring.
constexpr int kMouseTrailLength = 100;
extern std::array<std::atomic<platform::Point>, kMouseTrailLength> mouseTrail;
extern std::atomic<std::int32_t> mouseTrailPos;  // the next entry to write
// The average distance moved per input cycle in the last half second (screen pixels).
extern std::atomic<std::int32_t> mouseTravelX;
extern std::atomic<std::int32_t> mouseTravelY;

// The input state of a game that starts: the default key bindings, every key up, no decide, skip,
// interrupt or muting, no press or release position.
void ClearInputState();
// Every entry of the trail at (kNoPosition, kNoPosition), writing from the first.
void ResetMouseTrail();
// Keys 0..145 up in keyDown and keyState.
void ClearKeyTables();
// Keys 1..145 up in keyDown and keyState, and no pending decide.
void ClearKeyAndDecideTables();
// Skipping stops: the skip key latch, skipOn and skipThroughChoices are cleared.
void StopSkipKey();
// Both, and skipping ends.
void ClearKeysDecideAndSkip();

}  // namespace ruvo
