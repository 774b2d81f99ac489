// The debug ini of the game folder: it unlocks debug mode and its tools.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace ruvo {

// The program-wide debug flag; every debug feature tests it.
extern std::atomic<bool> debugMode;

// A debug hot key: pressed in debug mode, it sends its debug command instead of counting as input.
struct DebugHotKey {
  int command;
  std::atomic<int> key;  // virtual key from the debug ini; 0 none
};
extern std::array<DebugHotKey, 9> debugHotKeys;

// The Seen process 0 starts in: 0 unless the debug ini or the command line sets it.
extern std::atomic<std::uint16_t> debugStartSeen;

// Reads the debug ini of `gameFolder`; `args` are the program's arguments (a start Seen may be
// given).
void ReadDebugIni(const platform::Path& gameFolder, const std::vector<std::string>& args);

}  // namespace ruvo
