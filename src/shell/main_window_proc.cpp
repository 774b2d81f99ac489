#include "shell/main_window_proc.h"

#include <array>
#include <utility>

#include "graphics/effects.h"
#include "platform/virtual_keys.h"
#include "script/button_state.h"
#include "script/key_interrupts.h"
#include "shell/cpu_priority.h"
#include "shell/debug/debug_ini.h"
#include "shell/directx_setting.h"
#include "shell/global_services.h"
#include "shell/input_state.h"
#include "shell/program_messages.h"
#include "shell/shared_flags.h"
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

bool Accelerated() { return useDirectX.load() != 0; }

// What the procedure keeps per mouse button.
struct MouseButton {
  int key;
  std::atomic<std::uint8_t>& pressState;
  std::atomic<std::int32_t>& clickCount;
  std::atomic<std::int32_t>& pressInterval;
  Clock& clock;
  bool swallowedAfterMenu;  // the press after a menu closed by a click is not game input
};

const std::array<MouseButton, 3>& MouseButtons() {
  static const std::array<MouseButton, 3> buttons{{
      {vk::kLeftButton, leftPressState, clickCountL, pressIntervalL, leftClickClock, true},
      {vk::kRightButton, rightPressState, clickCountR, pressIntervalR, rightClickClock, true},
      {vk::kMiddleButton, middlePressState, clickCountM, pressIntervalM, middleClickClock, false},
  }};
  return buttons;
}

const MouseButton* FindButton(int key) {
  for (const MouseButton& button : MouseButtons()) {
    if (button.key == key) return &button;
  }
  return nullptr;
}

// A swallowed press or a release readies every button whose next press was to be swallowed.
void ReadyAll(const MouseButton& button) {
  button.pressState = kPressReady;
  for (const MouseButton& other : MouseButtons()) {
    std::uint8_t swallow = kPressSwallowNext;
    other.pressState.compare_exchange_strong(swallow, kPressReady);
  }
}

// The pointer position of a press or release, in game coordinates, into mouseX/mouseY and `into`;
// while the cursor is hidden and the mouse not captured by the script, no position.
void RecordPosition(Point client, std::atomic<Point>& into) {
  const Point game = cursorShown.load() || mouseCaptured.load() ? ClientPointToGame(client)
                                                                : Point{kNoPosition, kNoPosition};
  mouseX = game.x;
  mouseY = game.y;
  into = game;
}

bool InputRecorded() { return inputMuteCount.load() < 1 && !loadInputLock.load(); }

void HandleButtonDown(const MouseButton& button, Point pos) {
  if (autoEnterMode.load() != 0) return TurnOffAutoEnter();
  if (button.pressState.load() == kPressSwallowNext ||
      (button.swallowedAfterMenu && menuClickPending.load())) {
    ReadyAll(button);
    menuClickPending = false;
    return;
  }
  if (KeyAction(button.key) == KEY_ACTION_NONE || !mouseOverButton.load()) button.clickCount += 1;
  button.pressInterval = static_cast<std::int32_t>(ReadClock(button.clock));
  ResetClock(button.clock);
  if (InputRecorded()) {
    keyDown[button.key] = kKeyPressed;
    RecordPosition(pos, mouseDownPos);
    mousePushButton = static_cast<std::uint8_t>(button.key);
    buttonInputOneLock = false;
  }
  button.pressState = kPressDown;
}

