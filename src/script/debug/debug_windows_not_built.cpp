// Not built yet: the debug information and watch windows.
#include "script/debug/debug_windows.h"

namespace ruvo {

void NotifyWatchWindow(std::uint16_t, std::uint16_t) {}
void RefreshDebugInfoWindows() {}

}  // namespace ruvo
