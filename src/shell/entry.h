// The entry function: single-instance checks, configuration, save folder, pending save deletions,
// the DirectX setting, the main window, the worker threads and the message loop.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/window.h"

namespace ruvo {

// The exit code of a start that failed: no game in the folder, or no window for it.
constexpr int kStartFailedExitCode = 1;

// Plays the game in `folder` until its window is destroyed; `args` are the program's arguments
// after the game folder. Returns the exit code: 0 also when start-up ends early on purpose (the
// game runs already, the player declined), kStartFailedExitCode when the folder holds no game
// that can be read (said in a line on standard error as well as in the message box) or the
// window cannot be made.
int RunEntryFunction(platform::WindowSystem& window, const platform::Path& folder,
                     const std::vector<std::string>& args);

}  // namespace ruvo
