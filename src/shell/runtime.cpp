#include "shell/runtime.h"

namespace ruvo {

Runtime::Runtime(ClockSource& clockSource) : Engine(clockSource) { windowRequests = &requests; }

}  // namespace ruvo
