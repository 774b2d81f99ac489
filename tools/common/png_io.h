// PNG pictures for the authoring tools, through libpng.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/tool_run.h"

namespace ruvo::tools {

// Rows top-down, no padding.
struct RgbPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel: red, green, blue
  // 1 byte a pixel, when some pixel of the file is not fully opaque.
  std::optional<std::vector<std::uint8_t>> alpha;
};

struct GreyPlane {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> values;  // 1 byte a pixel
};

// Reads the picture as the runtime does (16-bit channels cut to 8 bits, gamma ignored); sides over
// the runtime's limit are refused.
RgbPicture ReadPng(const platform::Path& path);
// A picture whose every pixel is grey (red = green = blue); its alpha is ignored.
GreyPlane ReadGreyPng(const platform::Path& path);

// An 8-bit RGB PNG of `rgb` (top-down rows of 3 * width bytes). With `upsideDown` the file's top
// row is the picture's bottom row.
Bytes EncodePng(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgb,
                bool upsideDown);

}  // namespace ruvo::tools
