// The debug windows, dumps and clipboard copies that the system menu and the debug hot keys reach.
#pragma once

namespace ruvo {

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
inline void CopyMessageToClipboard() {}

}  // namespace ruvo
