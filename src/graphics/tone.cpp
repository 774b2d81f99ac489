#include "graphics/tone.h"

#include <algorithm>
#include <cmath>

namespace ruvo {

Tone ScaleToneForMaskWeight(const Tone& tone, int weight) {
  const int s = std::min(weight, 255 - weight);
  const auto scaled = [s](int v) { return static_cast<std::int16_t>(s * (v / 128)); };
  const auto scaledSai = [s](int sai) { return static_cast<std::int16_t>(100 + s * ((sai - 100) / 128)); };
  return Tone{scaled(tone.lightR), scaled(tone.lightG), scaled(tone.lightB),
              scaled(tone.valueR), scaled(tone.valueG), scaled(tone.valueB),
              scaledSai(tone.saiR), scaledSai(tone.saiG), scaledSai(tone.saiB)};
}

ToneFilter::ToneFilter(const Tone& tone)
    : hasSaturation_(tone.saiR != 100 || tone.saiG != 100 || tone.saiB != 100),
      hasValue_(tone.valueR != 0 || tone.valueG != 0 || tone.valueB != 0),
      hasLight_(tone.lightR != 0 || tone.lightG != 0 || tone.lightB != 0),
      value_{tone.valueB, tone.valueG, tone.valueR},
      light_{tone.lightB, tone.lightG, tone.lightR} {
  // trunc(float(k) / 100 * sai + m) equals m + floor(float(k) / 100 * sai) whenever the sum is not
  // negative: the product is exact in double and so is adding m. Negative sums end as 0 either way.
  const int sai[3] = {tone.saiB, tone.saiG, tone.saiR};
  for (int c = 0; c < 3; ++c) {
    for (int k = -255; k <= 255; ++k) {
      const double scaled = static_cast<double>(static_cast<float>(k) / 100.0f) * sai[c];
      satFloor_[c][k + 255] = static_cast<int>(std::floor(scaled));
    }
  }
}

void ToneFilter::Apply(std::uint8_t* bgr) const {
  int ch[3] = {bgr[0], bgr[1], bgr[2]};
  if (hasSaturation_) {
    const int m = (ch[0] + ch[1] + ch[2]) / 3;
    for (int c = 0; c < 3; ++c) ch[c] = m + satFloor_[c][ch[c] - m + 255];
    // Ties go to red, then green, then blue; only the value of the largest matters here.
    const int largest = std::max({ch[0], ch[1], ch[2]});
    if (largest >= 256) {
      const int lower = (largest + 1) % 256;
      for (int& v : ch) v -= lower;
    }
    for (int& v : ch) v = std::max(v, 0);
  }
  if (hasValue_) {
    for (int c = 0; c < 3; ++c) ch[c] = std::clamp(ch[c] + value_[c], 0, 255);
  }
  if (hasLight_) {
    for (int c = 0; c < 3; ++c) {
      const int l = light_[c];
      ch[c] += l > 0 ? (l * (255 - ch[c])) >> 8 : (l * ch[c]) >> 8;
    }
  }
  for (int c = 0; c < 3; ++c) bgr[c] = static_cast<std::uint8_t>(ch[c]);
}

}  // namespace ruvo
