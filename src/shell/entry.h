// The entry function: single-instance checks, configuration, save folder, pending save deletions,
// the DirectX setting, the main window, the worker threads and the message loop.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/window.h"

namespace ruvo {

// Plays the game in `folder` until its window is destroyed; `args` are the program's arguments
// after the game folder. Returns the exit code (0 also when start-up ends early).
int RunEntryFunction(platform::WindowSystem& window, const platform::Path& folder,
                     const std::vector<std::string>& args);

}  // namespace ruvo
