// The click-wait indicator and the voice-repeat button: the display objects the script chose for
// them, where the click-wait indicator goes, and whether each is shown. Atomic: the script writes
// them, the input thread and the button thread read them; the objects themselves change under
// drawLock.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

// `clickObjSeparate`: no indicator; at (clickObjX, clickObjY); any other value: after the last
// drawn character, clickObjX to the right of it and clickObjY above its bottom.
constexpr std::uint8_t kClickObjNone = 0;
constexpr std::uint8_t kClickObjFixed = 1;

// No voice-repeat object or button.
constexpr std::int32_t kNoKoeRepeat = -1;

struct IndicatorState {
  std::atomic<std::uint16_t> clickObjNo{0};
  std::atomic<std::uint8_t> clickObjSeparate{kClickObjNone};
  std::atomic<std::int32_t> clickObjX{0};
  std::atomic<std::int32_t> clickObjY{0};
  std::atomic<std::uint8_t> clickObjShown{0};
  std::atomic<std::int32_t> koeRepeatObjNo{kNoKoeRepeat};
  std::atomic<std::int32_t> koeRepeatButtonNo{kNoKoeRepeat};
  // A voice can be repeated and the button is shown; the button thread tests that button only
  // then.
  std::atomic<std::uint8_t> koeRepeatAvailable{0};
};

}  // namespace ruvo
