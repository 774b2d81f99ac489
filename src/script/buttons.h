// Script buttons: their click, enter and leave scripts run at the start of an instruction, and the
// button stack that lets a menu over a menu keep the buttons beneath it.
#pragma once

#include <atomic>
#include <cstdint>

#include "script/button_state.h"

namespace ruvo {

struct Engine;
struct ScriptVm;

// Mode 0 (the first process of a pass): click, enter and leave scripts; mode 1: click actions
// only. With inputLock held. Returns how many enter or leave scripts could not start (their
// button names no sub-process); the caller reports them once it has left inputLock, so that the
// change it made under the lock stays whole and the input side is not held up behind the box.
[[nodiscard]] int RunButtonScripts(ScriptVm& vm, int mode);

// The leave script of the button the interpreter last acted on is started, as when the pointer
// leaves it; with inputLock held. Returns the failures as RunButtonScripts does.
[[nodiscard]] int LeaveHoveredButton(ScriptVm& vm);

// Reports each hover script that could not start; without inputLock.
void ReportHoverScriptFailures(ScriptVm& vm, int failures);

// Whether RunButtonScripts may have anything to do: the hover changed, or, while buttons are set, a
// click waits or what the button thread tests changed since its last test. While it holds, the
// interpreter takes the input lock every pass and the scheduler does not sleep past the next
// millisecond. The button thread wakes the script when it changes the hover, and the input thread
// wakes the button thread when the pointer or the keys change what it tests.
bool ButtonScriptsMayRun(const ScriptVm& vm);

// The live set's block as the button stack and the local save keep it, and its return.
ButtonStateBlock LiveBlock(const Engine& engine);
void RestoreLiveBlock(Engine& engine, const ButtonStateBlock& block);

// The reset's, with inputLock then drawLock held: no button is active or in a chain and no choice
// takes input as buttons; every button's state is 0 and the button stack is freed. Nothing is
// hovered, so that no leave script runs for a button that is gone.
void ResetButtons(ScriptVm& vm);

}  // namespace ruvo
