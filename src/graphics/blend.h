// Blending one pixel towards a colour with a weight, and the status a blit reports.
#pragma once

#include <cstdint>

namespace ruvo {

namespace blit_status {
inline constexpr std::uint8_t kNothingDrawn = 0;  // every weight was 0
inline constexpr std::uint8_t kReplaced = 1;      // every pixel drawn was replaced or already equal
inline constexpr std::uint8_t kBlended = 2;       // some pixels were blended partly
inline constexpr std::uint8_t kEmptyArea = 3;     // nothing was left after clipping
}  // namespace blit_status

struct BlendTally {
  bool drawn = false;
  bool blended = false;
  std::uint8_t Status() const {
    return blended ? blit_status::kBlended
           : drawn ? blit_status::kReplaced
                   : blit_status::kNothingDrawn;
  }
};

// Blends the destination pixel towards `colour` with weight 1..255: an equal pixel stays (and
// counts as replaced); 255 copies; otherwise each channel d + ((c - d) * w >> 8).
inline void BlendPixel(std::uint8_t* d, const std::uint8_t* colour, int weight, BlendTally& tally) {
  tally.drawn = true;
  if (d[0] == colour[0] && d[1] == colour[1] && d[2] == colour[2]) return;
  if (weight >= 255) {
    d[0] = colour[0], d[1] = colour[1], d[2] = colour[2];
    return;
  }
  tally.blended = true;
  for (int c = 0; c < 3; ++c)
    d[c] = static_cast<std::uint8_t>(d[c] + (((colour[c] - d[c]) * weight) >> 8));
}

}  // namespace ruvo
