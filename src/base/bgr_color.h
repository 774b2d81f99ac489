// A colour as the files store it: bytes blue, green, red.
#pragma once

#include <cstdint>

namespace ruvo {

struct BgrColor {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  bool operator==(const BgrColor&) const = default;
};

}  // namespace ruvo
