// The debug block of the system menu on the user-interface thread: the watch window, the three
// information windows and the skip-search window as tool windows over the picture, the dumps, the
// copy of the text-log entry and the sound-effect repeat. What the windows show comes from the
// script thread through DebugTools (script/debug/debug_tools.h); nothing here reads a variable.
#pragma once

#include "platform/window.h"
#include "script/debug/debug_tools.h"

namespace ruvo {

struct Runtime;

// Opens the window (or brings it forward when it is open).
void OpenDebugPanel(Runtime& rt, platform::WindowSystem& window, DebugPanel panel);
// Asks the script thread for a dump; the keys and the mouse button are let go.
void RequestDebugDump(Runtime& rt, DebugDump dump);
void CopyTextLogEntryToClipboard(Runtime& rt, platform::WindowSystem& window);
void RepeatPlayedSounds(Runtime& rt, platform::WindowSystem& window);

// What the window shows now, and what the user did in it.
platform::ToolWindowContent DebugPanelContent(Runtime& rt, DebugPanel panel);
void ActOnDebugPanel(Runtime& rt, platform::WindowSystem& window, DebugPanel panel,
                     const platform::ToolWindowAction& action);
// The watch window's value dialog (for the item `watchEditItem`).
platform::ToolWindowContent WatchValueContent(Runtime& rt);
void ActOnWatchValue(Runtime& rt, platform::WindowSystem& window,
                     const platform::ToolWindowAction& action);

}  // namespace ruvo
