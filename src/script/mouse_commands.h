// Mouse commands and the custom cursor.
#pragma once

namespace ruvo {

struct ScriptVm;

void DeleteCustomCursor(ScriptVm& vm);
// The auto-mode thread has not ended yet.
bool IsAutoModeThreadRunning();

}  // namespace ruvo
