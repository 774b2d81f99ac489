// Script buttons: their click, enter and leave scripts run at the start of an instruction, and the
// button stack that lets a menu over a menu keep the buttons beneath it.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

struct ScriptVm;

// Mode 0 (the first process of a pass): click, enter and leave scripts; mode 1: click actions
// only. With inputLock held.
void RunButtonScripts(ScriptVm& vm, int mode);

// The leave script of the button the interpreter last acted on is started, as when the pointer
// leaves it; with inputLock held.
void LeaveHoveredButton(ScriptVm& vm);

}  // namespace ruvo
