// The mouse commands and auto mode: the pointer's position, buttons, wheel, click counts and rates,
// travel and recent path as the input side records them; showing, hiding and capturing the cursor,
// a custom cursor and placing the pointer; the keys' states; starting and stopping auto mode; the
// display frame rate and showing the rest of a page at once.
#include "script/mouse_commands.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "base/clock.h"
#include "base/counted_lock.h"
#include "graphics/picture_rect.h"
#include "graphics/window_layout.h"
#include "platform/files.h"
#include "platform/virtual_keys.h"
#include "script/auto_mode.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/operands.h"
#include "script/script_vm.h"
#include "script/window_requests.h"

namespace ruvo {
namespace {

namespace vk = platform::vk;
using platform::Point;

// MouseCheckBarrageReset: every button reads as not pressed for a day.
constexpr std::uint32_t kLongAgoMs = 86'400'000;

InputState& Input(ScriptVm& vm) { return vm.engine.input; }
WindowRequests& Requests(ScriptVm& vm) { return *vm.engine.windowRequests; }

void EndWait(ScriptVm& vm) {
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
}

void MouseOnOff(ScriptVm& vm) {
  const bool show = FetchInt(vm) != 0;
  InputState& input = Input(vm);
  if (!show && input.cursorShown) {
    input.cursorShown = false;
    Requests(vm).HideCursor();
  } else if (show && !input.cursorShown) {
    input.cursorShown = true;
    Requests(vm).ShowCursor();
  }
}

// Hiding the cursor also captures the mouse, so that the hidden pointer still acts on the game.
void MouseHide(ScriptVm& vm) {
  const bool show = FetchInt(vm) != 0;
  InputState& input = Input(vm);
  if (!show && input.cursorShown) {
    input.cursorShown = false;
    input.mouseCaptured = true;
    Requests(vm).CaptureMouse();
    Requests(vm).HideCursor();
  } else if (show && !input.cursorShown) {
    input.cursorShown = true;
    input.mouseCaptured = false;
    Requests(vm).ReleaseMouse();
    Requests(vm).ShowCursor();
  }
}

void MouseCapture(ScriptVm& vm) {
  const bool on = (FetchInt(vm) & 0xFF) != 0;
  Input(vm).mouseCaptured = on;
  if (on) {
    Requests(vm).CaptureMouse();
  } else {
    Requests(vm).ReleaseMouse();
  }
}

// The pointer moves to the game point, through the picture's place in the window.
void MousePos(ScriptVm& vm) {
  const std::int32_t x = FetchInt(vm);
  const std::int32_t y = FetchInt(vm);
  Input(vm).mouseX = x;
  Input(vm).mouseY = y;
  if (vm.engine.mainWindow == nullptr) return;
  const SystemConfig& config = vm.engine.config.systemConfig;
  const PixelSize game{static_cast<std::int32_t>(config.screenWidth),
                       static_cast<std::int32_t>(config.screenHeight)};
  vm.engine.mainWindow->WarpPointer(
      GamePointToClient(CurrentPictureRect(vm.engine.layout), game, Point{x, y}));
}

void SetMouseCursor(ScriptVm& vm) {
  StrBuffer name;
  FetchStr(vm, name);
  SetCustomCursor(vm, BufferText(name));
}

// keyState as the script reads it: up 0, newly pressed or seen 1, held 2, repeating 3. A key code
// the tables do not hold reads as up.
void GetKey(ScriptVm& vm) {
  const auto key = static_cast<std::uint8_t>(FetchInt(vm));
  std::int32_t& ref = FetchIntRef(vm);
  if (key >= kKeyCount) {
    ref = 0;
    return;
  }
  switch (Input(vm).keyState[key].load()) {
    case key_phase::kUp:
      ref = 0;
      break;
    case key_phase::kPressed:
    case key_phase::kSeen:
      ref = 1;
      break;
    case key_phase::kHeld:
      ref = 2;
      break;
    case key_phase::kRepeating:
      ref = 3;
      break;
    default:
      break;
  }
}

void GetMouseWheel(ScriptVm& vm) { FetchIntRef(vm) = Input(vm).wheelCount; }

void GetMouseWheelEx(ScriptVm& vm) {
  FetchIntRef(vm) = Input(vm).wheelX;
  FetchIntRef(vm) = Input(vm).wheelY;
  FetchIntRef(vm) = Input(vm).wheelCount;
}

void ResetWheelCount(ScriptVm& vm) { Input(vm).wheelCount = 0; }

// 1 left, 2 right, 4 middle: the mouse buttons down now.
std::int32_t MouseButtonsDown(ScriptVm& vm) {
  std::int32_t buttons = 0;
  for (const auto& [key, bit] : {std::pair{vk::kLeftButton, 1}, std::pair{vk::kRightButton, 2},
                                 std::pair{vk::kMiddleButton, 4}}) {
    if (Input(vm).keyDown[key].load() == kKeyPressed) buttons |= bit;
  }
  return buttons;
}

void ReportMouse(ScriptVm& vm, bool waitForButton) {
  std::int32_t& buttons = FetchIntRef(vm);
  std::int32_t& x = FetchIntRef(vm);
  std::int32_t& y = FetchIntRef(vm);
  const std::int32_t down = MouseButtonsDown(vm);
  if (waitForButton && down == 0) {
    WaitForNextPass(vm);
    return;
  }
  buttons = down;
  x = Input(vm).mouseX;
  y = Input(vm).mouseY;
  if (waitForButton) EndWait(vm);
}

void GetMouseInputDT(ScriptVm& vm) { ReportMouse(vm, true); }
void GetMouseDT(ScriptVm& vm) { ReportMouse(vm, false); }

// The last press: its button, where it went down and where it came up ((-1, -1) while still down).
void GetMousePushDT(ScriptVm& vm) {
  std::int32_t& button = FetchIntRef(vm);
  std::int32_t& downX = FetchIntRef(vm);
  std::int32_t& downY = FetchIntRef(vm);
  std::int32_t& upX = FetchIntRef(vm);
  std::int32_t& upY = FetchIntRef(vm);
  const InputState& input = Input(vm);
  const std::uint8_t pushed = input.mousePushButton;
  if (pushed != vk::kLeftButton && pushed != vk::kRightButton && pushed != vk::kMiddleButton) {
    button = 0;
    downX = downY = upX = upY = kNoPosition;
    return;
  }
  const Point down = input.mouseDownPos;
  const Point up =
      input.keyDown[pushed].load() == kKeyPressed ? Point{-1, -1} : input.mouseUpPos.load();
  button = pushed;
  downX = down.x;
  downY = down.y;
  upX = up.x;
  upY = up.y;
}

void ClearMousePushDT(ScriptVm& vm) {
  Input(vm).mousePushButton = 0;
  Input(vm).mouseDownPos = Point{kNoPosition, kNoPosition};
  Input(vm).mouseUpPos = Point{kNoPosition, kNoPosition};
}

// Every key up and no decide pending; a key interrupt waiting for the script goes too, but not a
// request of the window (closing it, a change of screen), which the player cannot make again.
void ClearKeyPushDT(ScriptVm& vm) {
  const CountedLockHold hold(vm.engine.inputLock);
  InputState& input = Input(vm);
  ClearKeyAndDecideTables(input);
  std::uint8_t pending = input.pendingInterrupt;
  if (pending >= 1 && pending <= kLastKeyInterrupt)
    input.pendingInterrupt.compare_exchange_strong(pending, 0);
}

// Button 1 left, 2 right, 3 middle.
std::atomic<std::int32_t>* ClickCountOf(InputState& input, std::int32_t button) {
  switch (button) {
    case 1:
      return &input.clickCountL;
    case 2:
      return &input.clickCountR;
    case 3:
      return &input.clickCountM;
    default:
      return nullptr;
  }
}

struct ClickRate {
  Clock& clock;
  std::atomic<std::int32_t>& interval;
};

std::optional<ClickRate> ClickRateOf(ScriptVm& vm, std::int32_t button) {
  InputState& input = Input(vm);
  switch (button) {
    case 1:
      return ClickRate{vm.engine.leftClickClock, input.pressIntervalL};
    case 2:
      return ClickRate{vm.engine.rightClickClock, input.pressIntervalR};
    case 3:
      return ClickRate{vm.engine.middleClickClock, input.pressIntervalM};
    default:
      return std::nullopt;
  }
}

void MouseCheckClickCount(ScriptVm& vm) {
  const std::int32_t button = FetchInt(vm);
  std::int32_t& ref = FetchIntRef(vm);
  if (std::atomic<std::int32_t>* count = ClickCountOf(Input(vm), button)) ref = *count;
}

void MouseCheckClickCountReset(ScriptVm& vm) {
  for (std::int32_t button = 1; button <= 3; ++button) *ClickCountOf(Input(vm), button) = 0;
}

// Presses per second, times 100 / scale; 0 once `maxMs` have passed since the last press or before
// a second press. A rate that is no number (scale 0) reads as 0.
void MouseCheckBarrage(ScriptVm& vm) {
  const std::int32_t button = FetchInt(vm);
  const std::int32_t maxMs = FetchInt(vm);
  const std::int32_t scale = FetchInt(vm);
  std::int32_t& ref = FetchIntRef(vm);
  const std::optional<ClickRate> rate = ClickRateOf(vm, button);
  if (!rate) return;
  const std::int32_t interval = rate->interval;
  if (std::int64_t{ReadClock(rate->clock)} >= maxMs || interval == 0) {
    ref = 0;
    return;
  }
  const float value = 100.0f / static_cast<float>(scale) * (1000.0f / static_cast<float>(interval));
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  ref = std::isfinite(value) && std::fabs(value) <= kLimit ? static_cast<std::int32_t>(value) : 0;
}

void MouseCheckBarrageReset(ScriptVm& vm) {
  for (std::int32_t button = 1; button <= 3; ++button) {
    const std::optional<ClickRate> rate = ClickRateOf(vm, button);
    SetClockValue(rate->clock, kLongAgoMs);
    rate->interval = 0;
  }
}

void MouseCheckDistance(ScriptVm& vm) {
  FetchIntRef(vm) = Input(vm).mouseTravelX;
  FetchIntRef(vm) = Input(vm).mouseTravelY;
}

// Which quarters around (x, y) the recent path visited: r1 right and below, r2 left and below, r3
// right and above, r4 left and above. The refs are only ever set.
void MouseCheckMovePoint(ScriptVm& vm) {
  const std::int32_t reset = FetchInt(vm);
  const std::int32_t x = FetchInt(vm);
  const std::int32_t y = FetchInt(vm);
  std::int32_t& rightBelow = FetchIntRef(vm);
  std::int32_t& leftBelow = FetchIntRef(vm);
  std::int32_t& rightAbove = FetchIntRef(vm);
  std::int32_t& leftAbove = FetchIntRef(vm);
  InputState& input = Input(vm);
  for (const std::atomic<Point>& entry : input.mouseTrail) {
    const Point p = entry;
    if (p.x == kNoPosition && p.y == kNoPosition) continue;
    if (p.x > x && p.y > y) rightBelow = 1;
    if (p.x < x && p.y > y) leftBelow = 1;
    if (p.x > x && p.y < y) rightAbove = 1;
    if (p.x < x && p.y < y) leftAbove = 1;
  }
  if (reset != 0) ResetMouseTrail(input);
}

// A thread still running is asked to end first; the instruction waits until it has.
void StartAutoMode(ScriptVm& vm) {
  vm.autoDelayMs = static_cast<std::uint32_t>(FetchInt(vm));
  vm.autoVoiceGapMs = static_cast<std::uint32_t>(FetchInt(vm));
  if (vm.autoMode.running) {
    AskAutoModeToEnd(vm);
    WaitForNextPass(vm);
    return;
  }
  StartAutoModeThread(vm);
  EndWait(vm);
}

void StopAutoMode(ScriptVm& vm) { AskAutoModeToEnd(vm); }

void AutoModeVoiceWait(ScriptVm& vm) { vm.autoVoiceWait = static_cast<std::uint8_t>(FetchInt(vm)); }

// The paint thread's interval between frames: 1000 / n ms, 0 (as fast as it may) for n = 0.
void SetDispFPS(ScriptVm& vm) {
  const auto n = static_cast<std::uint32_t>(FetchInt(vm));
  vm.engine.displayManager.dispIntervalMs = n == 0 ? 0 : 1000 / n;
}

void SetTextAllShow(ScriptVm& vm) { vm.msgWnd.showRestRequest = 1; }

}  // namespace

void SetCustomCursor(ScriptVm& vm, std::string_view name) {
  vm.cursorFile.clear();
  platform::Path file;
  if (!name.empty()) {
    vm.cursorFile = name;
    file = platform::ResolveGamePath(vm.engine.gameFolder, name).value_or(platform::Path());
  }
  if (vm.engine.mainWindow != nullptr) vm.engine.mainWindow->SetCursorFromFile(file);
}

void DeleteCustomCursor(ScriptVm& vm) {
  if (vm.cursorFile.empty()) return;
  vm.cursorFile.clear();
  if (vm.engine.mainWindow != nullptr) vm.engine.mainWindow->SetCursorFromFile(platform::Path());
}

void RegisterMouseCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Mouse, {{"MouseOnOff", MouseOnOff},
                                  {"MousePos", MousePos},
                                  {"SetMouseCursor", SetMouseCursor},
                                  {"StartAutoMode", StartAutoMode},
                                  {"StopAutoMode", StopAutoMode},
                                  {"GetKey", GetKey},
                                  {"GetMouseWheel", GetMouseWheel},
                                  {"GetMouseWheelEx", GetMouseWheelEx},
                                  {"ResetWheelCount", ResetWheelCount},
                                  {"GetMouseInputDT", GetMouseInputDT},
                                  {"GetMouseDT", GetMouseDT},
                                  {"GetMousePushDT", GetMousePushDT},
                                  {"ClearMousePushDT", ClearMousePushDT},
                                  {"SetDispFPS", SetDispFPS},
                                  {"MouseHide", MouseHide},
                                  {"MouseCheckBarrage", MouseCheckBarrage},
                                  {"MouseCheckBarrageReset", MouseCheckBarrageReset},
                                  {"MouseCheckDistance", MouseCheckDistance},
                                  {"MouseCapture", MouseCapture},
                                  {"MouseCheckMovePoint", MouseCheckMovePoint},
                                  {"MouseCheckClickCount", MouseCheckClickCount},
                                  {"MouseCheckClickCountReset", MouseCheckClickCountReset},
                                  {"AutoModeVoiceWait", AutoModeVoiceWait},
                                  {"SetTextAllShow", SetTextAllShow},
                                  {"ClearKeyPushDT", ClearKeyPushDT}});
}

}  // namespace ruvo
