// Row kernels of the 1:1 blends: `count` pixels of `src` blended over `dst` as BlendPixel does.
// The vector forms run where the processor has AVX2; the scalar forms are the reference.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/blend.h"

namespace ruvo {

// One weight 1..255 for every pixel.
void BlendRowConstant(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, int weight,
                      BlendTally& tally);
// Per-pixel weights: weights[i] * scale >> 8 with scale 1..255, or weights[i] itself for scale 256.
// A weight of 0 leaves the pixel alone.
void BlendRowWeighted(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* weights,
                      std::size_t count, int scale, BlendTally& tally);

// The least and the largest of `count` (1 or more) mask values.
struct MaskRange {
  std::uint8_t least, most;
};
MaskRange RangeOfMask(const std::uint8_t* mask, std::size_t count);

namespace scalar {
void BlendRowConstant(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, int weight,
                      BlendTally& tally);
void BlendRowWeighted(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* weights,
                      std::size_t count, int scale, BlendTally& tally);
MaskRange RangeOfMask(const std::uint8_t* mask, std::size_t count);
}  // namespace scalar

}  // namespace ruvo
