// Not built yet: choices; none is ever shown, so none is highlighted.
#include "script/choices.h"

namespace ruvo {

void HideShownChoices(ScriptVm&) {}

}  // namespace ruvo
