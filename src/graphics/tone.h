// Per-channel tone filters, applied in this order: saturation (saiR/G/B, 100 = unchanged), value
// (added, 0 = unchanged) and light (towards white for positive, towards black for negative values,
// 0 = unchanged). A filter whose three values are all neutral is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/cpu_features.h"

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

// The finish (value and light) on whole bytes, for the vector forms of ToneFilter. Byte i of a run
// of 32 pixels belongs to channel i % 3, so each 32-byte third of the run has its own lanes.
// Value: a saturating add of `up` and subtract of `down`. Light: only bits 8..15 of light * room
// reach the 8-bit result, and they are the same in the low 16 bits of the product; `lightLo` and
// `lightHi` hold the light of each 16-bit lane after unpacking the low and the high bytes of each
// 128-bit half, `towardsWhite` is 0xFF where room is 255 - v.
struct ToneByteLanes {
  alignas(32) std::array<std::uint8_t, 32> up, down, towardsWhite;
  alignas(32) std::array<std::int16_t, 16> lightLo, lightHi;
};

// What the vector forms of ToneFilter read besides the byte lanes. They saturate on 16-bit lanes,
// where k = channel - m lies in -170..170. floor(float(k) / 100 * sai) is floor(k * sai / 100)
// or, only where k * sai is a multiple of 100, one less; with sai = 100 * `saiHundreds` + rest
// (0..99) and i = k + kBelowOffset (30..370) that is
//   (i - kBelowOffset) * saiHundreds + floor(i * rest / 100) - 2 * rest - below,
// where floor(i * rest / 100) is the high 16 bits of i * `restReciprocal` (rest * 65536 / 100
// rounded up, which overshoots by less than the 1/100 that separates the quotients) and `below`
// is bit (i % 8) of byte i / 8 of `belowExact`. `base` gathers the constants: m + base +
// i * saiHundreds + floor(i * rest / 100) - below with m - kBelowOffset for m. The numbers stay
// inside 16 bits for |sai| <= kSaiLimit; beyond it the saturation goes pixel by pixel.
struct ToneVectorTables {
  static constexpr int kSaiLimit = 4096;
  static constexpr int kBelowOffset = 200;  // a multiple of 100; byte 0 is never used and stays 0
  bool saturation = false;
  // Whether a saturated channel can pass 255 (all three are then lowered) or 510.
  bool mayPass255 = true, mayPass510 = true;
  std::array<std::int16_t, 3> saiHundreds{}, restReciprocal{}, base{}, value{}, light{};
  // 47 bytes are used; 64 let the 256-bit forms load two whole halves.
  std::array<std::array<std::uint8_t, 64>, 3> belowExact{};
  std::array<ToneByteLanes, 3> lanes{};
};

// A tone ready to apply to many pixels. Saturation keeps the exact arithmetic of the definition:
// m = (R + G + B) / 3, each channel trunc(float(channel - m) / 100 * sai + m) in double; when the
// largest result reaches 256 all three are lowered by (largest + 1) mod 256; then each is clamped
// below at 0.
class ToneFilter {
 public:
  // Rows use vector instructions up to `best`. A filter used only pixel by pixel (Apply) passes
  // Scalar, which also skips making the tables of the vector forms.
  explicit ToneFilter(const Tone& tone, platform::VectorIsa best = platform::BestVectorIsa());
  // Pixels are blue, green, red.
  void Apply(std::uint8_t* bgr) const { ApplyRowScalar(bgr, 1); }
  // With vector instructions many pixels at a time, with the same results. Reads and writes only
  // the row.
  void ApplyRow(std::uint8_t* bgr, std::size_t count) const { ToneRow(bgr, bgr, count); }
  void ApplyRowScalar(std::uint8_t* bgr, std::size_t count) const {
    ToneRowScalar(bgr, bgr, count);
  }
  // `count` pixels of `from` toned into `to`, which is `from` itself or does not overlap it.
  void ToneRow(const std::uint8_t* from, std::uint8_t* to, std::size_t count) const {
    ToneRow(from, to, count, nullptr, 0);
  }
  // As ToneRow; where `mask` is given, pixels whose mask value is below `least` may be left as
  // they are in `to`.
  void ToneRow(const std::uint8_t* from, std::uint8_t* to, std::size_t count,
               const std::uint8_t* mask, int least) const;
  void ToneRowScalar(const std::uint8_t* from, std::uint8_t* to, std::size_t count) const;

 private:
  void ToneRowAvx2(const std::uint8_t* from, std::uint8_t* to, std::size_t count,
                   const std::uint8_t* mask, int least) const;
  void SaturateRowAvx512(const std::uint8_t* from, std::uint8_t* to, std::size_t count,
                         const std::uint8_t* mask, int least) const;
  void BuildVectorTables();
  // Value, then light, then the cut to 8 bits, for a channel the saturation left at `v` (0 or
  // more).
  std::uint8_t Finish(int channel, int v) const;

  bool hasSaturation_, hasValue_, hasLight_;
  // The vector form rows go by: within `best`, with its tables made and the saturation covered.
  platform::VectorIsa rows_ = platform::VectorIsa::Scalar;
  std::array<int, 3> sai_{}, value_{}, light_{};    // blue, green, red
  std::array<std::array<int, 511>, 3> satFloor_{};  // floor(float(k) / 100 * sai) for k = -255..255
  std::array<std::array<std::uint8_t, 256>, 3> finish_{};  // Finish for 0..255
  ToneVectorTables vector_;
};

}  // namespace ruvo
