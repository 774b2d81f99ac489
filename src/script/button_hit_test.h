// The button thread's work: which button the pointer is over (the topmost layer button whose
// picture is not transparent there, or a rectangle), or, while the pointer stands still, where the
// arrow keys move the cursor along the keyboard chain. The thread sleeps between its tests: it is
// woken by the button commands and by the interpreter, which at every new pass compares what the
// test depends on (the gate: effects, menus, choices, the message window, the arrow keys, whether
// the pointer moved) with what it was at the last test.
#pragma once

#include <cstdint>
#include <optional>

#include "script/button_state.h"

namespace ruvo {

struct Engine;

// What the test depends on now, beside the pointer's exact position and the time.
HitTestGate CurrentHitTestGate(Engine& engine);
// While buttons are set: wakes the button thread when the gate differs from its last test's.
void WakeButtonThreadOnChange(Engine& engine);

// What a scan of the table finds at game point (x, y): the button to hover (-1 none) and whether
// any button lies there. With inputLock and drawLock held.
struct HitTestResult {
  std::int32_t button = kNoButton;
  bool overButton = false;
};
HitTestResult ScanButtons(Engine& engine, std::int32_t x, std::int32_t y);

// The arrow keys step every kNavStepMs once held past the repeat delay.
constexpr std::uint32_t kNavStepMs = 30;
constexpr std::uint32_t kNavRepeatDelayMs = 300;

// One thread's tests, with what it keeps from test to test.
class ButtonHitTestCycle {
 public:
  explicit ButtonHitTestCycle(Engine& engine) : engine_(engine) {}

  // One test at mainClock time `nowMs`. Returns the mainClock time at which the next test is due
  // even without a wake (an arrow key's repeat), or none.
  std::optional<std::uint32_t> Run(std::uint32_t nowMs);

 private:
  bool ArrowHeld() const;
  std::uint32_t RepeatDelayMs() const;
  // The keyboard's step along the chain; the time of the next step while an arrow is held.
  std::optional<std::uint32_t> StepChain(std::uint32_t nowMs);
  void Record(HitTestGate gate);

  Engine& engine_;
  std::uint32_t lastNavMs_ = 0;
  bool navRepeatArmed_ = false;
  // While an arrow key waits for its repeat delay: when the wait began.
  std::optional<std::uint32_t> repeatWaitStart_;
};

}  // namespace ruvo
