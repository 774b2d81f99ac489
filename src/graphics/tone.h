// Per-channel tone filters, applied in this order: saturation (saiR/G/B, 100 = unchanged), value
// (added, 0 = unchanged) and light (towards white for positive, towards black for negative values,
// 0 = unchanged). A filter whose three values are all neutral is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ruvo {

struct Tone {
  std::int16_t lightR = 0, lightG = 0, lightB = 0;
  std::int16_t valueR = 0, valueG = 0, valueB = 0;
  std::int16_t saiR = 100, saiG = 100, saiB = 100;
  bool operator==(const Tone&) const = default;
};

inline bool IsNeutralTone(const Tone& tone) { return tone == Tone{}; }

// The tone of a partly blended pixel of a mask transition with weight w (1..254): every value
// scaled by s = min(w, 255 - w) in steps of 128.
Tone ScaleToneForMaskWeight(const Tone& tone, int weight);

// A tone ready to apply to many pixels. Saturation keeps the exact arithmetic of the definition:
// m = (R + G + B) / 3, each channel trunc(float(channel - m) / 100 * sai + m) in double; when the
// largest result reaches 256 all three are lowered by (largest + 1) mod 256; then each is clamped
// below at 0.
class ToneFilter {
 public:
  explicit ToneFilter(const Tone& tone);
  // Pixels are blue, green, red.
  void Apply(std::uint8_t* bgr) const { ApplyRowScalar(bgr, 1); }
  // With AVX2 eight pixels at a time, with the same results.
  void ApplyRow(std::uint8_t* bgr, std::size_t count) const;
  void ApplyRowScalar(std::uint8_t* bgr, std::size_t count) const;

 private:
  void ApplyRowAvx2(std::uint8_t* bgr, std::size_t count) const;
  // Value, then light, then the cut to 8 bits, for a channel the saturation left at `v` (0 or
  // more).
  std::uint8_t Finish(int channel, int v) const;

  bool hasSaturation_, hasValue_, hasLight_;
  std::array<int, 3> sai_{}, value_{}, light_{};    // blue, green, red
  std::array<std::array<int, 511>, 3> satFloor_{};  // floor(float(k) / 100 * sai) for k = -255..255
  std::array<std::array<std::uint8_t, 256>, 3> finish_{};  // Finish for 0..255
};

}  // namespace ruvo
