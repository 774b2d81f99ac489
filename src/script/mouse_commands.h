// Mouse commands and the custom cursor.
#pragma once

namespace ruvo {

struct ScriptVm;

void DeleteCustomCursor(ScriptVm& vm);

}  // namespace ruvo
