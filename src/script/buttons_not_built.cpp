// Not built yet: script buttons and choices that take input as buttons; no button script runs.
#include "script/buttons.h"

namespace ruvo {

void RunButtonScripts(ScriptVm&, int) {}
bool ButtonScriptsMayRun(const ScriptVm&) { return false; }

}  // namespace ruvo
