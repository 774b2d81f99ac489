// Areas of a captured frame and what the integration tests count in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "support/png_read.h"

namespace ruvo::testing {

// Pixels left..right-1, top..bottom-1.
struct FrameArea {
  int left, top, right, bottom;
};

// The pixels of the area whose colour (0xRRGGBB) passes the test.
template <typename Test>
int PixelsWhere(const PngPixels& frame, const FrameArea& area, Test test) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x)
      count += test(frame.rgb.at(static_cast<std::size_t>(y * frame.width + x))) ? 1 : 0;
  }
  return count;
}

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

// Within 24 in each of the three channels.
inline bool NearColour(std::uint32_t a, std::uint32_t b) {
  for (const int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        24)
      return false;
  }
  return true;
}

// The sample game's click-wait indicator blinks in this one colour while a page waits
// (samples/demo/draw_pictures.sh).
constexpr std::uint32_t kDemoIndicatorColour = 0xFFD966;

// PixelsDiffering for the sample game's pages: the pixels of the blinking indicator are left out.
inline int PagePixelsDiffering(const PngPixels& a, const PngPixels& b, const FrameArea& area) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const auto i = static_cast<std::size_t>(y * a.width + x);
      count += a.rgb.at(i) != b.rgb.at(i) && !NearColour(a.rgb.at(i), kDemoIndicatorColour) &&
               !NearColour(b.rgb.at(i), kDemoIndicatorColour);
    }
  }
  return count;
}

}  // namespace ruvo::testing
