// Choices.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

struct ScriptVm;

// The choice highlighted by the keyboard.
extern std::atomic<std::uint8_t> choiceKeyHighlight;

// When choices are shown: hides every object of them before the next instruction and forgets them.
void HideShownChoices(ScriptVm& vm);

constexpr std::uint16_t kOpcodeSel = 0x0E02;

}  // namespace ruvo
