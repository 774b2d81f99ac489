#include "shell/debug/debug_ini.h"

namespace ruvo {

std::atomic<bool> debugMode{false};
std::atomic<std::uint16_t> debugStartSeen{0};

// Debug mode stays off until the debug tools are built.
void ReadDebugIni(const platform::Path&, const std::vector<std::string>&) {}

}  // namespace ruvo
