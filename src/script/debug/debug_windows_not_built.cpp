// Not built yet: the debug information and watch windows and the message-report copy.
#include "script/debug/debug_windows.h"

namespace ruvo {

void NotifyWatchWindow(std::uint16_t, std::uint16_t) {}
void RefreshDebugInfoWindows() {}
void CopyMessageReportToClipboard() {}

}  // namespace ruvo
