// Choices.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

struct ScriptVm;


// When choices are shown: hides every object of them before the next instruction and forgets them.
void HideShownChoices(ScriptVm& vm);

constexpr std::uint16_t kOpcodeSel = 0x0E02;

}  // namespace ruvo
