#include "graphics/blend_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/cpu_features.h"

namespace ruvo {

namespace scalar {

void BlendRowConstant(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, int weight,
                      BlendTally& tally) {
  for (std::size_t i = 0; i < count; ++i) BlendPixel(dst + 3 * i, src + 3 * i, weight, tally);
}

void BlendRowWeighted(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* weights,
                      std::size_t count, int scale, BlendTally& tally) {
  for (std::size_t i = 0; i < count; ++i) {
    const int weight = scale == 256 ? weights[i] : (weights[i] * scale) >> 8;
    if (weight != 0) BlendPixel(dst + 3 * i, src + 3 * i, weight, tally);
  }
}

MaskRange RangeOfMask(const std::uint8_t* mask, std::size_t count) {
  const auto [least, most] = std::minmax_element(mask, mask + count);
  return {*least, *most};
}

}  // namespace scalar

namespace {

__attribute__((target("avx2"))) MaskRange RangeOfMaskAvx2(const std::uint8_t* mask,
                                                          std::size_t count) {
  __m256i least = _mm256_set1_epi8(static_cast<char>(0xFF)), most = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
    least = _mm256_min_epu8(least, m), most = _mm256_max_epu8(most, m);
  }
  __m128i l = _mm_min_epu8(_mm256_castsi256_si128(least), _mm256_extracti128_si256(least, 1));
  __m128i h = _mm_max_epu8(_mm256_castsi256_si128(most), _mm256_extracti128_si256(most, 1));
  l = _mm_min_epu8(l, _mm_srli_si128(l, 8)), h = _mm_max_epu8(h, _mm_srli_si128(h, 8));
  l = _mm_min_epu8(l, _mm_srli_si128(l, 4)), h = _mm_max_epu8(h, _mm_srli_si128(h, 4));
  l = _mm_min_epu8(l, _mm_srli_si128(l, 2)), h = _mm_max_epu8(h, _mm_srli_si128(h, 2));
  l = _mm_min_epu8(l, _mm_srli_si128(l, 1)), h = _mm_max_epu8(h, _mm_srli_si128(h, 1));
  MaskRange range{static_cast<std::uint8_t>(_mm_cvtsi128_si32(l)),
                  static_cast<std::uint8_t>(_mm_cvtsi128_si32(h))};
  for (; i < count; ++i) {
    range.least = std::min(range.least, mask[i]), range.most = std::max(range.most, mask[i]);
  }
  return range;
}

// Byte lanes are independent: out = (d * 256 + (s - d) * W) >> 8, which is d + ((s - d) * W >> 8),
// and that is the high half of ((s - d) << 7) * 2W, which stays inside 16 bits. `w2` holds 2W;
// W = 256 copies s, which is what a weight of 255 does. A high-half multiply, not a low one: it
// runs on more execution units.
__attribute__((target("avx2"))) inline __m256i BlendLanes16(__m256i d, __m256i s, __m256i w2) {
  return _mm256_add_epi16(d, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(s, d), 7), w2));
}

// 32 bytes at once; unpacking and packing within each 128-bit lane keeps the byte order.
__attribute__((target("avx2"))) inline __m256i BlendBytes32(__m256i d, __m256i s, __m256i w2Lo,
                                                            __m256i w2Hi) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo =
      BlendLanes16(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero), w2Lo);
  const __m256i hi =
      BlendLanes16(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero), w2Hi);
  return _mm256_packus_epi16(lo, hi);
}

// Whether a partly blended pixel has been seen is only looked for until it is found.
__attribute__((target("avx2"))) void BlendRowConstantAvx2(std::uint8_t* dst,
                                                          const std::uint8_t* src,
                                                          std::size_t count, int weight,
                                                          BlendTally& tally) {
  const std::size_t bytes = 3 * count;
  const __m256i w2 = _mm256_set1_epi16(static_cast<short>(2 * weight));
  bool blended = tally.blended;
  std::size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (!blended) {
      const __m256i differ = _mm256_xor_si256(d, s);
      blended = !_mm256_testz_si256(differ, differ);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), BlendBytes32(d, s, w2, w2));
  }
  // The bytes of a pixel blend alike, so the tail can go byte by byte.
  for (; i < bytes; ++i) {
    blended |= dst[i] != src[i];
    dst[i] = static_cast<std::uint8_t>(dst[i] + (((src[i] - dst[i]) * weight) >> 8));
  }
  tally.drawn |= count > 0;
  tally.blended = blended;
}

