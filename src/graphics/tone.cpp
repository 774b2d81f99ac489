#include "graphics/tone.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

ToneFilter::ToneFilter(const Tone& tone, platform::VectorIsa best)
    : hasSaturation_(tone.saiR != 100 || tone.saiG != 100 || tone.saiB != 100),
      hasValue_(tone.valueR != 0 || tone.valueG != 0 || tone.valueB != 0),
      hasLight_(tone.lightR != 0 || tone.lightG != 0 || tone.lightB != 0),
      sai_{tone.saiB, tone.saiG, tone.saiR},
      value_{tone.valueB, tone.valueG, tone.valueR},
      light_{tone.lightB, tone.lightG, tone.lightR} {
  // trunc(float(k) / 100 * sai + m) equals m + floor(float(k) / 100 * sai) whenever the sum is not
  // negative: the product is exact in double and so is adding m. Negative sums end as 0 either way.
  for (int c = 0; c < 3; ++c) {
    for (int k = -255; k <= 255 && hasSaturation_; ++k) {
      const double scaled = static_cast<double>(static_cast<float>(k) / 100.0f) * sai_[c];
      satFloor_[c][k + 255] = static_cast<int>(std::floor(scaled));
    }
    for (int v = 0; v < 256; ++v) finish_[c][v] = Finish(c, v);
  }
  best = std::min(best, platform::BestVectorIsa());
  if (best != platform::VectorIsa::Scalar) {
    BuildVectorTables();
    if (!hasSaturation_ || vector_.saturation) rows_ = best;
  }
}

void ToneFilter::BuildVectorTables() {
  ToneVectorTables& t = vector_;
  t.saturation = true;
  // A saturated channel is m + floor(float(k) / 100 * sai) with k = channel - m, and the other two
  // channels keep m <= (k + 510) / 2, so it is at most min(255, (3k + 510) / 2) - k + that floor.
  int largest = 0;
  for (int c = 0; c < 3 && hasSaturation_; ++c) {
    for (int k = -170; k <= 170; ++k)
      largest = std::max(largest, std::min(255, (3 * k + 510) / 2) - k + satFloor_[c][k + 255]);
  }
  t.mayPass255 = largest > 255;
  t.mayPass510 = largest > 510;
  for (int c = 0; c < 3; ++c) {
    if (std::abs(sai_[c]) > ToneVectorTables::kSaiLimit) t.saturation = false;
    const int hundreds = sai_[c] >= 0 ? sai_[c] / 100 : -((-sai_[c] + 99) / 100);
    t.saiHundreds[c] = static_cast<std::int16_t>(hundreds);
    // Added to a channel of 0..255 and cut to 0..255, a value past 255 either way acts as 255.
    t.value[c] = static_cast<std::int16_t>(std::clamp(value_[c], -255, 255));
    t.light[c] = static_cast<std::int16_t>(light_[c]);
    const int rest = sai_[c] - 100 * hundreds;
    t.restReciprocal[c] = static_cast<std::int16_t>((rest * 65536 + 99) / 100);
    t.base[c] = static_cast<std::int16_t>(ToneVectorTables::kBelowOffset * (1 - hundreds) -
                                          ToneVectorTables::kBelowOffset / 100 * rest);
    for (int k = -170; k <= 170 && hasSaturation_; ++k) {
      const int n = k * sai_[c];
      const int exact = n >= 0 ? n / 100 : -((-n + 99) / 100);
      const int below = exact - satFloor_[c][k + 255];
      // The float quotient is off by far less than 1/100 of the exact one, so only an exact
      // multiple of 100 can fall one below; anything else keeps to the pixel-by-pixel form.
      if (below != 0 && (below != 1 || n % 100 != 0)) t.saturation = false;
      const int i = k + ToneVectorTables::kBelowOffset;
      if (below == 1) t.belowExact[c][i / 8] |= static_cast<std::uint8_t>(1 << (i % 8));
    }
  }
  for (int third = 0; third < 3; ++third) {
    ToneByteLanes& l = t.lanes[third];
    const auto channel = [third](int byte) { return (32 * third + byte) % 3; };
    for (int i = 0; i < 32; ++i) {
      const int c = channel(i);
      l.up[i] = static_cast<std::uint8_t>(std::clamp(value_[c], 0, 255));
      l.down[i] = static_cast<std::uint8_t>(std::clamp(-value_[c], 0, 255));
      l.towardsWhite[i] = light_[c] > 0 ? 0xFF : 0;
    }
    // Unpacking takes bytes 0..7 and 16..23 (low), 8..15 and 24..31 (high).
    for (int j = 0; j < 16; ++j) {
      const int lo = j < 8 ? j : 8 + j, hi = lo + 8;
      l.lightLo[j] = static_cast<std::int16_t>(light_[channel(lo)]);
      l.lightHi[j] = static_cast<std::int16_t>(light_[channel(hi)]);
    }
  }
}

