#include "shell/input_thread.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/display_manager.h"
#include "graphics/effects.h"
#include "graphics/frame_cycle.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "script/button_state.h"
#include "script/jumps.h"
#include "script/key_interrupts.h"
#include "script/message_window.h"
#include "shell/clock.h"
#include "shell/entry.h"
#include "shell/global_services.h"
#include "shell/shared_flags.h"
#include "shell/system_config.h"
#include "shell/window_geometry.h"
#include "shell/window_requests.h"
#include "shell/worker_protocol.h"
#include "shell/worker_threads.h"

namespace ruvo {

namespace {

namespace vk = platform::vk;
using platform::Point;

constexpr std::uint32_t kDecideRepeatDelayMs = 800;
constexpr int kFirstKeyboardKey = 8;
constexpr std::uint8_t kMsgWndHiddenByPlayer = 1;
constexpr std::uint8_t kMsgWndShown = 2;

bool IsMouseButton(int key) {
  return key == vk::kLeftButton || key == vk::kRightButton || key == vk::kMiddleButton;
}

// The player has hidden the message window: a right click shows it again.
bool MessageWindowHiddenByPlayer() {
  return msgWndMode.load() == 1 && msgWndState.load() == kMsgWndHiddenByPlayer;
}

std::uint32_t DecideRepeatDeadline(std::uint32_t nowMs) {
  if (decideHoldState.load() != 0) return 0;  // a held key fires every cycle
  const std::int32_t level = gameSpeedLevel.load();
  return nowMs + kDecideRepeatDelayMs * static_cast<std::uint32_t>(level == 0 ? 1 : level + 1);
}

void Decide(int key) {
  decideInput = 1;
  if (IsMouseButton(key)) {
    decideByMouse = 1;
    lastHitTestX = kNoHitTestPosition;
    lastHitTestY = kNoHitTestPosition;
  } else {
    decideByKey = 1;
  }
}

bool InGameArea(Point game) {
  return game.x >= 0 && game.y >= 0 && game.x < systemConfig.screenWidth &&
         game.y < systemConfig.screenHeight;
}

Point Displaced(Point game) { return {game.x + kNoPosition, game.y + kNoPosition}; }

// Hides or shows the objects of the message-window range that hold a picture; under drawLock.
void ShowMessageWindowRange(DisplayManager& m, bool shown) {
  const ObjRange range = m.objRanges[1];
  for (int n = std::max(range.first, 0); n < std::min(range.end, m.objCount); ++n) {
    DisplayObject& o = m.objArray[n];
    if (!HoldsPicture(o.front) && !HoldsPicture(o.back)) continue;
    if (shown && StaysHiddenWithMessageWindow(n)) continue;
    o.visibleBefore = o.visibleNow;
    o.visibleNow = o.visibleRequested = shown ? 1 : 0;
    o.dirty = 1;
    for (const ObjState* state : {&o.front, &o.back}) {
      platform::Rect covered;
      GetObjScreenRect(covered, *state);
      InvalidateScreenRect(m, covered);
    }
    if (shown) m.topObj = std::max(m.topObj, n);
  }
}

}  // namespace

void ToggleMessageWindow() {
  skipKeyLatch = 0;
  skipOn = 0;
  {
    const CountedLockHold hold(drawLock);
    const std::uint8_t state = msgWndState.load() == kMsgWndHiddenByPlayer || msgWndMode.load() == 0
                                   ? kMsgWndShown
                                   : kMsgWndHiddenByPlayer;
    msgWndState = state;
    ShowMessageWindowRange(displayManager, state == kMsgWndShown);
    SetFrameFlags(displayManager, frame_flag::kDrawPending | frame_flag::kFrameRequested);
  }
  WaitFrameTaken(displayManager);
}

InputCycle::InputCycle(platform::WindowSystem& window)
    : window_(window), lastCursor_(window.ClientToDesktop(window.PointerPos())) {}

void InputCycle::Run(std::uint32_t nowMs) {
  ReleaseCtrlAltChord();
  if (IsScreenEffectRunning() || loadInterruptLock[0].load() != 0) {
    DropKeysDuringTransition();
  } else {
    UpdateKeys(nowMs);
  }
  UpdateMouseTravel();
  UpdatePointer();
  std::int32_t mute = inputMuteCount.load();
  while (mute > 0 && !inputMuteCount.compare_exchange_weak(mute, mute - 1)) {
  }
}

// A Ctrl+Alt chord does not hold the skip key.
void InputCycle::ReleaseCtrlAltChord() {
  const bool held = window_.IsKeyDown(vk::kControl) && window_.IsKeyDown(vk::kAlt);
  if (held && !ctrlAltHeld_) {
    for (int key : {vk::kControl, vk::kAlt}) {
      std::uint8_t pressed = kKeyPressed;
      keyDown[key].compare_exchange_strong(pressed, kKeyReleased);
    }
  }
  ctrlAltHeld_ = held;
}

void InputCycle::DropKeysDuringTransition() {
  if (decideRepeatDeadline.load() == 0) return;
  const CountedLockHold hold(inputLock);
  taken_.fill(true);
  ClearKeyAndDecideTables();
}

void InputCycle::UpdateKeys(std::uint32_t nowMs) {
  const CountedLockHold hold(inputLock);
  const bool hidden = MessageWindowHiddenByPlayer();
  const bool repeatDue = ClockReached(nowMs, decideRepeatDeadline.load()) &&
                         (buttonChainCount.load() == 0 || hoveredButton.load() == -1) &&
                         shownChoiceCount.load() == 0;
  bool keyboardDecideHeld = false;
  for (int key = 1; key < kKeyCount; ++key) {
    const std::uint8_t action =
        key == vk::kRightButton && hidden ? KEY_ACTION_MSGWND : KeyAction(key);
    const std::uint8_t down = keyDown[key].load();
    if (down == kKeyUp) taken_[key] = false;
    if (key >= kFirstKeyboardKey && action == KEY_ACTION_DECIDE && repeatDue) taken_[key] = false;
    if (hidden && systemCallDepth.load() == 0 && action != KEY_ACTION_MSGWND) continue;
    if (down == kKeyPressed) {
      PressedKey(key, action, nowMs);
      keyboardDecideHeld |= key >= kFirstKeyboardKey && action == KEY_ACTION_DECIDE;
    } else if (down == kKeyReleased) {
      ReleasedKey(key, action);
    }
  }
  if (keyboardDecideHeld) {
    decideHoldState = 1;
  } else {
    std::uint8_t held = 1;
    decideHoldState.compare_exchange_strong(held, 2);
  }
  if (drawChangePending.load() == 0 && (skipLockCount.load() == 0 || skipOn.load() != 0))
    skipActive = skipOn.load();
}

void InputCycle::PressedKey(int key, std::uint8_t action, std::uint32_t nowMs) {
  std::uint8_t fresh = kKeyUp;
  keyState[key].compare_exchange_strong(fresh, 1);
  if (action == KEY_ACTION_SKIP && !skipForbidden.load() && skipKeyLatch.load() == 0 &&
      !taken_[key]) {
    taken_[key] = true;
    skipKeyLatch = 1;
    skipOn = 1;
  }
  if (decideOnRelease.load()) return;
  if (action == KEY_ACTION_DECIDE && !taken_[key]) {
    decideRepeatDeadline = DecideRepeatDeadline(nowMs);
    taken_[key] = true;
    Decide(key);
  }
  if (action == KEY_ACTION_MSGWND) ToggleOnce(key);
  if (action == KEY_ACTION_CALL || action == KEY_ACTION_JUMP) InterruptOnce(key);
}

void InputCycle::ReleasedKey(int key, std::uint8_t action) {
  if (action == KEY_ACTION_DECIDE && decideOnRelease.load()) Decide(key);
  if (action == KEY_ACTION_SKIP) StopSkipKey();
  if (decideOnRelease.load()) {
    if (action == KEY_ACTION_MSGWND) ToggleOnce(key);
    if (action == KEY_ACTION_CALL || action == KEY_ACTION_JUMP) InterruptOnce(key);
  }
  // A press that came meanwhile stays.
  std::uint8_t released = kKeyReleased;
  keyDown[key].compare_exchange_strong(released, kKeyUp);
}

void InputCycle::ToggleOnce(int key) {
  if (taken_[key] || msgWndState.load() == 0 ||
      TestFrameFlags(displayManager, frame_flag::kDrawPending))
    return;
  taken_[key] = true;
  ToggleMessageWindow();
}

// A close request waiting for the script is not replaced by a key.
void InputCycle::InterruptOnce(int key) {
  if (taken_[key]) return;
  RaiseInterrupt(static_cast<std::uint8_t>(key));
  keyDown[key] = kKeyUp;
  keyState[key] = kKeyUp;
  taken_[key] = true;
  decideInput = 0;
  decideByKey = 0;
}

void InputCycle::UpdateMouseTravel() {
  const Point cursor = window_.ClientToDesktop(window_.PointerPos());
  travelSumX_ += std::abs(cursor.x - lastCursor_.x);
  travelSumY_ += std::abs(cursor.y - lastCursor_.y);
  ++travelCycles_;
  lastCursor_ = cursor;
  if (ReadClock(mouseSpeedClock) == 0) return;
  ResetClock(mouseSpeedClock);
  mouseTravelX = static_cast<std::int32_t>(travelSumX_ / travelCycles_);
  mouseTravelY = static_cast<std::int32_t>(travelSumY_ / travelCycles_);
  travelSumX_ = travelSumY_ = 0;
  travelCycles_ = 0;
}

void InputCycle::UpdatePointer() {
  const Point game = ClientPointToGame(window_.PointerPos());
  const std::int32_t trailPos = mouseTrailPos.load();
  mouseTrail[trailPos] = game;
  mouseTrailPos = (trailPos + 1) % kMouseTrailLength;
  Point shown = game;
  if (!windowActive.load()) {
    shown = Displaced(game);
  } else if (mouseCaptured.load()) {
    shown = game;
  } else if (!cursorShown.load()) {
    shown = Displaced(game);
    if (captureCount.load() > 0 && !InGameArea(game)) RequestReleaseMouse();
  } else if (!InGameArea(game)) {
    shown = Displaced(game);
    for (int key : {vk::kLeftButton, vk::kRightButton, vk::kMiddleButton}) keyDown[key] = kKeyUp;
    if (captureCount.load() > 0) RequestReleaseMouse();
  }
  mouseX = shown.x;
  mouseY = shown.y;
}

void InputThread() {
  const CountedWorker counted;
  platform::WindowSystem* window = mainWindow;
  if (window == nullptr) return;
  InputCycle cycle(*window);
  while (!WorkersStopping()) {
    cycle.Run(ReadClock(mainClock));
    platform::SleepMs(1);
  }
}

}  // namespace ruvo
