/*
 * Finds the button under the pointer, or steps along the button chain with the arrow keys, and
 * stores the result as the hovered button. The inputs that matter are packed into one gate value.
 * Run records the gate it acted on before each return, and WakeButtonThreadOnChange wakes the
 * button thread when a fresh gate differs from it. Run takes inputLock before drawLock;
 * ScanButtons and StepChain take no lock themselves and rely on those Run holds.
 */
#include "script/button_hit_test.h"

#include <limits>
#include <utility>

#include "base/clock.h"
#include "base/counted_lock.h"
#include "graphics/display_manager.h"
#include "graphics/effects.h"
#include "platform/virtual_keys.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/message_window_state.h"

namespace ruvo {
namespace {

namespace vk = platform::vk;

namespace gate_bit {
// The flags take bits 0 to 13; the pointer's x takes bits 16 to 39 and its y bits 40 to 63.
constexpr HitTestGate kScreenEffect = 1u << 0;
constexpr HitTestGate kLoadLock = 1u << 1;
constexpr HitTestGate kChoiceKeyHighlight = 1u << 2;
constexpr HitTestGate kSystemMenuOpen = 1u << 3;
constexpr HitTestGate kProgramEffect = 1u << 4;
constexpr HitTestGate kNoButtonSet = 1u << 5;
constexpr HitTestGate kMessageWindowHidden = 1u << 6;
constexpr HitTestGate kStopped = 1u << 7;
constexpr HitTestGate kChoiceActive = 1u << 8;
constexpr HitTestGate kVoiceRepeatable = 1u << 9;
constexpr HitTestGate kRetestAsked = 1u << 10;
constexpr HitTestGate kChainSet = 1u << 11;
constexpr HitTestGate kUpArrow = 1u << 12;
constexpr HitTestGate kDownArrow = 1u << 13;
constexpr int kPointerXShift = 16;
constexpr int kPointerYShift = 40;
// Coordinates are kept modulo 2^24, so -1 becomes 0xFFFFFF. That is enough to notice a move; the
// tests themselves use the full coordinates.
constexpr HitTestGate kPointerMask = 0xFFFFFF;

// With one of these bits Run leaves the hovered button as it is, whereas a kHoverOff bit clears
// it.
constexpr HitTestGate kNothingToDo = kScreenEffect | kLoadLock;
constexpr HitTestGate kHoverOff =
    kChoiceKeyHighlight | kSystemMenuOpen | kProgramEffect | kNoButtonSet | kMessageWindowHidden;
}  // namespace gate_bit

HitTestGate Bit(bool on, HitTestGate bit) { return on ? bit : 0; }

// The gate with the pointer at (x, y).
HitTestGate WithPointer(HitTestGate gate, std::int32_t x, std::int32_t y) {
  using namespace gate_bit;
  // Keeps the low 16 bits and drops any pointer already packed in.
  const HitTestGate flags = gate & ((HitTestGate{1} << kPointerXShift) - 1);
  return flags | (static_cast<HitTestGate>(x) & kPointerMask) << kPointerXShift |
         (static_cast<HitTestGate>(y) & kPointerMask) << kPointerYShift;
}

bool KeyPressed(const Engine& engine, int key) {
  return engine.input.keyDown[key].load() == kKeyPressed;
}

const ButtonRecord* RecordAt(const ButtonState& buttons, std::int32_t button) {
  if (button < 0 || static_cast<std::size_t>(button) >= buttons.live.table.size()) return nullptr;
  return &buttons.live.table[static_cast<std::size_t>(button)];
}

bool InUse(const ButtonState& buttons, std::int32_t button) {
  const ButtonRecord* record = RecordAt(buttons, button);
  return record != nullptr && record->state != kButtonFree;
}

// The layer button's picture under the point: the front state's, or the back's while the front has
// none. Each screen pixel maps to the picture by the integer quotients of the source and
// destination sizes, so that an object drawn larger than its source tests its first column or row.
bool LayerHit(const DisplayManager& m, std::uint16_t layer, std::int32_t x, std::int32_t y) {
  if (layer >= m.objCount || m.objArray == nullptr) return false;
  const DisplayObject& o = m.objArray[layer];
  const ObjState& s = HoldsPicture(o.front) ? o.front : o.back;
  if (!HoldsPicture(s)) return false;
  const platform::Rect& dest = s.destRect;
  // Passing this test also means that the destination is at least one pixel wide and high, so the
  // divisions below have no zero divisor.
  if (x < dest.left || x >= dest.right || y < dest.top || y >= dest.bottom) return false;
  const ImageSurface& picture = *s.image;
  // A picture without a mask is hit anywhere in its rectangle.
  if (!HasMask(picture)) return true;
  // A source 250 wide drawn 100 wide gives a factor of 2, so the pixel 10 from the left edge tests
  // source column 20.
  const std::int64_t sx = s.srcRect.Width() / dest.Width();
  const std::int64_t sy = s.srcRect.Height() / dest.Height();
  const std::int64_t originX = picture.header != nullptr ? picture.header->originX : 0;
  const std::int64_t originY = picture.header != nullptr ? picture.header->originY : 0;
  const std::int64_t px = sx * (std::int64_t{x} - dest.left) + s.srcRect.left - originX;
  const std::int64_t py = sy * (std::int64_t{y} - dest.top) + s.srcRect.top - originY;
  constexpr std::int64_t kMin = std::numeric_limits<int>::min();
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  // The casts below would change a value outside the range of int.
  if (px < kMin || px > kMax || py < kMin || py > kMax) return false;
  return GetMaskValue(picture, static_cast<int>(px), static_cast<int>(py)) != 0;
}

bool RectHit(const platform::Rect& r, std::int32_t x, std::int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The chain position `steps` entries on from `position`, wrapping at both ends and passing over
// entries that name no button of the table; `position` itself when no entry names one.
std::int32_t StepPosition(const ButtonState& buttons, std::int32_t position, int step) {
  // From position -1, which stands for no button, a step down reaches the first entry and a step
  // up the last. At most `count` entries are tried, so a chain that names no button still ends the
  // loop.
  const std::int32_t count = buttons.buttonChainCount.load();
  std::int32_t p = position;
  for (std::int32_t i = 0; i < count; ++i) {
    p += step;
    if (p < 0) p = count - 1;
    if (p >= count) p = 0;
    if (ChainButton(buttons, p) != kNoButton) return p;
  }
  return position;
}

std::int32_t ChainPosition(const ButtonState& buttons, std::int32_t button) {
  // ChainButton also yields kNoButton for entries without a button, so searching for it could
  // match one of them. For a button listed twice the first entry counts.
  if (button == kNoButton) return -1;
  const std::int32_t count = buttons.buttonChainCount.load();
  for (std::int32_t i = 0; i < count; ++i) {
    if (ChainButton(buttons, i) == button) return i;
  }
  return -1;
}

}  // namespace

HitTestGate CurrentHitTestGate(Engine& engine) {
  using namespace gate_bit;
  const ButtonState& b = engine.buttons;
  const DisplayManager& m = engine.displayManager;
  const std::int32_t x = engine.input.mouseX.load();
  const std::int32_t y = engine.input.mouseY.load();
  // A window hidden by the player switches hovering off only in mode 1 and outside system calls.
  const bool hidden = engine.msgWnd.msgWndMode.load() == 1 &&
                      engine.msgWnd.msgWndState.load() == kMsgWndHiddenByPlayer &&
                      engine.sched.systemCallDepth.load() == 0;
  const HitTestGate flags =
      Bit(IsScreenEffectRunning(m), kScreenEffect) |
      Bit(engine.input.loadInterruptLock[1].load() != 0, kLoadLock) |
      Bit(engine.choices.choiceKeyHighlight.load() != 0, kChoiceKeyHighlight) |
      Bit(engine.input.systemMenuOpen.load(), kSystemMenuOpen) |
      Bit(ProgEffectOnCount(m) != 0, kProgramEffect) |
      Bit(b.buttonActiveCount.load() == 0, kNoButtonSet) | Bit(hidden, kMessageWindowHidden) |
      Bit(b.buttonsStopped.load(), kStopped) |
      Bit(engine.choices.selActiveCount.load() != 0, kChoiceActive) |
      Bit(b.koeRepeatAvailable.load(), kVoiceRepeatable) |
      Bit(b.lastHitTestX.load() == kNoHitTestPosition, kRetestAsked) |
      Bit(b.buttonChainCount.load() != 0, kChainSet) | Bit(KeyPressed(engine, vk::kUp), kUpArrow) |
      Bit(KeyPressed(engine, vk::kDown), kDownArrow);
  return WithPointer(flags, x, y);
}

void WakeButtonThreadOnChange(Engine& engine) {
  if (CurrentHitTestGate(engine) != engine.buttons.testedGate.load())
    WakeButtonThread(engine.buttons);
}

HitTestResult ScanButtons(Engine& engine, std::int32_t x, std::int32_t y) {
  const ButtonState& b = engine.buttons;
  const std::int32_t voiceButton = b.koeRepeatButtonNo.load();
  const bool voiceRepeatable = b.koeRepeatAvailable.load();
  HitTestResult result;
  // Among layer buttons the highest layer wins, and the earlier button on a tie. A rectangle
  // button beats whatever was found before it and resets bestLayer, so a later layer button on any
  // layer can beat it in turn. For example, layer 5 then layer 3 gives the first button, but with
  // a hit rectangle between them the button on layer 3 wins.
  std::int32_t bestLayer = -1;
  for (std::size_t i = 0; i < b.live.table.size(); ++i) {
    const ButtonRecord& record = b.live.table[i];
    const auto n = static_cast<std::int32_t>(i);
    // While no voice can be repeated, the voice-repeat button does not hide the buttons beneath
    // it.
    if (n == voiceButton && !voiceRepeatable) continue;
    if (record.state == kLayerButton) {
      if (record.layer <= bestLayer || !LayerHit(engine.displayManager, record.layer, x, y))
        continue;
      bestLayer = record.layer;
    } else if (record.state == kRectButton) {
      if (!RectHit(record.rect, x, y)) continue;
      bestLayer = -1;
    } else {
      continue;
    }
    result.button = n;
    result.overButton = true;
  }
  return result;
}

bool ButtonHitTestCycle::ArrowHeld() const {
  return KeyPressed(engine_, vk::kUp) || KeyPressed(engine_, vk::kDown);
}

std::uint32_t ButtonHitTestCycle::RepeatDelayMs() const {
  const std::int32_t level = engine_.clockSource.settings.gameSpeedLevel.load();
  // Levels below 1 keep the plain delay, level 1 doubles it and level 3 makes it four times as
  // long.
  return level >= 1 ? static_cast<std::uint32_t>(level + 1) * kNavRepeatDelayMs : kNavRepeatDelayMs;
}

void ButtonHitTestCycle::Record(HitTestGate gate) { engine_.buttons.testedGate = gate; }

// Returns the clock time at which the next run is due for a held arrow key, or nullopt when only a
// change of the gate calls for one.
std::optional<std::uint32_t> ButtonHitTestCycle::Run(std::uint32_t nowMs) {
  using namespace gate_bit;
  ButtonState& b = engine_.buttons;
  if (repeatWaitStart_) {
    // A held arrow key steps again only after the repeat delay; meanwhile nothing is tested.
    const std::uint32_t end = *repeatWaitStart_ + RepeatDelayMs();
    if (ArrowHeld() && !ClockReached(nowMs, end)) {
      Record(CurrentHitTestGate(engine_));
      return end;
    }
    // If the key is still down after the delay, repeating is armed and StepChain paces the further
    // steps. A release ends the wait at once.
    navRepeatArmed_ = ArrowHeld();
    repeatWaitStart_.reset();
  }
  const HitTestGate gate = CurrentHitTestGate(engine_);
  if ((gate & kNothingToDo) != 0) {
    Record(gate);
    return std::nullopt;
  }
  if ((gate & kHoverOff) != 0) {
    const CountedLockHold hold(engine_.inputLock);
    b.hoveredButton = kNoButton;
    // Forgetting the tested position forces a new test when hovering comes back, even if the
    // pointer has not moved.
    b.lastHitTestX = kNoHitTestPosition;
    b.lastHitTestY = kNoHitTestPosition;
    // The gate was read before the position was reset, so the bit is added by hand; otherwise the
    // next comparison would see a change and wake the thread for nothing.
    Record(gate | kRetestAsked);
    return std::nullopt;
  }
  if ((gate & kStopped) != 0) {
    Record(gate);
    return std::nullopt;
  }
  std::optional<std::uint32_t> next;
  HitTestGate tested = gate;
  {
    const CountedLockHold hold(engine_.inputLock);
    // The pointer may have moved since the gate was read, so it is read again here and the
    // recorded gate gets the position really tested.
    const std::int32_t x = engine_.input.mouseX.load();
    const std::int32_t y = engine_.input.mouseY.load();
    // A moved pointer takes precedence; the arrow keys step the chain only while it rests.
    if (x != b.lastHitTestX.load() || y != b.lastHitTestY.load()) {
      b.lastHitTestX = x;
      b.lastHitTestY = y;
      // lastHitTestX now holds a real position, so the retest bit is cleared to match the next
      // gate.
      tested = WithPointer(gate, x, y) & ~kRetestAsked;
      const CountedLockHold drawing(engine_.drawLock);
      const HitTestResult hit = ScanButtons(engine_, x, y);
      b.hoveredButton = hit.button;
      b.mouseOverButton = hit.overButton;
    } else if (b.buttonChainCount.load() != 0) {
      next = StepChain(nowMs);
    }
    // The cursor does not rest on the voice-repeat button while no voice can be repeated.
    const std::int32_t hovered = b.hoveredButton.load();
    if (hovered != kNoButton && hovered == b.koeRepeatButtonNo.load() &&
        !b.koeRepeatAvailable.load()) {
      const std::int32_t previous = b.prevHoveredButton.load();
      // The cursor falls back to the previous button if that is a different one still in use, else
      // to none.
      b.hoveredButton = previous != hovered && InUse(b, previous) ? previous : kNoButton;
    }
  }
  if (!ArrowHeld()) {
    navRepeatArmed_ = false;
  } else if (!navRepeatArmed_) {
    // A fresh press has had its first step in this run, if one was possible, and now waits out the
    // longer repeat delay, which replaces any time StepChain returned.
    repeatWaitStart_ = nowMs;
    next = nowMs + RepeatDelayMs();
  }
  Record(tested);
  return next;
}

// With inputLock held.
std::optional<std::uint32_t> ButtonHitTestCycle::StepChain(std::uint32_t nowMs) {
  ButtonState& b = engine_.buttons;
  const bool choosing = engine_.choices.selActiveCount.load() != 0;
  // Stepping starts from the previously hovered button. If it is not in the chain, the position is
  // -1 and without a step the hovered button stays untouched.
  std::int32_t position = ChainPosition(b, b.prevHoveredButton.load());
  for (const auto& [key, step] : {std::pair{vk::kUp, -1}, std::pair{vk::kDown, 1}}) {
    // With both arrows down only up steps: it sets lastNavMs_ to now, so down then finds no time
    // elapsed.
    if (!KeyPressed(engine_, key) || choosing || nowMs - lastNavMs_ <= kNavStepMs) continue;
    lastNavMs_ = nowMs;
    position = StepPosition(b, position, step);
  }
  if (position >= 0) {
    // A chain entry may name a button that is no longer in use; the cursor then rests on none.
    const std::int32_t button = ChainButton(b, position);
    b.hoveredButton = InUse(b, button) ? button : kNoButton;
  }
  if (!ArrowHeld() || choosing || !navRepeatArmed_) return std::nullopt;
  // The pacing test needs more than kNavStepMs to have passed, so the next step is due one
  // millisecond after that.
  return lastNavMs_ + kNavStepMs + 1;
}

}  // namespace ruvo
