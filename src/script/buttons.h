// Script buttons: their click, enter and leave scripts run at the start of an instruction.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

struct ScriptVm;

// Mode 0: click, enter and leave scripts; mode 1: click actions only.
void RunButtonScripts(ScriptVm& vm, int mode);
// The reset's: no button is active or in a chain and no choice takes input as buttons; every
// button's state is 0 and the button stack is freed.
void ResetButtons(ScriptVm& vm);

}  // namespace ruvo
