/*
 * Points the engine's two hooks into the shell at members of this object.
 */
#include "shell/runtime.h"

namespace ruvo {

Runtime::Runtime(ClockSource& clockSource) : Engine(clockSource) {
  windowRequests = &requests;
  menuSettings = &menuSettingsHost;
}

}  // namespace ruvo
