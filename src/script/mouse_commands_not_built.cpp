// Not built yet: the mouse commands, the custom cursor and the auto-mode thread.
#include "script/mouse_commands.h"

namespace ruvo {

void DeleteCustomCursor(ScriptVm&) {}
bool IsAutoModeThreadRunning() { return false; }

}  // namespace ruvo
