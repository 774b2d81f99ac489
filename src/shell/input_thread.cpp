/*
 * Turns the raw key table and the pointer position into decides, skipping, interrupts and
 * message-window toggles, one InputCycle::Run per pass of InputThread. A pass handles the keys
 * first, then the pointer's speed and position, and finally works out whether anything can still
 * change. If so the loop runs again after a 1 ms sleep; otherwise it waits on windowWake. Two
 * marks per key carry over between passes: seenPressed_ says that a press has been noticed, taken_
 * that its one-time action is used up. New key presses and decides wake the script through
 * scriptWake.
 */
#include "shell/input_thread.h"

#include <algorithm>
#include <cstdlib>

#include "base/clock.h"
#include "base/time.h"
#include "base/worker_protocol.h"
#include "graphics/display_manager.h"
#include "graphics/effects.h"
#include "graphics/frame_cycle.h"
#include "platform/virtual_keys.h"
#include "script/button_hit_test.h"
#include "script/button_state.h"
#include "script/engine.h"
#include "script/jumps.h"
#include "script/key_interrupts.h"
#include "script/message_window.h"
#include "script/system_config.h"
#include "shell/entry.h"
#include "shell/runtime.h"
#include "shell/window_geometry.h"
#include "shell/worker_threads.h"

namespace ruvo {

namespace {

namespace vk = platform::vk;
using platform::Point;

constexpr std::uint32_t kDecideRepeatDelayMs = 800;
// The mouse buttons have virtual-key codes below 8, so a held mouse button neither repeats a
// decide nor counts as a held decide key.
constexpr int kFirstKeyboardKey = 8;

bool IsMouseButton(int key) {
  return key == vk::kLeftButton || key == vk::kRightButton || key == vk::kMiddleButton;
}

// The player has hidden the message window: a right click shows it again.
bool MessageWindowHiddenByPlayer(Runtime& rt) {
  return rt.msgWnd.msgWndMode.load() == 1 && rt.msgWnd.msgWndState.load() == kMsgWndHiddenByPlayer;
}

// Sets how long a decide key must be held before it repeats: 800 ms at level 0, 1600 ms at level
// 1, 2400 ms at level 2.
std::uint32_t DecideRepeatDeadline(Runtime& rt, std::uint32_t nowMs) {
  if (rt.input.decideHoldState.load() != 0) return 0;  // a held key fires every cycle
  const std::int32_t level = rt.clockSource.settings.gameSpeedLevel.load();
  return nowMs + kDecideRepeatDelayMs * static_cast<std::uint32_t>(level == 0 ? 1 : level + 1);
}

void Decide(Runtime& rt, int key) {
  rt.input.decideInput = kDecideArrived;
  rt.scriptWake.Notify();
  if (IsMouseButton(key)) {
    rt.input.decideByMouse = 1;
    rt.buttons.lastHitTestX = kNoHitTestPosition;
    rt.buttons.lastHitTestY = kNoHitTestPosition;
  } else {
    rt.input.decideByKey = 1;
  }
}

bool InGameArea(Runtime& rt, Point game) {
  return game.x >= 0 && game.y >= 0 && game.x < rt.config.systemConfig.screenWidth &&
         game.y < rt.config.systemConfig.screenHeight;
}

// Moves (10, 20) to (32777, 32787), outside a game area of ordinary size, while the true position
// can still be had by subtracting kNoPosition.
Point Displaced(Point game) { return {game.x + kNoPosition, game.y + kNoPosition}; }

// Hides or shows the objects of the message-window range that hold a picture; under drawLock.
void ShowMessageWindowRange(Runtime& rt, bool shown) {
  DisplayManager& m = rt.displayManager;
  const ObjRange range = m.objRanges[1];
  // The configured range may reach past the array: with first -1, end 50 and objCount 40 the loop
  // covers 0 to 39.
  for (int n = std::max(range.first, 0); n < std::min(range.end, m.objCount); ++n) {
    DisplayObject& o = m.objArray[n];
    if (!HoldsPicture(o.front) && !HoldsPicture(o.back)) continue;
    if (shown && StaysHiddenWithMessageWindow(rt, n)) continue;
    o.visibleBefore = o.visibleNow;
    o.visibleNow = o.visibleRequested = shown ? 1 : 0;
    o.dirty = 1;
    // The front and back states can lie in different places, so the screen areas of both are
    // marked for redrawing.
    for (const ObjState* state : {&o.front, &o.back}) {
      platform::Rect covered;
      GetObjScreenRect(covered, *state);
      InvalidateScreenRect(m, covered);
    }
    // Showing can only raise topObj to the highest object shown; hiding leaves it where it was.
    if (shown) m.topObj = std::max(m.topObj, n);
  }
}

}  // namespace

// Coming from UpdateKeys, this runs with inputLock held, so drawLock is taken inside inputLock.
// Code that needs both must take them in the same order, or two threads could block each other.
void ToggleMessageWindow(Runtime& rt) {
  rt.input.skipKeyLatch = 0;
  rt.input.skipOn = 0;
  {
    const CountedLockHold hold(rt.drawLock);
    const std::uint8_t state =
        rt.msgWnd.msgWndState.load() == kMsgWndHiddenByPlayer || rt.msgWnd.msgWndMode.load() == 0
            ? kMsgWndShown
            : kMsgWndHiddenByPlayer;
    rt.msgWnd.msgWndState = state;
    ShowMessageWindowRange(rt, state == kMsgWndShown);
    SetFrameFlags(rt.displayManager, frame_flag::kDrawPending | frame_flag::kFrameRequested);
  }
  // The block above has given drawLock back by now, so a thread that needs it to take the frame
  // can go on while this one waits.
  WaitFrameTaken(rt.displayManager);
}

// Starting from the present pointer position keeps the first pass from counting a jump as mouse
// travel.
InputCycle::InputCycle(Runtime& rt, platform::WindowSystem& window)
    : rt_(rt), window_(window), lastCursor_(window.ClientToDesktop(window.PointerPos())) {}

void InputCycle::Run(std::uint32_t nowMs) {
  // Has to come before the key handling, so that a chord's Ctrl is already seen as released in
  // this same pass.
  ReleaseCtrlAltChord();
  if (IsScreenEffectRunning(rt_.displayManager) || rt_.input.loadInterruptLock[0].load() != 0) {
    DropKeysDuringTransition();
    MarkPressesSeen();
  } else {
    UpdateKeys(nowMs);
  }
  UpdateMouseTravel();
  UpdatePointer();
  std::int32_t mute = rt_.input.inputMuteCount.load();
  // A failed exchange reloads mute, so a count set by another thread meanwhile is not overwritten,
  // and the loop stops at 0 rather than going negative.
  while (mute > 0 && !rt_.input.inputMuteCount.compare_exchange_weak(mute, mute - 1)) {
  }
  bool keysIdle = true;
  for (int key = 1; key < kKeyCount && keysIdle; ++key) {
    keysIdle = rt_.input.keyDown[key].load() == kKeyUp && rt_.input.keyState[key].load() == 0;
  }
  settled_ = NothingMoves(keysIdle);
}

// Whether every step of a cycle would leave everything as it is: no key is held or waits for the
// interpreter (a transition would clear those), no decide or skip change is pending, and the
// pointer has stood still for a whole trail with its average speed 0.
bool InputCycle::NothingMoves(bool keysIdle) const {
  const InputState& in = rt_.input;
  // A decideHoldState of 2 does not keep the thread awake, as only the step from 1 to 2 is made
  // here. The pointer must rest for 100 passes so that the whole trail ring holds the resting
  // position before the thread sleeps.
  return keysIdle && !ctrlAltHeld_ && in.decideInput.load() == 0 && in.decideByMouse.load() == 0 &&
         in.decideByKey.load() == 0 && in.decideHoldState.load() != 1 &&
         in.inputMuteCount.load() == 0 && in.skipActive.load() == in.skipOn.load() &&
         stillCycles_ >= kMouseTrailLength && travelSumX_ == 0 && travelSumY_ == 0 &&
         in.mouseTravelX.load() == 0 && in.mouseTravelY.load() == 0 && !releasePending_;
}

void InputCycle::Resume() {
  // The clock ran on during the sleep; without a restart the first average afterwards would rest
  // on a single pass.
  ResetClock(rt_.mouseSpeedClock);
  travelSumX_ = travelSumY_ = 0;
  travelCycles_ = 0;
}

// A Ctrl+Alt chord does not hold the skip key.
void InputCycle::ReleaseCtrlAltChord() {
  const bool held = window_.IsKeyDown(vk::kControl) && window_.IsKeyDown(vk::kAlt);
  // Acts only on the pass where the chord begins; ctrlAltHeld_ stops it from being repeated while
  // both keys stay down.
  if (held && !ctrlAltHeld_) {
    for (int key : {vk::kControl, vk::kAlt}) {
      // Set anew for each key, because a failed exchange overwrites it with the value found.
      std::uint8_t pressed = kKeyPressed;
      // Marking the press as seen makes UpdateKeys treat this as a plain release, not as a quick
      // press and release.
      if (rt_.input.keyDown[key].compare_exchange_strong(pressed, kKeyReleased))
        seenPressed_[key] = true;
    }
  }
  ctrlAltHeld_ = held;
}

// Keys that are down now are not taken as quick presses when they come up.
void InputCycle::MarkPressesSeen() {
  for (int key = 1; key < kKeyCount; ++key) {
    if (rt_.input.keyDown[key].load() != kKeyUp) seenPressed_[key] = true;
  }
}

void InputCycle::DropKeysDuringTransition() {
  // The tables are kept while the deadline is 0, the value DecideRepeatDeadline gives when a
  // decide key is already held.
  if (rt_.input.decideRepeatDeadline.load() == 0) return;
  const CountedLockHold hold(rt_.inputLock);
  // A key reported down again before the next UpdateKeys stays taken, so holding it through the
  // transition does not fire its action; the mark goes once the key is found up.
  taken_.fill(true);
  ClearKeyAndDecideTables(rt_.input);
}

void InputCycle::UpdateKeys(std::uint32_t nowMs) {
  const CountedLockHold hold(rt_.inputLock);
  const bool hidden = MessageWindowHiddenByPlayer(rt_);
  // A held key repeats its decide only when no choices are shown and no button is hovered, so that
  // holding it cannot pick one by accident.
  const bool repeatDue =
      ClockReached(nowMs, rt_.input.decideRepeatDeadline.load()) &&
      (rt_.buttons.buttonChainCount.load() == 0 || rt_.buttons.hoveredButton.load() == -1) &&
      rt_.choices.shownChoiceCount.load() == 0;
  bool keyboardDecideHeld = false;
  for (int key = 1; key < kKeyCount; ++key) {
    const std::uint8_t action = key == vk::kRightButton && hidden
                                    ? KEY_ACTION_MSGWND
                                    : KeyAction(rt_.input.interruptKeyTable, key);
    const std::uint8_t down = rt_.input.keyDown[key].load();
    // Finding the key up is what arms it again for its next press.
    if (down == kKeyUp) taken_[key] = seenPressed_[key] = false;
    // Dropping the mark lets PressedKey decide again. Pressed at 1000 with level 0 and
    // decideHoldState 0, the key gets the deadline 1800; at 1800 it fires, the deadline becomes 0,
    // and it then fires on each pass while the repeat conditions hold.
    if (key >= kFirstKeyboardKey && action == KEY_ACTION_DECIDE && repeatDue) taken_[key] = false;
    // With the message window hidden and no system call running, only keys that bring it back are
    // handled. The others are marked as seen, so they do not count as quick presses later.
    if (hidden && rt_.sched.systemCallDepth.load() == 0 && action != KEY_ACTION_MSGWND) {
      if (down != kKeyUp) seenPressed_[key] = true;
      continue;
    }
    if (down == kKeyPressed) {
      seenPressed_[key] = true;
      PressedKey(key, action, nowMs);
      keyboardDecideHeld |= key >= kFirstKeyboardKey && action == KEY_ACTION_DECIDE;
    } else if (down == kKeyReleased) {
      // Pressed and released since the last cycle: the press counts before the release.
      if (!seenPressed_[key]) PressedKey(key, action, nowMs);
      seenPressed_[key] = false;
      ReleasedKey(key, action);
    }
  }
  if (keyboardDecideHeld) {
    rt_.input.decideHoldState = 1;
  } else {
    std::uint8_t held = 1;
    // Only 1 becomes 2: a state of 0 stays 0, and a release already reported is not changed.
    rt_.input.decideHoldState.compare_exchange_strong(held, 2);
  }
  // Brings skipActive in line with skipOn and wakes the script only when the value changes. With
  // skipLockCount above 0 skipping can still start but not end: skipOn 0 and skipActive 1 stay as
  // they are.
  if (rt_.displayManager.frame.drawChangePending.load() == 0 &&
      (rt_.input.skipLockCount.load() == 0 || rt_.input.skipOn.load() != 0) &&
      rt_.input.skipActive.exchange(rt_.input.skipOn.load()) != rt_.input.skipOn.load())
    rt_.scriptWake.Notify();
}

void InputCycle::PressedKey(int key, std::uint8_t action, std::uint32_t nowMs) {
  std::uint8_t fresh = kKeyUp;
  // Only a key at 0 becomes newly pressed; one the interpreter has already advanced to 2, 3 or 4
  // is not set back.
  if (rt_.input.keyState[key].compare_exchange_strong(fresh, 1)) {
    rt_.input.keysAdvancing = true;
    rt_.scriptWake.Notify();
  }
  if (action == KEY_ACTION_SKIP && !rt_.input.skipForbidden.load() &&
      rt_.input.skipKeyLatch.load() == 0 && !taken_[key]) {
    taken_[key] = true;
    rt_.input.skipKeyLatch = 1;
    rt_.input.skipOn = 1;
  }
  // In release mode the key state and skipping still react to the press, while decides, toggles
  // and interrupts are left to ReleasedKey.
  if (rt_.input.decideOnRelease.load()) return;
  if (action == KEY_ACTION_DECIDE && !taken_[key]) {
    // Must be worked out before UpdateKeys sets decideHoldState to 1 at the end of its pass, or a
    // first press would get no delay.
    rt_.input.decideRepeatDeadline = DecideRepeatDeadline(rt_, nowMs);
    taken_[key] = true;
    Decide(rt_, key);
  }
  if (action == KEY_ACTION_MSGWND) ToggleOnce(key);
  if (action == KEY_ACTION_CALL || action == KEY_ACTION_JUMP) InterruptOnce(key);
}

void InputCycle::ReleasedKey(int key, std::uint8_t action) {
  if (action == KEY_ACTION_DECIDE && rt_.input.decideOnRelease.load()) Decide(rt_, key);
  if (action == KEY_ACTION_SKIP) StopSkipKey(rt_.input);
  if (rt_.input.decideOnRelease.load()) {
    if (action == KEY_ACTION_MSGWND) ToggleOnce(key);
    if (action == KEY_ACTION_CALL || action == KEY_ACTION_JUMP) InterruptOnce(key);
  }
  // A press that came meanwhile stays.
  std::uint8_t released = kKeyReleased;
  rt_.input.keyDown[key].compare_exchange_strong(released, kKeyUp);
}

void InputCycle::ToggleOnce(int key) {
  // Returning here leaves taken_ unset, so a key that is still held tries again on a later pass,
  // once the pending drawing is done.
  if (taken_[key] || rt_.msgWnd.msgWndState.load() == 0 ||
      TestFrameFlags(rt_.displayManager, frame_flag::kDrawPending))
    return;
  taken_[key] = true;
  ToggleMessageWindow(rt_);
}

// A close request waiting for the script is not replaced by a key.
void InputCycle::InterruptOnce(int key) {
  if (taken_[key]) return;
  RaiseInterrupt(rt_.input, static_cast<std::uint8_t>(key));
  // Puts the key up and drops the waiting decide, so that the same press does not also reach the
  // script as ordinary input.
  rt_.input.keyDown[key] = kKeyUp;
  rt_.input.keyState[key] = kKeyUp;
  taken_[key] = true;
  rt_.input.decideInput = 0;
  rt_.input.decideByKey = 0;
}

void InputCycle::UpdateMouseTravel() {
  const Point cursor = window_.ClientToDesktop(window_.PointerPos());
  travelSumX_ += std::abs(cursor.x - lastCursor_.x);
  travelSumY_ += std::abs(cursor.y - lastCursor_.y);
  ++travelCycles_;
  lastCursor_ = cursor;
  // Until the clock's 500 ms period has passed, the distances only add up.
  if (ReadClock(rt_.mouseSpeedClock) == 0) return;
  ResetClock(rt_.mouseSpeedClock);
  // Distance over passes, rounded down: 1000 pixels in 250 passes give 4, and fewer pixels than
  // passes give 0. travelCycles_ was raised above, so it is at least 1.
  rt_.input.mouseTravelX = static_cast<std::int32_t>(travelSumX_ / travelCycles_);
  rt_.input.mouseTravelY = static_cast<std::int32_t>(travelSumY_ / travelCycles_);
  travelSumX_ = travelSumY_ = 0;
  travelCycles_ = 0;
}

void InputCycle::UpdatePointer() {
  const Point game = ClientPointToGame(rt_, window_.PointerPos());
  // Any movement restarts the count at 0; the cap at kMouseTrailLength is all NothingMoves needs
  // and keeps the counter from growing.
  stillCycles_ = game == lastGamePos_ ? std::min(stillCycles_ + 1, kMouseTrailLength) : 0;
  lastGamePos_ = game;
  releasePending_ = false;
  const std::int32_t trailPos = rt_.input.mouseTrailPos.load();
  // The trail records the true position, even when mouseX and mouseY are displaced below.
  rt_.input.mouseTrail[trailPos] = game;
  rt_.input.mouseTrailPos = (trailPos + 1) % kMouseTrailLength;
  Point shown = game;
  // The order of the cases matters: an inactive window displaces the pointer even during capture,
  // while capture in an active window keeps the true position outside the game area, too.
  if (!rt_.input.windowActive.load()) {
    shown = Displaced(game);
  } else if (rt_.input.mouseCaptured.load()) {
    shown = game;
  } else if (!rt_.input.cursorShown.load()) {
    shown = Displaced(game);
    if (rt_.input.captureCount.load() > 0 && !InGameArea(rt_, game)) {
      rt_.requests.ReleaseMouse();
      // Keeps the thread from settling after the request; the next pass clears the flag and asks
      // again if captureCount is still above 0.
      releasePending_ = true;
    }
  } else if (!InGameArea(rt_, game)) {
    // Outside the game area the mouse buttons are also put up, so a button held there does not act
    // when the pointer comes back.
    shown = Displaced(game);
    for (int key : {vk::kLeftButton, vk::kRightButton, vk::kMiddleButton})
      rt_.input.keyDown[key] = kKeyUp;
    if (rt_.input.captureCount.load() > 0) {
      rt_.requests.ReleaseMouse();
      releasePending_ = true;
    }
  }
  rt_.input.mouseX = shown.x;
  rt_.input.mouseY = shown.y;
}

void InputThread(Runtime& rt) {
  // Declared first and so destroyed last, after the cycle that uses the runtime is gone.
  const CountedWorker counted(rt.workers);
  platform::WindowSystem* window = rt.mainWindow;
  if (window == nullptr) return;
  InputCycle cycle(rt, *window);
  for (;;) {
    // Read before the stop is tested: a stop that comes later moves it on.
    const std::uint64_t seen = rt.input.windowWake.Generation();
    if (rt.workers.Stopping()) break;
    cycle.Run(ReadClock(rt.mainClock));
    // The pointer and the keys change what the button thread tests, also while the script sleeps.
    if (rt.buttons.buttonActiveCount.load() != 0) WakeButtonThreadOnChange(rt);
    if (!cycle.Settled()) {
      SleepMs(1);
      continue;
    }
    // An event that arrived during the pass has already moved the generation past seen, so the
    // wait returns at once and the event is not lost.
    rt.input.windowWake.WaitUntil(seen, kNoDeadline);
    cycle.Resume();
  }
}

}  // namespace ruvo
