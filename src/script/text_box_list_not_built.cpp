// Not built yet: the text-entry boxes and the font dialog; no slot is ever made.
#include "script/text_box_list.h"

namespace ruvo {

void CreateTextBoxSlots(TextBoxList&, std::uint32_t) {}

}  // namespace ruvo
