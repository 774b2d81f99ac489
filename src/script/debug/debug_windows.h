// The script thread's side of the debug windows: it alone reads the variables, so it builds the
// texts the open windows show, writes the dumps asked for, stores the values typed into the watch
// window and pauses in step mode (DebugTools, script/debug/debug_tools.h, carries them over).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ruvo {

struct Engine;
struct ScriptVm;

// Between two instructions, while the watch window is open: stores the typed values, reads every
// watched cell and marks the changed lines; in step mode a change pauses the script here until
// the step button (or the end of step mode, the window's close or shutdown) lets it go on.
void ServeWatchWindow(ScriptVm& vm, std::uint16_t process, std::uint16_t seenNo);
// Builds the texts of the open information windows and writes the dumps asked for.
void RefreshDebugInfoWindows(ScriptVm& vm);

std::string BuildSystemInfoText(ScriptVm& vm);
std::string BuildFlagInfoText(ScriptVm& vm);
// The system-information dump: the text-log part as of the last click wait, then the system
// information as it is now.
std::string BuildSystemInfoDump(ScriptVm& vm);

// A message text was shown in process 0: a new page starts a text-log entry, a continued page
// adds a line to it. `pageAccum` is the page so far; while skipping with the skip-search window
// open, finding its text in it stops the skip (returns true).
bool NoteShownText(ScriptVm& vm, bool newPage, std::string_view text, std::string_view pageAccum);

}  // namespace ruvo
