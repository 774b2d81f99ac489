// Choices.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

// The choice highlighted by the keyboard.
extern std::atomic<std::uint8_t> choiceKeyHighlight;

constexpr std::uint16_t kOpcodeSel = 0x0E02;

}  // namespace ruvo
