// The entry function: single-instance checks, configuration, save folder, pending save deletions,
// the DirectX setting, the main window, the worker threads and the message loop.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/window.h"

namespace ruvo {

// The base of every game path, and the resolved save folder.
extern platform::Path gameFolder;
extern platform::Path saveFolderPath;
// Owner of the message boxes and target of the workers' requests; set while the window system runs.
extern platform::WindowSystem* mainWindow;

// Plays the game in `folder` until its window is destroyed; `args` are the program's arguments
// after the game folder. Returns the exit code (0 also when start-up ends early).
int RunEntryFunction(platform::WindowSystem& window, const platform::Path& folder,
                     const std::vector<std::string>& args);

}  // namespace ruvo