void ToneFilter::ToneRowScalar(const std::uint8_t* from, std::uint8_t* to,
                               std::size_t count) const {
  const std::uint8_t* finishB = finish_[0].data();
  const std::uint8_t* finishG = finish_[1].data();
  const std::uint8_t* finishR = finish_[2].data();
  if (!hasSaturation_) {
    for (std::size_t i = 0; i < count; ++i, from += 3, to += 3) {
      to[0] = finishB[from[0]], to[1] = finishG[from[1]], to[2] = finishR[from[2]];
    }
    return;
  }
  const int* floorB = satFloor_[0].data() + 255;
  const int* floorG = satFloor_[1].data() + 255;
  const int* floorR = satFloor_[2].data() + 255;
  for (std::size_t i = 0; i < count; ++i, from += 3, to += 3) {
    int b = from[0], g = from[1], r = from[2];
    const int m = (b + g + r) / 3;
    b = m + floorB[b - m], g = m + floorG[g - m], r = m + floorR[r - m];
    // Only the value of the largest matters, so ties need no order.
    const int largest = std::max(b, std::max(g, r));
    if (largest >= 256) {
      const int lower = (largest + 1) % 256;
      b -= lower, g -= lower, r -= lower;
    }
    b = std::max(b, 0), g = std::max(g, 0), r = std::max(r, 0);
    to[0] = b <= 255 ? finishB[b] : Finish(0, b);
    to[1] = g <= 255 ? finishG[g] : Finish(1, g);
    to[2] = r <= 255 ? finishR[r] : Finish(2, r);
  }
}

void ToneFilter::ToneRow(const std::uint8_t* from, std::uint8_t* to, std::size_t count,
                         const std::uint8_t* mask, int least) const {
  if (rows_ == platform::VectorIsa::Avx512 && hasSaturation_) {
    SaturateRowAvx512(from, to, count, mask, least);
  } else if (rows_ != platform::VectorIsa::Scalar) {
    ToneRowAvx2(from, to, count, mask, least);
  } else {
    ToneRowScalar(from, to, count);
  }
}

namespace {

__attribute__((target("avx2"))) inline __m256i Load(const void* p) {
  return _mm256_load_si256(static_cast<const __m256i*>(p));
}

// v + bits 8..15 of light * room, cut to 8 bits, on 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i LightLanes16(__m256i v16, __m256i room16,
                                                            __m256i light16) {
  const __m256i step = _mm256_srli_epi16(_mm256_mullo_epi16(room16, light16), 8);
  return _mm256_and_si256(_mm256_add_epi16(v16, step), _mm256_set1_epi16(0xFF));
}

// Value and light on 32 bytes of one third of a run.
template <bool kValue, bool kLight>
__attribute__((target("avx2"))) inline __m256i FinishBytes(__m256i v, const ToneByteLanes& l) {
  if constexpr (kValue) v = _mm256_subs_epu8(_mm256_adds_epu8(v, Load(&l.up)), Load(&l.down));
  if constexpr (kLight) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i room = _mm256_xor_si256(v, Load(&l.towardsWhite));
    v = _mm256_packus_epi16(LightLanes16(_mm256_unpacklo_epi8(v, zero),
                                         _mm256_unpacklo_epi8(room, zero), Load(&l.lightLo)),
                            LightLanes16(_mm256_unpackhi_epi8(v, zero),
                                         _mm256_unpackhi_epi8(room, zero), Load(&l.lightHi)));
  }
  return v;
}

