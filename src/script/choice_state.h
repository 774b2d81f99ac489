// The choices on screen, as the input side and the buttons see them. Atomic: the interpreter
// writes, the input thread and the button thread read.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

struct ChoiceState {
  std::atomic<std::int32_t> shownChoiceCount{0};
  // Choices that take input as buttons.
  std::atomic<std::int32_t> selActiveCount{0};
  // The choice highlighted by the keyboard.
  std::atomic<std::uint8_t> choiceKeyHighlight{0};
};

}  // namespace ruvo
