// Reads a PNG file back as 0x00RRGGBB pixels, top row first (for checking captured frames).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/image_codec.h"

namespace ruvo::testing {

struct PngPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
};

// A picture that cannot be decoded comes back as 0 x 0 with no pixels, so callers should check the
// size before comparing.
inline PngPixels ReadPng(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  const auto image = platform::DecodePng(bytes, 16384);
  if (!image) return {};
  PngPixels out{static_cast<int>(image->width), static_cast<int>(image->height), {}};
  const std::size_t stride = platform::DecodedRowStride(image->width);
  for (std::uint32_t y = 0; y < image->height; ++y) {
    for (std::uint32_t x = 0; x < image->width; ++x) {
      // Rows are stepped by the decoder's stride, while the result is packed: pixel x, y lands at
      // y * width + x.
      const std::uint8_t* p = image->rows.data() + y * stride + 3 * x;
      // The decoded bytes run blue, green, red: 10 20 30 in hex becomes 0x302010.
      out.rgb.push_back(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
    }
  }
  return out;
}

}  // namespace ruvo::testing
