// The custom mouse cursor the script chose, as the mouse commands and a loaded save set it.
#pragma once

#include <string_view>

namespace ruvo {

struct ScriptVm;

// The cursor file `name` in the game folder becomes the pointer's shape over the window; an empty
// name (or a file that cannot be read) gives the system's arrow. The previous custom cursor goes.
void SetCustomCursor(ScriptVm& vm, std::string_view name);
// A custom cursor goes back to the system's arrow.
void DeleteCustomCursor(ScriptVm& vm);

}  // namespace ruvo
