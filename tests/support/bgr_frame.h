// A composed-frame buffer for presenter tests: 24-bit blue, green, red rows, bottom row first, each
// row padded to 4 bytes, as the engine composes them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frame_pixels.h"

namespace ruvo::testing {

class BgrFrame {
 public:
  BgrFrame(int width, int height, std::uint32_t rgb = 0)
      : width_(width),
        height_(height),
        stride_((3 * width + 3) / 4 * 4),
        bytes_(static_cast<std::size_t>(stride_) * height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set(x, y, rgb);
  }
  // y from the top; rgb as 0x00RRGGBB.
  void Set(int x, int y, std::uint32_t rgb) {
    std::uint8_t* p = bytes_.data() + static_cast<std::size_t>(stride_) * (height_ - 1 - y) + 3 * x;
    p[0] = rgb & 0xFF;
    p[1] = rgb >> 8 & 0xFF;
    p[2] = rgb >> 16 & 0xFF;
  }
  // The top row and a negative stride, as bottom-up frames are handed to the presenters.
  platform::FrameView View() const {
    return {bytes_.data() + static_cast<std::size_t>(stride_) * (height_ - 1), width_, height_,
            -stride_};
  }

 private:
  int width_;
  int height_;
  int stride_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace ruvo::testing
