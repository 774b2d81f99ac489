// The debug information and watch windows, the dumps and clipboard copies that the system menu and
// the debug hot keys reach.
#pragma once

#include <cstdint>

namespace ruvo {

// When the watch window is open: tells it the running process and Seen, then waits while the step
// pause is set.
void NotifyWatchWindow(std::uint16_t process, std::uint16_t seenNo);
// Puts the current texts into the open text-log, system-information and flag-information windows.
void RefreshDebugInfoWindows();

// On the user-interface thread, in debug mode.
inline void RepeatPlayedSounds() {}
inline void CopyTextLogEntryToClipboard() {}
inline void DumpTextLog() {}
inline void DumpSystemInfo() {}
inline void DumpFlags() {}
inline void OpenSystemInfoWindow() {}
inline void OpenTextLogWindow() {}
inline void OpenFlagWindow() {}
inline void OpenSkipSearchWindow() {}
// The four information windows back to their default size and place.
inline void ResetDebugWindowPlaces() {}
inline void OpenWatchWindow() {}

}  // namespace ruvo
