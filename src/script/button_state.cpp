/*
 * Sizes the live button set, puts the button thread to sleep and wakes it, and answers questions
 * about the keyboard chain. Every wake moves a counter on under wakeMutex, and the sleeper
 * compares it with the value it read before its test.
 */
#include "script/button_state.h"

#include <algorithm>
#include <chrono>

namespace ruvo {

ButtonSet MakeButtonSet(std::uint32_t buttonCount) {
  ButtonSet set;
  set.table.resize(buttonCount);
  set.chain.assign(buttonCount, 0);
  return set;
}

void AllocateButtons(ButtonState& buttons, std::uint32_t buttonCount) {
  buttons.live = MakeButtonSet(buttonCount);
  buttons.buttonsStopped = false;
  buttons.buttonActiveCount = 0;
  buttons.buttonChainCount = 0;
  buttons.hoveredButton = kNoButton;
  buttons.prevHoveredButton = kNoButton;
  // Comes last, so that the woken thread finds the new table and the cleared hover.
  InvalidateHitTest(buttons);
}

void WakeButtonThread(ButtonState& buttons) {
  {
    const std::lock_guard hold(buttons.wakeMutex);
    buttons.wakeCount += 1;
  }
  buttons.woken.notify_all();
}

std::uint64_t ButtonWakeCount(ButtonState& buttons) {
  const std::lock_guard hold(buttons.wakeMutex);
  return buttons.wakeCount;
}

void SleepUntilButtonWake(ButtonState& buttons, std::uint64_t seen, std::uint32_t maxMs) {
  std::unique_lock hold(buttons.wakeMutex);
  // A wake that came during the test is not lost: with `seen` 5 and the count already 6, the wait
  // returns at once.
  buttons.woken.wait_for(hold, std::chrono::milliseconds(maxMs),
                         [&] { return buttons.wakeCount != seen; });
}

void InvalidateHitTest(ButtonState& buttons) {
  // The position is spoiled before the wake, so that the woken thread does not take the pointer
  // for unmoved.
  buttons.lastHitTestX = kNoHitTestPosition;
  buttons.lastHitTestY = kNoHitTestPosition;
  WakeButtonThread(buttons);
}

std::int32_t ChainButton(const ButtonState& buttons, std::int32_t index) {
  if (index < 0 || index >= buttons.buttonChainCount.load() ||
      static_cast<std::size_t>(index) >= buttons.live.chain.size())
    return kNoButton;
  const std::int32_t button = buttons.live.chain[static_cast<std::size_t>(index)];
  if (button < 0 || static_cast<std::size_t>(button) >= buttons.live.table.size()) return kNoButton;
  return button;
}

bool InButtonChain(const ButtonState& buttons, std::int32_t button) {
  if (button == kNoButton) return false;
  // Entries past the count are 0 and would pass for button 0, so the search stops at the count.
  const auto count = static_cast<std::size_t>(std::clamp<std::int32_t>(
      buttons.buttonChainCount.load(), 0, static_cast<std::int32_t>(buttons.live.chain.size())));
  const auto end = buttons.live.chain.begin() + static_cast<std::ptrdiff_t>(count);
  return std::find(buttons.live.chain.begin(), end, button) != end;
}

}  // namespace ruvo
