// Areas of a captured frame and what the integration tests count in them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/png_read.h"

namespace ruvo::testing {

// Pixels left..right-1, top..bottom-1.
struct FrameArea {
  int left, top, right, bottom;
};

inline int PixelsDiffering(const PngPixels& a, const PngPixels& b, const FrameArea& area) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const auto i = static_cast<std::size_t>(y * a.width + x);
      count += a.rgb.at(i) != b.rgb.at(i);
    }
  }
  return count;
}

}  // namespace ruvo::testing
