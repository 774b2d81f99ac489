// Resource archives: u32 index size L, L / 268 entries (name char[260], offset from the start of
// the data area u32, size u32), then the data area.
#pragma once

#include <string>
#include <vector>

#include "common/tool_run.h"

namespace ruvo::tools {

struct ArchiveMember {
  std::string name;  // bare file name in the game code page, compared byte for byte by the runtime
  Bytes data;
};

// Throws ToolError for an empty, too long or repeated name.
Bytes EncodeArchive(const std::vector<ArchiveMember>& members);

}  // namespace ruvo::tools
