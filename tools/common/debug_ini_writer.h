// A debug ini for a game: section "Debug" opens with the DebugKey that unlocks the game's
// `system.dat` (its key code adjusted and transformed as the runtime expects), followed by the
// settings given. Texts arrive as UTF-8 and are written in the game code page.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/tool_run.h"

namespace ruvo::tools {

struct DebugIniEntry {
  std::string section;
  std::string key;
  std::string value;
};

// The DebugKey value that unlocks the game whose `system.dat` holds these bytes.
std::string DebugKeyFor(std::span<const std::uint8_t> systemDat);

// The ini text: "[Debug]" with DebugKey first, then the entries grouped by section in the order the
// sections first appear. An entry replaces an earlier one of the same section and key (DebugKey
// included). Throws ToolError for names and values an ini line cannot carry.
std::string BuildDebugIni(std::span<const std::uint8_t> systemDat,
                          const std::vector<DebugIniEntry>& entries);

}  // namespace ruvo::tools
