// Not built yet: the backlog ring; nothing is recorded.
#include "script/backlog.h"

namespace ruvo {

void InitBacklog(ScriptVm&) {}

}  // namespace ruvo
