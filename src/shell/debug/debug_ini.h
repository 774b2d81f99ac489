// The debug ini of the game folder ("RUVo_Debug\RUVo_Debug.ini"): when its DebugKey matches the
// game's key code it unlocks debug mode, the start Seen, the CSV log, the debug hot keys and the
// name lists of the debug windows.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/window.h"
#include "script/debug/debug_state.h"

namespace ruvo {

struct Runtime;

// The byte-by-byte DebugKey transform (its own inverse): the ini's key, transformed, must equal the
// adjusted key code.
std::string TransformDebugKey(std::string_view key);

// Reads the debug ini of `gameFolder` with the adjusted key code and the cell counts of
// `systemConfig`; `args` are the program's arguments ("Debug/N" starts at Seen N). A malformed
// name-list item is shown in a message box on `window`.
void ReadDebugIni(Runtime& rt, platform::WindowSystem& window,
                  const std::vector<std::string>& args);

// At the window's destruction: closes the CSV log and forgets the settings.
void ReleaseDebugState(Runtime& rt);

}  // namespace ruvo