__attribute__((target("avx2"))) void BlendRowWeightedAvx2(std::uint8_t* dst,
                                                          const std::uint8_t* src,
                                                          const std::uint8_t* weights,
                                                          std::size_t count, int scale,
                                                          BlendTally& tally) {
  // Spreading the weights of pixels 0..15 over their 48 bytes takes three shuffles of 16 bytes;
  // a 256-bit step covers 32 pixels, each lane taking its pixels' weights.
  const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i spread2 =
      _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  const __m256i spread[3] = {_mm256_set_m128i(spread1, spread0), _mm256_set_m128i(spread0, spread2),
                             _mm256_set_m128i(spread2, spread1)};
  const __m256i zero = _mm256_setzero_si256();
  // The same straight onto the 16-bit lanes that unpacking the low and the high bytes makes: an
  // index with its top bit set shuffles in a zero.
  const __m256i none = _mm256_set1_epi8(static_cast<char>(0x80));
  __m256i spreadLo[3], spreadHi[3];
  for (int k = 0; k < 3; ++k) {
    spreadLo[k] = _mm256_unpacklo_epi8(spread[k], none);
    spreadHi[k] = _mm256_unpackhi_epi8(spread[k], none);
  }
  const __m256i scale16 = _mm256_set1_epi16(static_cast<short>(scale));
  const __m256i full = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i full16 = _mm256_set1_epi16(255);
  // Only weights given as they are (scale 256) can be 255, which must copy.
  const bool mayReplace = scale == 256;
  __m256i drawn = zero;
  bool blended = tally.blended;
  std::size_t p = 0;
  for (; p + 32 <= count; p += 32) {
    __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + p));
    if (!mayReplace) {
      // m * scale >> 8 is the high half of (m << 8) * scale.
      m = _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, m), scale16),
                              _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, m), scale16));
    }
    if (_mm256_testz_si256(m, m)) continue;  // nothing to draw in these 32 pixels
    drawn = _mm256_or_si256(drawn, m);
    const __m128i a = _mm256_castsi256_si128(m), b = _mm256_extracti128_si256(m, 1);
    const __m256i sources[3] = {_mm256_set_m128i(a, a), _mm256_set_m128i(b, a),
                                _mm256_set_m128i(b, b)};
    for (int k = 0; k < 3; ++k) {
      std::uint8_t* d8 = dst + 3 * p + 32 * k;
      const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d8));
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 3 * p + 32 * k));
      if (!blended) {
        const __m256i w = _mm256_shuffle_epi8(sources[k], spread[k]);
        const __m256i edge =
            _mm256_or_si256(_mm256_cmpeq_epi8(w, zero), _mm256_cmpeq_epi8(w, full));
        const __m256i partial = _mm256_andnot_si256(edge, _mm256_xor_si256(d, s));
        blended = !_mm256_testz_si256(partial, partial);
      }
      __m256i wLo = _mm256_shuffle_epi8(sources[k], spreadLo[k]);
      __m256i wHi = _mm256_shuffle_epi8(sources[k], spreadHi[k]);
      if (mayReplace) {
        wLo = _mm256_sub_epi16(wLo, _mm256_cmpeq_epi16(wLo, full16));
        wHi = _mm256_sub_epi16(wHi, _mm256_cmpeq_epi16(wHi, full16));
      }
      _mm256_storeu_si256(
          reinterpret_cast<__m256i*>(d8),
          BlendBytes32(d, s, _mm256_add_epi16(wLo, wLo), _mm256_add_epi16(wHi, wHi)));
    }
  }
  tally.drawn |= !_mm256_testz_si256(drawn, drawn);
  tally.blended = blended;
  // GCC jumps to the tail without clearing the registers' upper halves, which would leave legacy
  // SSE code running after the blend (the C library's, pixman's) several times slower.
  _mm256_zeroupper();
  scalar::BlendRowWeighted(dst + 3 * p, src + 3 * p, weights + p, count - p, scale, tally);
}

}  // namespace

MaskRange RangeOfMask(const std::uint8_t* mask, std::size_t count) {
  return platform::HasAvx2() ? RangeOfMaskAvx2(mask, count) : scalar::RangeOfMask(mask, count);
}

void BlendRowConstant(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, int weight,
                      BlendTally& tally) {
  if (weight >= 255) {
    std::memmove(dst, src, 3 * count);
    tally.drawn |= count > 0;
  } else if (platform::HasAvx2()) {
    BlendRowConstantAvx2(dst, src, count, weight, tally);
  } else {
    scalar::BlendRowConstant(dst, src, count, weight, tally);
  }
}

void BlendRowWeighted(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* weights,
                      std::size_t count, int scale, BlendTally& tally) {
  if (platform::HasAvx2()) {
    BlendRowWeightedAvx2(dst, src, weights, count, scale, tally);
  } else {
    scalar::BlendRowWeighted(dst, src, weights, count, scale, tally);
  }
}

}  // namespace ruvo
