// The debug ini of the game folder: it unlocks debug mode and its tools.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/files.h"

namespace ruvo {

// The program-wide debug flag; every debug feature tests it.
extern std::atomic<bool> debugMode;

// Reads the debug ini of `gameFolder`; `args` are the program's arguments (a start Seen may be
// given).
void ReadDebugIni(const platform::Path& gameFolder, const std::vector<std::string>& args);

}  // namespace ruvo
