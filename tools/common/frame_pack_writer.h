// Frame packs: a 12-byte head (table size, frame count, loop frame), one 12-byte entry a frame
// (offset into the frame data, size, duration in ms), then the frames, each a complete picture
// file.
#pragma once

#include <cstdint>
#include <vector>

#include "common/tool_run.h"

namespace ruvo::tools {

struct PackFrame {
  Bytes file;  // a "RUVOCG00" or "RUVOCG01" picture file
  std::uint32_t durationMs = 0;
};

// Throws ToolError when there are no frames or `loopFrame` is not one of them.
Bytes EncodeFramePack(const std::vector<PackFrame>& frames, std::uint32_t loopFrame);

}  // namespace ruvo::tools
