// Not built yet: script buttons and choices that take input as buttons; no button script runs.
#include "script/buttons.h"

namespace ruvo {

std::atomic<std::int32_t> selActiveCount{0};

void RunButtonScripts(ScriptVm&, int) {}

}  // namespace ruvo
