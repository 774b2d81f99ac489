// Mask transitions: a 1:1 blit whose weights come from a mask image, the progress and the
// sharpness.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "graphics/blend_rows.h"
#include "graphics/blit.h"
#include "graphics/blit_rows.h"
#include "platform/cpu_features.h"

namespace ruvo {
namespace {

using WeightTable = std::array<std::uint8_t, 256>;

// w = trunc((m + 2 * progress - 255) * k - (255 * k - 255) / 2) with k = sharpness / 10 + 1; 256
// and more replace (255), 0 and less draw nothing.
WeightTable MaskWeights(int sharpness, int progress) {
  // k is the slope of the ramp from 0 to 255. For a sharpness of 0 or more, progress 0 gives a
  // table of zeros and progress 255 a table of 255s, so a transition starts with nothing drawn and
  // ends fully replaced.
  const double k = sharpness / 10.0 + 1;
  WeightTable table{};
  for (int m = 0; m < 256; ++m) {
    // With sharpness 10 and progress 128, k is 2 and w = (m + 1) * 2 - 127.5: m = 63 gives 0.5 and
    // so 0, m = 64 gives 2, m = 190 gives 254 and m = 191 gives 255.
    const double w = (m + 2.0 * progress - 255) * k - (255 * k - 255) / 2;
    // The limits are tested before the cast, since converting a double outside 0..255 to a byte is
    // undefined.
    table[m] = w >= 255 ? 255 : w < 1 ? 0 : static_cast<std::uint8_t>(w);
  }
  return table;
}

// weights[i] = table[weights[i] * own[i] / 256] (own optional).
void LookUpWeightsScalar(std::uint8_t* weights, const std::uint8_t* own, std::size_t count,
                         const WeightTable& table) {
  if (own) {
    // The source's own mask scales the position in the table, not the weight found there: 200 with
    // an own value of 128 reads table[100]. The product shifted down is at most 254, so the index
    // stays in range.
    for (std::size_t i = 0; i < count; ++i) weights[i] = table[(weights[i] * own[i]) >> 8];
  } else {
    for (std::size_t i = 0; i < count; ++i) weights[i] = table[weights[i]];
  }
}

// The same 32 values at a time: each sixteenth of the table is a byte shuffle, kept where the high
// nibble selects it.
__attribute__((target("avx2"))) void LookUpWeightsAvx2(std::uint8_t* weights,
                                                       const std::uint8_t* own, std::size_t count,
                                                       const WeightTable& table) {
  __m256i parts[16];
  for (int t = 0; t < 16; ++t) {
    // Each part is repeated in both halves of the register because the AVX2 byte shuffle looks up
    // only within its own 128-bit half.
    parts[t] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data() + 16 * t)));
  }
  const __m256i zero = _mm256_setzero_si256(), nibble = _mm256_set1_epi8(0x0F);
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
    if (own) {
      const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(own + i));
      // Bytes are widened to 16 bits so that products up to 65025 fit. Unpacking and packing both
      // work by 128-bit halves, so the pack below restores the pixel order, and values up to 254
      // pass it without saturating.
      const __m256i lo = _mm256_srli_epi16(
          _mm256_mullo_epi16(_mm256_unpacklo_epi8(m, zero), _mm256_unpacklo_epi8(o, zero)), 8);
      const __m256i hi = _mm256_srli_epi16(
          _mm256_mullo_epi16(_mm256_unpackhi_epi8(m, zero), _mm256_unpackhi_epi8(o, zero)), 8);
      m = _mm256_packus_epi16(lo, hi);
    }
    const __m256i low = _mm256_and_si256(m, nibble);
    // There is no shift for single bytes; the 16-bit shift drags in bits of the neighbouring byte,
    // which the nibble mask removes.
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(m, 4), nibble);
    __m256i result = zero;
    // The value 0x5A has high nibble 5 and low nibble 10, so only the pass t = 5 keeps its shuffle
    // result, table[90]. Each byte matches exactly one t, which lets the results be joined by OR.
    for (int t = 0; t < 16; ++t) {
      const __m256i chosen = _mm256_cmpeq_epi8(high, _mm256_set1_epi8(static_cast<char>(t)));
      result =
          _mm256_or_si256(result, _mm256_and_si256(chosen, _mm256_shuffle_epi8(parts[t], low)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(weights + i), result);
  }
  // The last 0 to 31 values go through the scalar form, so no load or store runs past the row.
  LookUpWeightsScalar(weights + i, own ? own + i : nullptr, count - i, table);
}

