#include "graphics/tone.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "platform/cpu_features.h"

namespace ruvo {

Tone ScaleToneForMaskWeight(const Tone& tone, int weight) {
  const int s = std::min(weight, 255 - weight);
  const auto scaled = [s](int v) { return static_cast<std::int16_t>(s * (v / 128)); };
  const auto scaledSai = [s](int sai) {
    return static_cast<std::int16_t>(100 + s * ((sai - 100) / 128));
  };
  return Tone{scaled(tone.lightR),  scaled(tone.lightG),  scaled(tone.lightB),
              scaled(tone.valueR),  scaled(tone.valueG),  scaled(tone.valueB),
              scaledSai(tone.saiR), scaledSai(tone.saiG), scaledSai(tone.saiB)};
}

ToneFilter::ToneFilter(const Tone& tone)
    : hasSaturation_(tone.saiR != 100 || tone.saiG != 100 || tone.saiB != 100),
      hasValue_(tone.valueR != 0 || tone.valueG != 0 || tone.valueB != 0),
      hasLight_(tone.lightR != 0 || tone.lightG != 0 || tone.lightB != 0),
      sai_{tone.saiB, tone.saiG, tone.saiR},
      value_{tone.valueB, tone.valueG, tone.valueR},
      light_{tone.lightB, tone.lightG, tone.lightR} {
  // trunc(float(k) / 100 * sai + m) equals m + floor(float(k) / 100 * sai) whenever the sum is not
  // negative: the product is exact in double and so is adding m. Negative sums end as 0 either way.
  for (int c = 0; c < 3; ++c) {
    for (int k = -255; k <= 255; ++k) {
      const double scaled = static_cast<double>(static_cast<float>(k) / 100.0f) * sai_[c];
      satFloor_[c][k + 255] = static_cast<int>(std::floor(scaled));
    }
    for (int v = 0; v < 256; ++v) finish_[c][v] = Finish(c, v);
  }
}

void ToneFilter::ApplyRowScalar(std::uint8_t* bgr, std::size_t count) const {
  const std::uint8_t* finishB = finish_[0].data();
  const std::uint8_t* finishG = finish_[1].data();
  const std::uint8_t* finishR = finish_[2].data();
  if (!hasSaturation_) {
    for (std::size_t i = 0; i < count; ++i, bgr += 3) {
      bgr[0] = finishB[bgr[0]], bgr[1] = finishG[bgr[1]], bgr[2] = finishR[bgr[2]];
    }
    return;
  }
  const int* floorB = satFloor_[0].data() + 255;
  const int* floorG = satFloor_[1].data() + 255;
  const int* floorR = satFloor_[2].data() + 255;
  for (std::size_t i = 0; i < count; ++i, bgr += 3) {
    int b = bgr[0], g = bgr[1], r = bgr[2];
    const int m = (b + g + r) / 3;
    b = m + floorB[b - m], g = m + floorG[g - m], r = m + floorR[r - m];
    // Only the value of the largest matters, so ties need no order.
    const int largest = std::max(b, std::max(g, r));
    if (largest >= 256) {
      const int lower = (largest + 1) % 256;
      b -= lower, g -= lower, r -= lower;
    }
    b = std::max(b, 0), g = std::max(g, 0), r = std::max(r, 0);
    bgr[0] = b <= 255 ? finishB[b] : Finish(0, b);
    bgr[1] = g <= 255 ? finishG[g] : Finish(1, g);
    bgr[2] = r <= 255 ? finishR[r] : Finish(2, r);
  }
}

void ToneFilter::ApplyRow(std::uint8_t* bgr, std::size_t count) const {
  if (platform::HasAvx2()) {
    ApplyRowAvx2(bgr, count);
  } else {
    ApplyRowScalar(bgr, count);
  }
}

// The arithmetic of ApplyRowScalar on eight pixels: the float division and the double product are
// the same IEEE operations, so the results are the same.
__attribute__((target("avx2"))) void ToneFilter::ApplyRowAvx2(std::uint8_t* bgr,
                                                              std::size_t count) const {
  // Pixels 0..3 of eight go to the low lane, 4..7 to the high lane, one channel a 32-bit element.
  const __m256i arrange = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
  const __m256i pick[3] = {
      _mm256_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1, 0, -1, -1, -1, 3,
                       -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1),
      _mm256_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1, 1, -1, -1, -1,
                       4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1),
      _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1, 2, -1, -1, -1,
                       5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1)};
  const __m256i compact = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  const __m256i zero = _mm256_setzero_si256(), byteMax = _mm256_set1_epi32(255);
  std::size_t i = 0;
  // Each step reads 32 bytes and writes 24.
  for (; i + 11 <= count; i += 8, bgr += 24) {
    const __m256i raw = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgr)), arrange);
    __m256i ch[3];
    for (int c = 0; c < 3; ++c) ch[c] = _mm256_shuffle_epi8(raw, pick[c]);
    if (hasSaturation_) {
      const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(ch[0], ch[1]), ch[2]);
      const __m256i m =
          _mm256_srli_epi32(_mm256_mullo_epi32(sum, _mm256_set1_epi32(43691)), 17);  // sum / 3
      for (int c = 0; c < 3; ++c) {
        const __m256 q =
            _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(ch[c], m)), _mm256_set1_ps(100.0f));
        const __m256d sai = _mm256_set1_pd(sai_[c]);
        const __m256d lo =
            _mm256_floor_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(q)), sai));
        const __m256d hi =
            _mm256_floor_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(q, 1)), sai));
        ch[c] =
            _mm256_add_epi32(m, _mm256_set_m128i(_mm256_cvttpd_epi32(hi), _mm256_cvttpd_epi32(lo)));
      }
      const __m256i largest = _mm256_max_epi32(ch[0], _mm256_max_epi32(ch[1], ch[2]));
      const __m256i lower = _mm256_and_si256(
          _mm256_cmpgt_epi32(largest, byteMax),
          _mm256_and_si256(_mm256_add_epi32(largest, _mm256_set1_epi32(1)), byteMax));
      for (int c = 0; c < 3; ++c) ch[c] = _mm256_max_epi32(_mm256_sub_epi32(ch[c], lower), zero);
    }
    for (int c = 0; c < 3; ++c) {
      if (hasValue_) {
        ch[c] = _mm256_min_epi32(
            _mm256_max_epi32(_mm256_add_epi32(ch[c], _mm256_set1_epi32(value_[c])), zero), byteMax);
      }
      if (hasLight_) {
        const __m256i room = light_[c] > 0 ? _mm256_sub_epi32(byteMax, ch[c]) : ch[c];
        ch[c] = _mm256_add_epi32(
            ch[c], _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(light_[c]), room), 8));
      }
      ch[c] = _mm256_and_si256(ch[c], byteMax);
    }
    const __m256i pixels = _mm256_or_si256(
        ch[0], _mm256_or_si256(_mm256_slli_epi32(ch[1], 8), _mm256_slli_epi32(ch[2], 16)));
    const __m256i packed =
        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, compact), gather);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bgr + 16), _mm256_extracti128_si256(packed, 1));
  }
  ApplyRowScalar(bgr, count - i);
}

std::uint8_t ToneFilter::Finish(int channel, int v) const {
  if (hasValue_) v = std::clamp(v + value_[channel], 0, 255);
  if (hasLight_) {
    const int l = light_[channel];
    v += l > 0 ? (l * (255 - v)) >> 8 : (l * v) >> 8;
  }
  return static_cast<std::uint8_t>(v);
}

}  // namespace ruvo
