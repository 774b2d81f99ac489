/*
 * Turns the events of the main window into shared state that other threads read, chiefly the key
 * table, press states and positions in `rt.input`. MainWindowProc lets HandleEvent pick a handler
 * by the kind of event and wakes the watchers only after it has returned, so that they find the
 * new state. A mouse button goes from ready to down and back to ready; a click that merely
 * activates the window or closes a menu is swallowed on the way. A release counts only if its
 * press still stands in the key table.
 */
#include "shell/main_window_proc.h"

#include <array>
#include <optional>
#include <utility>

#include "graphics/effects.h"
#include "platform/virtual_keys.h"
#include "script/button_state.h"
#include "script/debug/debug_state.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/key_interrupts.h"
#include "shell/cpu_priority.h"
#include "shell/directx_setting.h"
#include "shell/program_messages.h"
#include "shell/runtime.h"
#include "shell/shutdown.h"
#include "shell/system_commands.h"
#include "shell/system_menu.h"
#include "shell/window_geometry.h"
#include "shell/window_paint.h"

namespace ruvo {

namespace {

using platform::EventKind;
using platform::Point;
using platform::WindowEvent;
namespace vk = platform::vk;

bool Accelerated(Runtime& rt) { return rt.presentation.useDirectX.load() != 0; }

// What the procedure keeps per mouse button.
struct MouseButton {
  int key;
  // References into the Runtime: copying a MouseButton copies none of this state, and a write
  // through a const copy still reaches `rt.input`.
  std::atomic<std::uint8_t>& pressState;
  std::atomic<std::int32_t>& clickCount;
  std::atomic<std::int32_t>& pressInterval;
  Clock& clock;
  bool swallowedAfterMenu;  // the press after a menu closed by a click is not game input
};

// The three buttons' state in `rt`.
std::array<MouseButton, 3> MouseButtons(Runtime& rt) {
  InputState& in = rt.input;
  return {{
      {vk::kLeftButton, in.leftPressState, in.clickCountL, in.pressIntervalL, rt.leftClickClock,
       true},
      {vk::kRightButton, in.rightPressState, in.clickCountR, in.pressIntervalR, rt.rightClickClock,
       true},
      {vk::kMiddleButton, in.middlePressState, in.clickCountM, in.pressIntervalM,
       rt.middleClickClock, false},
  }};
}

// Returns a copy because the array is a temporary; its references still lead to the Runtime. A key
// that is none of the three buttons gives nullopt, and the event is dropped.
std::optional<MouseButton> FindButton(Runtime& rt, int key) {
  for (const MouseButton& button : MouseButtons(rt)) {
    if (button.key == key) return button;
  }
  return std::nullopt;
}

// A swallowed press or a release readies every button whose next press was to be swallowed.
void ReadyAll(Runtime& rt, const MouseButton& button) {
  button.pressState = kPressReady;
  for (const MouseButton& other : MouseButtons(rt)) {
    // Set anew for each button, since a failed exchange overwrites it with the state it found. A
    // button that is down or ready keeps its state.
    std::uint8_t swallow = kPressSwallowNext;
    other.pressState.compare_exchange_strong(swallow, kPressReady);
  }
}

// The pointer position of a press or release, in game coordinates, into mouseX/mouseY and `into`;
// while the cursor is hidden and the mouse not captured by the script, no position.
void RecordPosition(Runtime& rt, Point client, std::atomic<Point>& into) {
  const Point game = rt.input.cursorShown.load() || rt.input.mouseCaptured.load()
                         ? ClientPointToGame(rt, client)
                         : Point{kNoPosition, kNoPosition};
  rt.input.mouseX = game.x;
  rt.input.mouseY = game.y;
  into = game;
}

// Asked for presses and not for releases, so a key pressed before the input was muted can still
// come up.
bool InputRecorded(Runtime& rt) {
  return rt.input.inputMuteCount.load() < 1 && !rt.input.loadInputLock.load();
}

void HandleButtonDown(Runtime& rt, const MouseButton& button, Point pos) {
  // The press that ends auto-enter does nothing else: no click is counted and nothing enters the
  // key table.
  if (rt.input.autoEnterMode.load() != 0) return TurnOffAutoEnter(rt);
  // After an activating click all three buttons wait to swallow, and the first swallowed press
  // readies them all: a swallowed left press lets the next right press count. A pending menu click
  // concerns only the left and right buttons.
  if (button.pressState.load() == kPressSwallowNext ||
      (button.swallowedAfterMenu && rt.input.menuClickPending.load())) {
    ReadyAll(rt, button);
    rt.input.menuClickPending = false;
    return;
  }
  // A mouse button with an action in the interrupt key table counts no click while the pointer is
  // over a button; one without an action counts everywhere.
  if (KeyAction(rt.input.interruptKeyTable, button.key) == KEY_ACTION_NONE ||
      !rt.buttons.mouseOverButton.load())
    button.clickCount += 1;
  // Read before the reset, so this is the time since the last press that got this far: with
  // presses at 1000 and 1250 on the clock it is 250. The other order would always give about 0.
  button.pressInterval = static_cast<std::int32_t>(ReadClock(button.clock));
  ResetClock(button.clock);
  if (InputRecorded(rt)) {
    rt.input.keyDown[button.key] = kKeyPressed;
    RecordPosition(rt, pos, rt.input.mouseDownPos);
    rt.input.mousePushButton = static_cast<std::uint8_t>(button.key);
    rt.buttons.buttonInputOneLock = false;
  }
  // Set for a muted press too; its release then readies the button again, but finds no press in
  // the key table to turn into a release.
  button.pressState = kPressDown;
}

void HandleButtonUp(Runtime& rt, const MouseButton& button, Point pos) {
  // Both must hold: a press that was cleared from the key table meanwhile, as HandleDeactivate
  // does, leaves no release behind.
  if (button.pressState.load() == kPressDown &&
      rt.input.keyDown[button.key].load() == kKeyPressed) {
    rt.input.keyDown[button.key] = kKeyReleased;
    RecordPosition(rt, pos, rt.input.mouseUpPos);
    // The press cleared this lock, so finding it set means it was taken since. The key then goes
    // straight to up, and no release shows in the table.
    if (rt.buttons.buttonInputOneLock.load()) {
      rt.input.keyDown[button.key] = kKeyUp;
      rt.input.mousePushButton = 0;
    } else {
      rt.input.mousePushButton = static_cast<std::uint8_t>(button.key);
    }
  }
  ReadyAll(rt, button);
}

// The debug command each debug hot key sends.
constexpr std::pair<int DebugHotKeys::*, int> kDebugHotKeyCommands[] = {
    {&DebugHotKeys::repeatSe, menu_id::kRepeatSe},
    {&DebugHotKeys::clipBoard, menu_id::kCopyTextLogEntry},
    {&DebugHotKeys::textLog, menu_id::kDumpTextLog},
    {&DebugHotKeys::all, menu_id::kDumpSystemInfo},
    {&DebugHotKeys::flg, menu_id::kDumpFlags},
    {&DebugHotKeys::realTimeAll, menu_id::kSystemInfoWindow},
    {&DebugHotKeys::realTimeTextLog, menu_id::kTextLogWindow},
    {&DebugHotKeys::realTimeFlg, menu_id::kFlagWindow},
    {&DebugHotKeys::textSearchSkip, menu_id::kSkipSearchWindow},
};

// In debug mode a debug hot key sends its commands instead of counting as input.
bool RunDebugHotKeys(Runtime& rt, platform::WindowSystem& window, int key) {
  // Key 0 is refused, so that a hot key whose setting is 0 cannot match.
  if (!rt.debug.debugMode.load() || key == 0) return false;
  bool matched = false;
  for (const auto& [hotKey, command] : kDebugHotKeyCommands) {
    // The loop goes on after a match: two commands set to the same key both run, in table order.
    if (rt.debug.debugSettings.hotKeys.*hotKey != key) continue;
    matched = true;
    RunSystemCommand(rt, window, command, false);
  }
  return matched;
}

void HandleKeyDown(Runtime& rt, platform::WindowSystem& window, int key) {
  if (rt.input.autoEnterMode.load() != 0) return TurnOffAutoEnter(rt);
  // The hot keys come first and so work while input is muted. The range check has to precede the
  // store, as `key` indexes the table.
  if (!RunDebugHotKeys(rt, window, key) && key >= 0 && key < kKeyCount && InputRecorded(rt)) {
    rt.input.keyDown[key] = kKeyPressed;
    rt.buttons.buttonInputOneLock = false;
  }
  if (rt.input.keyDown[vk::kShift].load() != kKeyPressed ||
      rt.input.keyDown[vk::kEscape].load() != kKeyPressed)
    return;
  // Both read as up before the question is asked, so that a key event handled meanwhile does not
  // find the chord still held; their releases then change nothing.
  rt.input.keyDown[vk::kShift] = kKeyUp;
  rt.input.keyDown[vk::kEscape] = kKeyUp;
  AskForcedExit(rt, window,
                InConfiguredLanguage(rt, "強制終了しますか？", "Would you like to force exit?"));
}

void HandleKeyUp(Runtime& rt, int key) {
  if (key < 0 || key >= kKeyCount) return;
  std::uint8_t pressed = kKeyPressed;
  // Only an entry that still reads pressed changes. The exchange does test and store in one step,
  // so a value another thread has just written is not overwritten.
  rt.input.keyDown[key].compare_exchange_strong(
      pressed, rt.buttons.buttonInputOneLock.load() ? kKeyUp : kKeyReleased);
}

void HandleWheel(Runtime& rt, const WindowEvent& event) {
  if (rt.input.autoEnterMode.load() != 0) return TurnOffAutoEnter(rt);
  if (rt.input.loadInputLock.load()) return;
  // While the main display waits with effects running, this step is dropped together with those
  // already counted.
  if (rt.sched.mainDispWaiting.load() && ProcEffectCount(rt.displayManager, 0) > 0) {
    rt.input.wheelCount = 0;
    return;
  }
  rt.input.wheelX = event.pos.x;
  rt.input.wheelY = event.pos.y;
  // One step per event whatever the size of its delta: -240 counts -1, and 120 counts +1.
  rt.input.wheelCount += event.delta < 0 ? -1 : 1;
}

void HandleActivate(Runtime& rt, platform::WindowSystem& window, bool byClick) {
  // The click that activates the window is not game input.
  if (byClick && !rt.input.nonClientPressed.load()) {
    // A press outside the client area brings no client press to swallow, hence the test of
    // `nonClientPressed`; the flag serves one activation and is then cleared.
    for (const MouseButton& button : MouseButtons(rt)) button.pressState = kPressSwallowNext;
  }
  rt.input.nonClientPressed = false;
  rt.input.windowActive = true;
  if (StretchScreenOn(rt.presenter)) {
    rt.geometry.windowTopmost = true;
    window.SetTopmost(true);
  }
  FollowActivation(rt.cpu, true);
  if (!Accelerated(rt)) rt.displayManager.paintedByCompositor = 0;
}

// Keys held while the focus goes never come up for the window: their decide or skip is cancelled
// and every key reads as up. A close or screen request waiting for the script stays.
void HandleDeactivate(Runtime& rt, platform::WindowSystem& window) {
  rt.input.windowActive = false;
  // The exchange clears the flag and tells whether it was set, so a window that was not topmost is
  // left alone.
  if (rt.geometry.windowTopmost.exchange(false)) window.SetTopmost(false);
  FollowActivation(rt.cpu, false);
  for (int key = 1; key < kKeyCount; ++key) {
    const std::uint8_t action = KeyAction(rt.input.interruptKeyTable, key);
    if ((action != KEY_ACTION_DECIDE && action != KEY_ACTION_SKIP) ||
        rt.input.keyDown[key].load() != kKeyPressed)
      continue;
    StopSkipKey(rt.input);
    rt.input.decideInput = 0;
    std::uint8_t pending = rt.input.pendingInterrupt.load();
    if (pending >= 1 && pending <= kLastKeyInterrupt)
      rt.input.pendingInterrupt.compare_exchange_strong(pending, 0);
    rt.input.decideHoldState = 0;
  }
  // Has to follow the loop, which finds the held decide and skip keys in these tables.
  ClearKeyTables(rt.input);
}

void HandleNonClientPress(Runtime& rt, platform::WindowSystem& window, int key) {
  rt.input.nonClientPressed = true;
  FollowActivation(rt.cpu, true);
  // In tablet mode the title bar cannot drag the window.
  if (key == vk::kLeftButton && rt.geometry.tabletMode.load() != 0 && !Accelerated(rt))
    window.BringToFront();
}

void HandleMenuClosed(Runtime& rt, platform::WindowSystem& window, const WindowEvent& event) {
  rt.input.systemMenuOpen = false;
  const platform::Rect client = window.ClientRect();
  // The right and bottom edges are outside: in a client area from 0 to 800, x = 799 is inside and
  // 800 is not.
  const bool inClient = event.pos.x >= client.left && event.pos.x < client.right &&
                        event.pos.y >= client.top && event.pos.y < client.bottom;
  // HandleButtonDown takes this flag with the next left or right press. A menu closed by other
  // means, or by a click elsewhere, sets nothing.
  if (inClient && (event.key == vk::kLeftButton || event.key == vk::kRightButton))
    rt.input.menuClickPending = true;
}

void HandleMenuCommand(Runtime& rt, platform::WindowSystem& window, const WindowEvent& event) {
  // A command for a greyed item is dropped here, before it can run.
  if (rt.systemMenu.ItemGreyed(event.id)) return;
  RunSystemCommand(rt, window, event.id, event.byClick);
}

}  // namespace

namespace {

void HandleEvent(Runtime& rt, platform::WindowSystem& window, const WindowEvent& event) {
  switch (event.kind) {
    case EventKind::KeyDown:
      // System keys belong to the menu; the keyboard never opens a menu bar.
      if (!event.systemKey) HandleKeyDown(rt, window, event.key);
      return;
    case EventKind::KeyUp:
      if (!event.systemKey) HandleKeyUp(rt, event.key);
      return;
    case EventKind::MouseDown:
      if (const auto button = FindButton(rt, event.key)) HandleButtonDown(rt, *button, event.pos);
      return;
    case EventKind::MouseUp:
      if (const auto button = FindButton(rt, event.key)) HandleButtonUp(rt, *button, event.pos);
      return;
    case EventKind::MouseMove:
      // Nothing is stored, but the event still wakes the watchers in MainWindowProc, and the input
      // thread then follows the pointer.
      return;
    case EventKind::Wheel:
      return HandleWheel(rt, event);
    case EventKind::NonClientPress:
      return HandleNonClientPress(rt, window, event.key);
    case EventKind::Activate:
      return HandleActivate(rt, window, event.byClick);
    case EventKind::Deactivate:
      return HandleDeactivate(rt, window);
    case EventKind::Close:
      return HandleClose(rt, window);
    case EventKind::Minimized:
    case EventKind::Maximized:
    case EventKind::Restored:
    case EventKind::Resized:
      // Handled before the menu is refreshed, so that its items are set after the size change.
      HandleWindowSizeEvent(rt, window, event);
      return rt.systemMenu.RefreshStandardItems(window);
    case EventKind::Paint:
      return PaintMainWindow(rt);
    case EventKind::DisplayChanged:
      return HandleDisplayChange(rt, window, event);
    case EventKind::MenuOpened:
      rt.input.systemMenuOpen = true;
      return rt.systemMenu.RefreshStandardItems(window);
    case EventKind::MenuClosed:
      return HandleMenuClosed(rt, window, event);
    case EventKind::MenuCommand:
      return HandleMenuCommand(rt, window, event);
    case EventKind::TitleBar:
      return HandleTitleBarAction(rt, window, static_cast<platform::TitleBarAction>(event.id));
  }
}

}  // namespace

void MainWindowProc(Runtime& rt, platform::WindowSystem& window, const WindowEvent& event) {
  HandleEvent(rt, window, event);
  // Every event may change what the input thread and the window watch read: keys, the pointer,
  // the window's state, the display.
  WakeWindowWatchers(rt.input);
}

}  // namespace ruvo
