// Not built yet: choices; none is ever shown, so none is highlighted.
#include "script/choices.h"

namespace ruvo {

std::atomic<std::uint8_t> choiceKeyHighlight{0};

void HideShownChoices(ScriptVm&) {}

}  // namespace ruvo