// The 96 bytes of 32 pixels.
template <bool kValue, bool kLight>
__attribute__((target("avx2"))) inline void FinishRunAvx2(const std::uint8_t* from,
                                                          std::uint8_t* to,
                                                          const ToneVectorTables& t) {
  for (int third = 0; third < 3; ++third) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32 * third));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32 * third),
                        FinishBytes<kValue, kLight>(v, t.lanes[third]));
  }
}

using ByteShuffle = std::array<std::int8_t, 32>;

// Each 128-bit half holds eight pixels: the first load bytes 0..15 of their 24, the second bytes
// 8..23. A channel goes to 16-bit lanes from one or the other.
constexpr ByteShuffle SpreadChannel(int c, bool second) {
  ByteShuffle order{};
  for (int i = 0; i < 32; ++i) {
    const int at = 3 * (i % 16 / 2) + c;
    const bool here = i % 2 == 0 && (second ? at >= 16 : at < 16);
    order[i] = static_cast<std::int8_t>(here ? (second ? at - 8 : at) : -1);
  }
  return order;
}

// Blue and green packed in one register (blue bytes 0..7, green 8..15 of each half), red in
// another (bytes 0..7), back into pixels: the first 16 bytes of the 24 or the last 8.
constexpr ByteShuffle InterleaveChannels(bool red, bool last) {
  ByteShuffle order{};
  for (int i = 0; i < 32; ++i) {
    const int at = i % 16 + (last ? 16 : 0);
    const int pixel = at / 3, c = at % 3;
    const bool here = (!last || i % 16 < 8) && (red ? c == 2 : c < 2);
    order[i] = static_cast<std::int8_t>(here ? (red ? pixel : 8 * c + pixel) : -1);
  }
  return order;
}

constexpr ByteShuffle BitsOfBytes() {
  ByteShuffle bits{};
  for (int i = 0; i < 32; ++i) bits[i] = static_cast<std::int8_t>(1 << (i % 8));
  return bits;
}

alignas(32) constexpr ByteShuffle kSpread[2][3] = {
    {SpreadChannel(0, false), SpreadChannel(1, false), SpreadChannel(2, false)},
    {SpreadChannel(0, true), SpreadChannel(1, true), SpreadChannel(2, true)}};
alignas(32) constexpr ByteShuffle kInterleave[4] = {
    InterleaveChannels(false, false), InterleaveChannels(true, false),
    InterleaveChannels(false, true), InterleaveChannels(true, true)};
alignas(32) constexpr ByteShuffle kBitOf = BitsOfBytes();

// The same with byte permutes: a channel of sixteen pixels from the 48 bytes of two registers
// (byte 2j is byte 3j + c; the permute's mask zeroes the odd bytes), and pixels back from the
// packed channels (the second register's bytes count from 32).
using BytePermute = std::array<std::uint8_t, 32>;

constexpr BytePermute SpreadChannelPermute(int c) {
  BytePermute order{};
  for (int j = 0; j < 16; ++j) order[2 * j] = static_cast<std::uint8_t>(3 * j + c);
  return order;
}

// Bytes first..first + 31 of the pixels: blue and green from the first register, red from the
// second.
constexpr BytePermute InterleaveChannelsPermute(int first) {
  BytePermute order{};
  for (int b = 0; b < 32 && first + b < 48; ++b) {
    const int pixel = (first + b) / 3, c = (first + b) % 3, half = pixel / 8, at = pixel % 8;
    order[b] = static_cast<std::uint8_t>(c < 2 ? 16 * half + 8 * c + at : 32 + 16 * half + at);
  }
  return order;
}

alignas(32) constexpr BytePermute kSpreadPermute[3] = {
    SpreadChannelPermute(0), SpreadChannelPermute(1), SpreadChannelPermute(2)};
alignas(32) constexpr BytePermute kInterleavePermute[2] = {InterleaveChannelsPermute(0),
                                                           InterleaveChannelsPermute(32)};

