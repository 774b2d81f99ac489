// The mask of the sprites the benchmarks draw: opaque in the middle, transparent in the corners and
// a ramp through every value between them over the outer half of the radius, so that about a fifth
// of the pixels is transparent, a fifth opaque and the rest partly covered.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ruvo::bench {

inline std::uint8_t SpriteMask(int x, int y, int w, int h) {
  const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
  const double cover = (1.0 - std::sqrt(dx * dx + dy * dy)) * 2;
  return static_cast<std::uint8_t>(std::lround(std::clamp(cover, 0.0, 1.0) * 255));
}

}  // namespace ruvo::bench
