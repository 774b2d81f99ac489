// The text-entry boxes that scripts open over the picture.
#pragma once

#include <cstdint>

namespace ruvo {

class TextBoxList {};

// The configured number of text-entry box slots, all closed.
void CreateTextBoxSlots(TextBoxList& list, std::uint32_t count);

}  // namespace ruvo