void HandleButtonUp(const MouseButton& button, Point pos) {
  if (button.pressState.load() == kPressDown && keyDown[button.key].load() == kKeyPressed) {
    keyDown[button.key] = kKeyReleased;
    RecordPosition(pos, mouseUpPos);
    if (buttonInputOneLock.load()) {
      keyDown[button.key] = kKeyUp;
      mousePushButton = 0;
    } else {
      mousePushButton = static_cast<std::uint8_t>(button.key);
    }
  }
  ReadyAll(button);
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
bool RunDebugHotKeys(platform::WindowSystem& window, int key) {
  if (!debugMode.load() || key == 0) return false;
  bool matched = false;
  for (const auto& [hotKey, command] : kDebugHotKeyCommands) {
    if (debugSettings.hotKeys.*hotKey != key) continue;
    matched = true;
    RunSystemCommand(window, command, false);
  }
  return matched;
}

void HandleKeyDown(platform::WindowSystem& window, int key) {
  if (autoEnterMode.load() != 0) return TurnOffAutoEnter();
  if (!RunDebugHotKeys(window, key) && key >= 0 && key < kKeyCount && InputRecorded()) {
    keyDown[key] = kKeyPressed;
    buttonInputOneLock = false;
  }
  if (keyDown[vk::kShift].load() != kKeyPressed || keyDown[vk::kEscape].load() != kKeyPressed)
    return;
  keyDown[vk::kShift] = kKeyUp;
  keyDown[vk::kEscape] = kKeyUp;
  AskForcedExit(window,
                InConfiguredLanguage("強制終了しますか？", "Would you like to force exit?"));
}

void HandleKeyUp(int key) {
  if (key < 0 || key >= kKeyCount) return;
  std::uint8_t pressed = kKeyPressed;
  keyDown[key].compare_exchange_strong(pressed, buttonInputOneLock.load() ? kKeyUp : kKeyReleased);
}

void HandleWheel(const WindowEvent& event) {
  if (autoEnterMode.load() != 0) return TurnOffAutoEnter();
  if (loadInputLock.load()) return;
  if (mainDispWaiting.load() && ProcEffectCount(0) > 0) {
    wheelCount = 0;
    return;
  }
  wheelX = event.pos.x;
  wheelY = event.pos.y;
  wheelCount += event.delta < 0 ? -1 : 1;
}

void HandleActivate(platform::WindowSystem& window, bool byClick) {
  // The click that activates the window is not game input.
  if (byClick && !nonClientPressed.load()) {
    for (const MouseButton& button : MouseButtons()) button.pressState = kPressSwallowNext;
  }
  nonClientPressed = false;
  windowActive = true;
  if (StretchScreenOn()) {
    windowTopmost = true;
    window.SetTopmost(true);
  }
  FollowActivation(true);
  if (!Accelerated()) displayManager.paintedByCompositor = 0;
}

// Keys held while the focus goes never come up for the window: their decide or skip is cancelled
// and every key reads as up. A close or screen request waiting for the script stays.
void HandleDeactivate(platform::WindowSystem& window) {
  windowActive = false;
  if (windowTopmost.exchange(false)) window.SetTopmost(false);
  FollowActivation(false);
  for (int key = 1; key < kKeyCount; ++key) {
    const std::uint8_t action = KeyAction(key);
    if ((action != KEY_ACTION_DECIDE && action != KEY_ACTION_SKIP) ||
        keyDown[key].load() != kKeyPressed)
      continue;
    StopSkipKey();
    decideInput = 0;
    std::uint8_t pending = pendingInterrupt.load();
    if (pending >= 1 && pending <= kLastKeyInterrupt)
      pendingInterrupt.compare_exchange_strong(pending, 0);
    decideHoldState = 0;
  }
  ClearKeyTables();
}

void HandleNonClientPress(platform::WindowSystem& window, int key) {
  nonClientPressed = true;
  FollowActivation(true);
  // In tablet mode the title bar cannot drag the window.
  if (key == vk::kLeftButton && tabletMode.load() != 0 && !Accelerated()) window.BringToFront();
}

void HandleMenuClosed(platform::WindowSystem& window, const WindowEvent& event) {
  systemMenuOpen = false;
  const platform::Rect client = window.ClientRect();
  const bool inClient = event.pos.x >= client.left && event.pos.x < client.right &&
                        event.pos.y >= client.top && event.pos.y < client.bottom;
  if (inClient && (event.key == vk::kLeftButton || event.key == vk::kRightButton))
    menuClickPending = true;
}

void HandleMenuCommand(platform::WindowSystem& window, const WindowEvent& event) {
  if (MenuItemGreyed(event.id)) return;
  RunSystemCommand(window, event.id, event.byClick);
}

}  // namespace

void MainWindowProc(platform::WindowSystem& window, const WindowEvent& event) {
  switch (event.kind) {
    case EventKind::KeyDown:
      // System keys belong to the menu; the keyboard never opens a menu bar.
      if (!event.systemKey) HandleKeyDown(window, event.key);
      return;
    case EventKind::KeyUp:
      if (!event.systemKey) HandleKeyUp(event.key);
      return;
    case EventKind::MouseDown:
      if (const MouseButton* button = FindButton(event.key)) HandleButtonDown(*button, event.pos);
      return;
    case EventKind::MouseUp:
      if (const MouseButton* button = FindButton(event.key)) HandleButtonUp(*button, event.pos);
      return;
    case EventKind::MouseMove:
      return;
    case EventKind::Wheel:
      return HandleWheel(event);
    case EventKind::NonClientPress:
      return HandleNonClientPress(window, event.key);
    case EventKind::Activate:
      return HandleActivate(window, event.byClick);
    case EventKind::Deactivate:
      return HandleDeactivate(window);
    case EventKind::Close:
      return HandleClose(window);
    case EventKind::Minimized:
    case EventKind::Maximized:
    case EventKind::Restored:
    case EventKind::Resized:
      HandleWindowSizeEvent(window, event);
      return RefreshStandardMenuItems(window);
    case EventKind::Paint:
      return PaintMainWindow();
    case EventKind::DisplayChanged:
      return HandleDisplayChange(window, event);
    case EventKind::MenuOpened:
      systemMenuOpen = true;
      return RefreshStandardMenuItems(window);
    case EventKind::MenuClosed:
      return HandleMenuClosed(window, event);
    case EventKind::MenuCommand:
      return HandleMenuCommand(window, event);
    case EventKind::TitleBar:
      return HandleTitleBarAction(window, static_cast<platform::TitleBarAction>(event.id));
  }
}

}  // namespace ruvo