// The saturation takes up to kChunkGroups groups of sixteen pixels (48 bytes) at a time in three
// passes: the channels spread onto 16-bit lanes, then each channel saturated, then the finish.
// The steps of one pass do not wait on each other, so the processor overlaps them; a group taken
// through all of it at once is one long chain of dependent steps that leaves it waiting.
constexpr std::size_t kChunkGroups = 8;

struct SaturationChunk {
  std::size_t groups = 0;
  std::size_t at[kChunkGroups];      // where each group starts, in bytes
  __m256i channel[3][kChunkGroups];  // the channels, then what the saturation made of them
  __m256i mOffset[kChunkGroups];     // m - kBelowOffset
};

// Whether all sixteen mask values are below `least` (1..255).
__attribute__((target("avx2"))) inline bool AllBelow(const std::uint8_t* mask, __m128i most) {
  const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(m, most), most)) == 0xFFFF;
}

namespace avx2 {
constexpr bool kBytePermutes = false;
#define RUVO_TONE_TARGET __attribute__((target("avx2")))
#include "graphics/tone_saturation.inc"
#undef RUVO_TONE_TARGET
}  // namespace avx2

namespace avx512 {
constexpr bool kBytePermutes = true;
#define RUVO_TONE_TARGET __attribute__((target("avx2,avx512bw,avx512vl,avx512vbmi")))
#include "graphics/tone_saturation.inc"
#undef RUVO_TONE_TARGET
}  // namespace avx512

// Value and light only, 32 pixels at a time: whole runs in place; the last pixels, fewer than a
// run, in a copy.
template <bool kValue, bool kLight>
__attribute__((target("avx2"))) void FinishRowAvx2(const std::uint8_t* from, std::uint8_t* to,
                                                   std::size_t count, const ToneVectorTables& t,
                                                   const ToneFilter&, const std::uint8_t*, int) {
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) FinishRunAvx2<kValue, kLight>(from + 3 * i, to + 3 * i, t);
  if (i == count) return;
  std::uint8_t last[96] = {};
  const std::size_t size = 3 * (count - i);
  std::memcpy(last, from + 3 * i, size);
  FinishRunAvx2<kValue, kLight>(last, last, t);
  std::memcpy(to + 3 * i, last, size);
}

}  // namespace

__attribute__((target("avx2"))) void ToneFilter::ToneRowAvx2(const std::uint8_t* from,
                                                             std::uint8_t* to, std::size_t count,
                                                             const std::uint8_t* mask,
                                                             int least) const {
  using Kernel = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t, const ToneVectorTables&,
                          const ToneFilter&, const std::uint8_t*, int);
  // By saturation, value and light.
  static constexpr Kernel kKernels[8] = {nullptr,
                                         FinishRowAvx2<false, true>,
                                         FinishRowAvx2<true, false>,
                                         FinishRowAvx2<true, true>,
                                         avx2::SaturateRow<false, false>,
                                         avx2::SaturateRow<false, true>,
                                         avx2::SaturateRow<true, false>,
                                         avx2::SaturateRow<true, true>};
  const Kernel kernel =
      kKernels[(hasSaturation_ ? 4 : 0) | (hasValue_ ? 2 : 0) | (hasLight_ ? 1 : 0)];
  if (kernel != nullptr) {
    kernel(from, to, count, vector_, *this, mask, least);
  } else if (from != to) {
    std::memcpy(to, from, 3 * count);
  }
}

__attribute__((target("avx2,avx512bw,avx512vl,avx512vbmi"))) void ToneFilter::SaturateRowAvx512(
    const std::uint8_t* from, std::uint8_t* to, std::size_t count, const std::uint8_t* mask,
    int least) const {
  using Kernel = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t, const ToneVectorTables&,
                          const ToneFilter&, const std::uint8_t*, int);
  // By value and light.
  static constexpr Kernel kKernels[4] = {
      avx512::SaturateRow<false, false>, avx512::SaturateRow<false, true>,
      avx512::SaturateRow<true, false>, avx512::SaturateRow<true, true>};
  kKernels[(hasValue_ ? 2 : 0) | (hasLight_ ? 1 : 0)](from, to, count, vector_, *this, mask, least);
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
