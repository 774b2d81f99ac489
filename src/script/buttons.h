// Script buttons: their click, enter and leave scripts run at the start of an instruction.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

struct ScriptVm;

// Mode 0: click, enter and leave scripts; mode 1: click actions only.
void RunButtonScripts(ScriptVm& vm, int mode);


}  // namespace ruvo
