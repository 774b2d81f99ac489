// Picture files: "RUVOCG00" (run-length coded 24-bit pixels and optional 8-bit mask) and "RUVOCG01"
// (a PNG picture and an optional PNG mask picture, stored upside down, their heads scrambled).
#pragma once

#include <cstdint>
#include <span>

#include "common/png_io.h"
#include "common/tool_run.h"

namespace ruvo::tools {

// Row stride of a 24-bit picture: the row rounded up to a multiple of 4 bytes.
constexpr std::uint32_t PixelRowStride(std::uint32_t width) { return 3 * width + width % 4; }

// `mask`: one value a pixel in the picture's order (top-down), or empty for a picture without mask.
// Throws ToolError (naming `where`) when the picture is too large for the format.
Bytes EncodeCg00(const RgbPicture& picture, std::span<const std::uint8_t> mask,
                 std::string_view where);
Bytes EncodeCg01(const RgbPicture& picture, std::span<const std::uint8_t> mask,
                 std::string_view where);

enum class CgFormat { Cg00, Cg01 };

// A picture file from a PNG. The mask comes from `maskPng` (a grey PNG of the same size) when it is
// given, else from the PNG's transparency when some pixel is not opaque; otherwise the picture has
// no mask.
Bytes EncodeCgFromPng(const platform::Path& png, const platform::Path& maskPng, CgFormat format);

}  // namespace ruvo::tools
