// Not built yet: script buttons and choices that take input as buttons; no button script runs.
#include "script/buttons.h"
#include "script/engine.h"
#include "script/script_vm.h"

namespace ruvo {

void RunButtonScripts(ScriptVm&, int) {}
bool ButtonScriptsMayRun(const ScriptVm&) { return false; }

// No button exists yet: only the counts the input side reads go back.
void ResetButtons(ScriptVm& vm) {
  vm.engine.buttons.buttonChainCount = 0;
  vm.engine.buttons.hoveredButton = -1;
  vm.engine.choices.selActiveCount = 0;
}

}  // namespace ruvo
