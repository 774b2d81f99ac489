#include "graphics/blend_rows.h"

#include <immintrin.h>

#include <cstring>

namespace ruvo {

namespace scalar {

void BlendRowConstant(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, int weight, BlendTally& tally) {
  for (std::size_t i = 0; i < count; ++i) BlendPixel(dst + 3 * i, src + 3 * i, weight, tally);
}

void BlendRowWeighted(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* weights, std::size_t count,
                      int scale, BlendTally& tally) {
  for (std::size_t i = 0; i < count; ++i) {
    const int weight = scale == 256 ? weights[i] : (weights[i] * scale) >> 8;
    if (weight != 0) BlendPixel(dst + 3 * i, src + 3 * i, weight, tally);
  }
}

}  // namespace scalar

namespace {

// Byte lanes are independent: out = (d * (256 - W) + s * W) >> 8 with W = w, or 256 for w = 255,
// which is d + ((s - d) * w >> 8) (and s for 255) without leaving 16 bits.
__attribute__((target("avx2"))) inline __m256i BlendLanes16(__m256i d, __m256i s, __m256i w) {
  w = _mm256_sub_epi16(w, _mm256_cmpeq_epi16(w, _mm256_set1_epi16(255)));
  const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d, inverse), _mm256_mullo_epi16(s, w)), 8);
}

__attribute__((target("avx2"))) inline __m128i BlendBytes16(__m128i d, __m128i s, __m128i w) {
  const __m256i r = BlendLanes16(_mm256_cvtepu8_epi16(d), _mm256_cvtepu8_epi16(s), _mm256_cvtepu8_epi16(w));
  return _mm_packus_epi16(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
}

__attribute__((target("avx2"))) void BlendRowConstantAvx2(std::uint8_t* dst, const std::uint8_t* src,
                                                          std::size_t count, int weight, BlendTally& tally) {
  const std::size_t bytes = 3 * count;
  const __m256i w = _mm256_set1_epi16(static_cast<short>(weight));
  __m256i differ = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    differ = _mm256_or_si256(differ, _mm256_xor_si256(d, s));
    const __m256i lo = BlendLanes16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(d)),
                                    _mm256_cvtepu8_epi16(_mm256_castsi256_si128(s)), w);
    const __m256i hi = BlendLanes16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(d, 1)),
                                    _mm256_cvtepu8_epi16(_mm256_extracti128_si256(s, 1)), w);
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), packed);
  }
  bool blended = !_mm256_testz_si256(differ, differ);
  // The bytes of a pixel blend alike, so the tail can go byte by byte.
  for (; i < bytes; ++i) {
    blended |= dst[i] != src[i];
    dst[i] = static_cast<std::uint8_t>(dst[i] + (((src[i] - dst[i]) * weight) >> 8));
  }
  tally.drawn |= count > 0;
  tally.blended |= blended;
}

__attribute__((target("avx2"))) void BlendRowWeightedAvx2(std::uint8_t* dst, const std::uint8_t* src,
                                                          const std::uint8_t* weights, std::size_t count, int scale,
                                                          BlendTally& tally) {
  // Spread 16 pixel weights over the 48 bytes of their pixels.
  const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  const __m256i scale16 = _mm256_set1_epi16(static_cast<short>(scale));
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi8(static_cast<char>(0xFF));
  __m128i drawn = zero;
  __m128i blended = zero;
  std::size_t p = 0;
  for (; p + 16 <= count; p += 16) {
    __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + p));
    if (scale != 256) {
      const __m256i scaled = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(m), scale16), 8);
      m = _mm_packus_epi16(_mm256_castsi256_si128(scaled), _mm256_extracti128_si256(scaled, 1));
    }
    drawn = _mm_or_si128(drawn, m);
    const __m128i spread[3] = {_mm_shuffle_epi8(m, spread0), _mm_shuffle_epi8(m, spread1),
                               _mm_shuffle_epi8(m, spread2)};
    for (int j = 0; j < 3; ++j) {
      std::uint8_t* d8 = dst + 3 * p + 16 * j;
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d8));
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * p + 16 * j));
      const __m128i w = spread[j];
      const __m128i partial = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(w, zero), _mm_cmpeq_epi8(w, full)),
                                               _mm_xor_si128(d, s));
      blended = _mm_or_si128(blended, partial);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d8), BlendBytes16(d, s, w));
    }
  }
  tally.drawn |= !_mm_testz_si128(drawn, drawn);
  tally.blended |= !_mm_testz_si128(blended, blended);
  scalar::BlendRowWeighted(dst + 3 * p, src + 3 * p, weights + p, count - p, scale, tally);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace

void BlendRowConstant(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, int weight, BlendTally& tally) {
  if (weight >= 255) {
    std::memmove(dst, src, 3 * count);
    tally.drawn |= count > 0;
  } else if (HasAvx2()) {
    BlendRowConstantAvx2(dst, src, count, weight, tally);
  } else {
    scalar::BlendRowConstant(dst, src, count, weight, tally);
  }
}

void BlendRowWeighted(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* weights, std::size_t count,
                      int scale, BlendTally& tally) {
  if (HasAvx2()) {
    BlendRowWeightedAvx2(dst, src, weights, count, scale, tally);
  } else {
    scalar::BlendRowWeighted(dst, src, weights, count, scale, tally);
  }
}

}  // namespace ruvo
