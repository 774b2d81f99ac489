// The entry function: the life of the process once the window system exists (start-up, the message
// loop, shutdown). main() builds the window system and hands it over here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/window.h"

namespace ruvo {

// `gameFolder`: the folder of the game; `arguments`: the command-line arguments after it (such as
// "Debug/125"). Returns the process's exit code.
int RunEntryFunction(platform::WindowSystem& windowSystem, const std::filesystem::path& gameFolder,
                     const std::vector<std::string>& arguments);

}  // namespace ruvo