// The weights of one row of the clipped area. Mask image positions are clamped into the mask: the
// row's values are copied (edges repeated), scaled by the source's own mask and looked up.
void RowWeights(const ImageSurface& src, const DirectArea& area, int row,
                const MaskTransition& transition, const WeightTable& table,
                std::vector<std::uint8_t>& maskScratch, std::uint8_t* weights) {
  const auto count = static_cast<std::int64_t>(area.width);
  const int srcY = area.srcY + row;
  const MaskImage* mask = transition.mask;
  const int maskWidth = mask ? MaskImageWidth(*mask) : 0;
  const int maskHeight = mask ? MaskImageHeight(*mask) : 0;
  if (mask && IsLoaded(*mask) && maskWidth > 0 && maskHeight > 0) {
    // The difference is taken in 64 bits, where it cannot overflow, and clamped before it is
    // narrowed to a row number.
    const std::int64_t maskY = std::int64_t{srcY} + 1 - transition.maskY;
    const std::uint8_t* values = GetMaskImageAddress(
        *mask, 0, static_cast<int>(std::clamp<std::int64_t>(maskY, 0, maskHeight - 1)));
    const std::int64_t firstX = std::int64_t{area.srcX} - transition.maskX;
    // Pixels before `left` repeat the first mask value and those from `right` on the last. With
    // count 10, a mask 6 wide and firstX = -2, left is 2 and right is 8: two repeated, six copied,
    // two repeated.
    const std::int64_t left = std::clamp<std::int64_t>(-firstX, 0, count);
    const std::int64_t right = std::clamp<std::int64_t>(maskWidth - firstX, left, count);
    std::memset(weights, values[0], static_cast<std::size_t>(left));
    // When the row lies wholly beside the mask, values + firstX + left may point outside the mask
    // row, so it is not even formed.
    if (right > left)
      std::memcpy(weights + left, values + firstX + left, static_cast<std::size_t>(right - left));
    std::memset(weights + right, values[maskWidth - 1], static_cast<std::size_t>(count - right));
  } else {
    // Without a usable mask image each pixel starts from 255; if the source has no mask of its own
    // either, the row fades evenly with table[255].
    std::memset(weights, 255, static_cast<std::size_t>(count));
  }
  const std::uint8_t* own =
      SourceMaskValues(src, area.srcX, srcY, static_cast<std::size_t>(count), maskScratch);
  if (platform::HasAvx2()) {
    LookUpWeightsAvx2(weights, own, static_cast<std::size_t>(count), table);
  } else {
    LookUpWeightsScalar(weights, own, static_cast<std::size_t>(count), table);
  }
}

// The tone filters of partly blended pixels, one for each distance s = min(w, 255 - w), made when
// first needed.
class ScaledToneFilters {
 public:
  // The distance s runs from 0 to 127 (weights 127 and 128 both give 127), hence 128 slots.
  explicit ScaledToneFilters(const Tone& tone) : tone_(tone), filters_(128) {}
  const ToneFilter& ForWeight(int weight) {
    // Weights 100 and 155 share slot 100. The filter is built from whichever comes first, so this
    // relies on ScaleToneForMaskWeight giving the same tone for w and 255 - w.
    const int s = std::min(weight, 255 - weight);
    if (!filters_[s])
      filters_[s] = std::make_unique<ToneFilter>(ScaleToneForMaskWeight(tone_, weight),
                                                 platform::VectorIsa::Scalar);
    return *filters_[s];
  }

 private:
  Tone tone_;
  std::vector<std::unique_ptr<ToneFilter>> filters_;
};

bool BlendMask(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
               const MaskTransition& transition, const Tone& tone, ToneStage stage,
               const BlitReport& report) {
  if (!IsLoaded(dst) || !IsLoaded(src)) return false;
  const auto area = ClipDirect(dst, x, y, src, srcRect, src.header->originX, src.header->originY);
  if (!area) {
    ReportEmpty(report);
    return true;
  }
  // The table depends only on sharpness and progress, so one serves every row.
  const WeightTable table = MaskWeights(transition.sharpness, transition.progress);
  const bool toned = !IsNeutralTone(tone);
  ScaledToneFilters filters(tone);
  std::vector<std::uint8_t> weights(static_cast<std::size_t>(area->width));
  std::vector<std::uint8_t> maskScratch;
  BlendTally tally;
  for (int row = area->height - 1; row >= 0; --row) {
    RowWeights(src, *area, row, transition, table, maskScratch, weights.data());
    const std::uint8_t* colour = PixelRow(src, area->srcY + row) + 3 * area->srcX;
    std::uint8_t* out = PixelRow(dst, area->dstY + row) + 3 * area->dstX;
    if (!toned) {
      // Scale 256 makes the kernel take the looked-up weights unchanged.
      BlendRowWeighted(out, colour, weights.data(), weights.size(), 256, tally);
      continue;
    }
    // Toned rows go pixel by pixel because neighbours with different weights may need different
    // filters. Weights 0 and 255 never reach a filter.
    for (std::size_t i = 0; i < weights.size(); ++i) {
      const int w = weights[i];
      if (w == 0) continue;
      std::uint8_t* d = out + 3 * i;
      const std::uint8_t* s = colour + 3 * i;
      if (w == 255) {
        BlendPixel(d, s, w, tally);
      } else if (stage == ToneStage::Source) {
        // Apply works in place, so the tone goes onto a copy and the source surface keeps its
        // colours.
        std::uint8_t c[3] = {s[0], s[1], s[2]};
        filters.ForWeight(w).Apply(c);
        BlendPixel(d, c, w, tally);
      } else {
        // The blend comes first: at this stage the tone must act on the mixed colour already in
        // the destination.
        BlendPixel(d, s, w, tally);
        filters.ForWeight(w).Apply(d);
      }
    }
  }
  Report(report, Covered(*area), tally.Status());
  return true;
}

}  // namespace

bool BlitMask(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
              const MaskTransition& transition, BlitReport report) {
  return BlendMask(dst, x, y, src, srcRect, transition, Tone{}, ToneStage::Source, report);
}

bool BlitMaskTone(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
                  const MaskTransition& transition, const Tone& tone, ToneStage stage,
                  BlitReport report) {
  // Tone and stage matter only for weights 1 to 254, so at progress 0 or 255, with sharpness 0 or
  // more, the result is that of BlitMask.
  return BlendMask(dst, x, y, src, srcRect, transition, tone, stage, report);
}

}  // namespace ruvo
