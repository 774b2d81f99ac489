// Script buttons: their click, enter and leave scripts run at the start of an instruction.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

struct ScriptVm;

// Mode 0: click, enter and leave scripts; mode 1: click actions only.
void RunButtonScripts(ScriptVm& vm, int mode);
// Whether RunButtonScripts may have anything to do: buttons are set or a hover is changing. While
// it holds, the interpreter takes the input lock every pass and the scheduler does not sleep past
// the next millisecond (the button thread does not wake it).
bool ButtonScriptsMayRun(const ScriptVm& vm);
// The reset's: no button is active or in a chain and no choice takes input as buttons; every
// button's state is 0 and the button stack is freed.
void ResetButtons(ScriptVm& vm);

}  // namespace ruvo
