#include "shell/debug/debug_ini.h"

namespace ruvo {

std::atomic<bool> debugMode{false};
std::atomic<std::uint16_t> debugStartSeen{0};

// In the order of their ini keys: repeat SE, clipboard, text log, all, flags, the real-time all, text
// log and flag windows, text search skip.
std::array<DebugHotKey, 9> debugHotKeys{{
    {1100, 0}, {1101, 0}, {1102, 0}, {1103, 0}, {1104, 0}, {1105, 0}, {1106, 0}, {1107, 0}, {1108, 0},
}};

// Debug mode stays off until the debug tools are built.
void ReadDebugIni(const platform::Path&, const std::vector<std::string>&) {}

}  // namespace ruvo
