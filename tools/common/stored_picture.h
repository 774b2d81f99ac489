// What the stored picture and mask formats share: sides the runtime accepts and rows kept bottom-up
// (the tools read pictures top-down).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/tool_run.h"
#include "graphics/cg_header.h"

namespace ruvo::tools {

inline void CheckStoredPictureSize(std::uint32_t width, std::uint32_t height,
                                   std::string_view where) {
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    throw ToolError(std::string(where) + ": a picture must be 1 to " +
                    std::to_string(kMaxPictureSide) + " pixels wide and high");
  }
}

// The rows of `rows` (top-down, `rowBytes` each, no padding) in bottom-up order.
inline std::vector<std::uint8_t> BottomUpRows(std::span<const std::uint8_t> rows,
                                              std::size_t rowBytes) {
  std::vector<std::uint8_t> out;
  out.reserve(rows.size());
  for (std::size_t end = rows.size(); end >= rowBytes && rowBytes > 0; end -= rowBytes) {
    const auto row = rows.subspan(end - rowBytes, rowBytes);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace ruvo::tools
