// The debug information and watch windows.
#pragma once

#include <cstdint>

namespace ruvo {

// When the watch window is open: tells it the running process and Seen, then waits while the step
// pause is set.
void NotifyWatchWindow(std::uint16_t process, std::uint16_t seenNo);
// Copies the message report of the last script error to the clipboard.
void CopyMessageReportToClipboard();

}  // namespace ruvo
