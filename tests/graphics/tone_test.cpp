/*
 * Checks the colour filter in layers, each resting on the one before. Hand-computed colours pin
 * down single pixels, random colours then compare the filter with a plain computation of the same
 * steps, and last the row forms are compared byte for byte with the scalar row form. The random
 * tests use fixed seeds, so a failing case comes back on the next run with the same library. The
 * row tests go through the vector isas of the running processor, so what they cover depends on the
 * machine.
 */
#include "graphics/tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace ruvo {
namespace {

// Holds red first, while the filter works on bytes that lie blue first; Apply does the swap.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
// Lets a failed comparison print the colour. It has to stay in the namespace of Rgb, where
// googletest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Tones one pixel in place and turns the byte order round on the way in and out. Channels must be
// within 0..255, as the casts keep only the low byte.
Rgb Apply(const Tone& tone, Rgb c) {
  std::uint8_t bgr[3] = {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                         static_cast<std::uint8_t>(c.r)};
  ToneFilter(tone).Apply(bgr);
  return {bgr[2], bgr[1], bgr[0]};
}

// The vector isas this processor can run, each of which the row tests go through.
std::vector<platform::VectorIsa> VectorIsasHere() {
  std::vector<platform::VectorIsa> isas;
  for (const auto isa : {platform::VectorIsa::Avx2, platform::VectorIsa::Avx512}) {
    // Relies on the enumerators being ordered by capability. If neither passes, the list is empty
    // and the loops over it compare nothing.
    if (isa <= platform::BestVectorIsa()) isas.push_back(isa);
  }
  return isas;
}

const char* NameOf(platform::VectorIsa isa) {
  return isa == platform::VectorIsa::Avx512 ? "avx512" : "avx2";
}

// The fields run light, value, saturation, each as red, green, blue. Light and value are neutral
// at 0, saturation at 100.
Tone Saturation(std::int16_t sai) { return Tone{0, 0, 0, 0, 0, 0, sai, sai, sai}; }

TEST(ToneFilter, SaturationFollowsTheFloatArithmetic) {
  // The float quotient decides some of these results. For (200, 100, 100) at 200 the mean is 133
  // and red becomes 267. Green is -0.33f * 200 + 133, a little under 67, and truncates to 66. Red
  // passes 255 by 12, so 12 comes off every channel: 255 and 54, not 55.
  const struct {
    Tone tone;
    Rgb in, out;
  } cases[] = {
      {Saturation(0), {255, 0, 0}, {85, 85, 85}},
      {Saturation(200), {200, 100, 100}, {255, 54, 54}},
      {Saturation(150), {200, 100, 50}, {241, 92, 16}},
      {Saturation(100), {3, 9, 200}, {3, 9, 200}},  // all 100: skipped
      {Tone{0, 0, 0, 0, 0, 0, 300, 100, 100}, {250, 10, 10}, {255, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Apply(c.tone, c.in), c.out) << c.in;
}

TEST(ToneFilter, ValueAddsAndClamps) {
  const Tone tone{0, 0, 0, 50, -50, 10, 100, 100, 100};
  // Red 220 + 50 stops at 255, green 30 - 50 stops at 0, and blue 0 + 10 is within range.
  EXPECT_EQ(Apply(tone, {220, 30, 0}), (Rgb{255, 0, 10}));
}

TEST(ToneFilter, LightMovesTowardsWhiteOrBlack) {
  const Tone tone{128, -128, 64, 0, 0, 0, 100, 100, 100};
  // 100 + 128 * 155 / 256 = 177; 100 - 128 * 100 / 256 = 50; 0 + 64 * 255 / 256 = 63.
  EXPECT_EQ(Apply(tone, {100, 100, 0}), (Rgb{177, 50, 63}));
}

TEST(ToneFilter, AppliesSaturationThenValueThenLight) {
  const Tone tone{-256, 0, 0, 100, 0, 0, 0, 100, 100};
  // Saturation 0 on red alone brings it to the mean 100, value +100 to 200, light -256 to 0.
  EXPECT_EQ(Apply(tone, {200, 50, 50}), (Rgb{0, 50, 50}));
}

// The definition written out plainly, to check the table-driven filter on many colours.
Rgb ApplyByDefinition(const Tone& tone, Rgb c) {
  int ch[3] = {c.r, c.g, c.b};
  const int sai[3] = {tone.saiR, tone.saiG, tone.saiB};
  const int value[3] = {tone.valueR, tone.valueG, tone.valueB};
  const int light[3] = {tone.lightR, tone.lightG, tone.lightB};
  // Neutral saturation has to skip the step, because the arithmetic is not exact at 100: in (3, 9,
  // 200) the mean is 70, and 3 would come out just under 3 and truncate to 2.
  if (sai[0] != 100 || sai[1] != 100 || sai[2] != 100) {
    // The integer division rounds the mean down.
    const int m = (ch[0] + ch[1] + ch[2]) / 3;
    for (int i = 0; i < 3; ++i) {
      // The quotient is rounded to float before the product is taken in double, and the sum is
      // truncated towards zero. Doing it all in double would change results by one.
      ch[i] = static_cast<int>(
          std::trunc(static_cast<double>(static_cast<float>(ch[i] - m) / 100.0f) * sai[i] + m));
    }
    const int largest = std::max({ch[0], ch[1], ch[2]});
    if (largest >= 256) {
      // Brings the low byte of the largest channel to 255, not always its value: 570 loses 571 %
      // 256 = 59 and stays at 511. The same amount comes off the other channels.
      for (int& v : ch) v -= (largest + 1) % 256;
    }
    for (int& v : ch) v = std::max(v, 0);
  }
  if (value[0] != 0 || value[1] != 0 || value[2] != 0) {
    // Clamps at both ends, so a channel that saturation left at 511 is back in range here.
    for (int i = 0; i < 3; ++i) ch[i] = std::clamp(ch[i] + value[i], 0, 255);
  }
  if (light[0] != 0 || light[1] != 0 || light[2] != 0) {
    // The shift rounds down for negative light too: -1 on a channel of 1 gives -1 >> 8 = -1, hence
    // 0.
    for (int i = 0; i < 3; ++i)
      ch[i] += light[i] > 0 ? (light[i] * (255 - ch[i])) >> 8 : (light[i] * ch[i]) >> 8;
  }
  // Only the low byte is kept. Light above 256 can pass 255 and wrap: 300 on a channel of 0 gives
  // 298, stored as 42.
  return {ch[0] & 0xFF, ch[1] & 0xFF, ch[2] & 0xFF};
}

TEST(ToneFilter, MatchesTheDefinitionOnRandomColours) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255), sai(-300, 400), shift(-300, 300);
  for (int t = 0; t < 200; ++t) {
    Tone tone;
    // The remainders switch the steps on in six combinations, from one step alone to all three
    // together. The commas make each group one statement under its condition.
    if (t % 3 != 0)
      tone.saiR = static_cast<std::int16_t>(sai(random)),
      tone.saiG = static_cast<std::int16_t>(sai(random)),
      tone.saiB = static_cast<std::int16_t>(sai(random));
    if (t % 3 != 1)
      tone.valueR = static_cast<std::int16_t>(shift(random)),
      tone.valueB = static_cast<std::int16_t>(shift(random));
    if (t % 2 == 0)
      tone.lightG = static_cast<std::int16_t>(shift(random)),
      tone.lightR = static_cast<std::int16_t>(shift(random));
    for (int i = 0; i < 50; ++i) {
      // Braces fix the order of the three draws, which function arguments would not.
      const Rgb c{byte(random), byte(random), byte(random)};
      ASSERT_EQ(Apply(tone, c), ApplyByDefinition(tone, c)) << "tone " << t << " colour " << c;
    }
  }
}

TEST(ToneFilter, RowsMatchTheScalarForm) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> byte(0, 255), wide(-32768, 32767), near(-300, 300);
  for (int t = 0; t < 300; ++t) {
    // Odd rounds draw from the whole 16-bit range, even ones from -300..300, where fewer results
    // sit at the clamps.
    auto pick = [&] { return static_cast<std::int16_t>(t % 2 ? wide(random) : near(random)); };
    Tone tone;
    if (t % 4 != 0) tone.saiR = pick(), tone.saiG = pick(), tone.saiB = pick();
    if (t % 3 != 0) tone.valueR = pick(), tone.valueG = pick(), tone.valueB = pick();
    if (t % 5 != 0) tone.lightR = pick(), tone.lightG = pick(), tone.lightB = pick();
    // Lengths 0 to 79 include the empty row and many rows that do not fill a last vector.
    const std::size_t count = static_cast<std::size_t>(t % 80);
    std::vector<std::uint8_t> pixels(3 * count);
    for (auto& b : pixels) b = static_cast<std::uint8_t>(byte(random));
    for (const auto isa : VectorIsasHere()) {
      const ToneFilter filter(tone, isa);
      std::vector<std::uint8_t> row = pixels, expected = pixels;
      filter.ApplyRowScalar(expected.data(), count);
      filter.ApplyRow(row.data(), count);
      ASSERT_EQ(row, expected) << "tone " << t << " " << NameOf(isa);
    }
  }
}

// Every difference a channel can have from the mean (-170..170) on every channel, for
// saturations at the edges of the vector form's arithmetic (hundreds, the rest 0 and 99, the
// limit of 4096 and past it, the ends of the 16-bit range), alone and with value and light.
TEST(ToneFilter, VectorSaturationMatchesTheScalarFormForEveryDifference) {
  std::vector<std::uint8_t> pixels;
  for (int x = 0; x < 256; ++x) {
    // Steps of 3 still reach both 0 and 255. With b = 0 the difference of a from the mean runs
    // over 0..170, with b = 255 over -170..0.
    for (int y = 0; y < 256; y += 3) {
      const auto a = static_cast<std::uint8_t>(x), b = static_cast<std::uint8_t>(y);
      pixels.insert(pixels.end(), {a, b, b, b, a, b, b, b, a});
    }
  }
  const std::size_t count = pixels.size() / 3;
  const std::int16_t sais[] = {0,    1,    50,   99,    100,   101,  110,   120,   150,
                               199,  200,  250,  300,   555,   -1,   -99,   -100,  -101,
                               -350, 4096, 4097, -4096, -4097, 9999, 32767, -32768};
  const Tone finishes[] = {Tone{}, Tone{0, 0, 0, 40, -300, 7, 100, 100, 100},
                           Tone{-100, 300, 64, 0, 0, 0, 100, 100, 100},
                           Tone{25, -25, 0, -10, 10, 300, 100, 100, 100}};
  for (const std::int16_t sai : sais) {
    for (const Tone& finish : finishes) {
      // The other two channels keep nearby saturations, so that all three differ.
      Tone tone = finish;
      tone.saiR = sai;
      // Added as int and clamped, since 32767 + 10 would wrap to a negative saturation.
      tone.saiG = static_cast<std::int16_t>(std::clamp(sai + 10, -32768, 32767));
      tone.saiB = static_cast<std::int16_t>(std::clamp(sai - 20, -32768, 32767));
      std::vector<std::uint8_t> expected = pixels;
      // The reference is computed once per tone, by a filter built for no vector isa.
      ToneFilter(tone, platform::VectorIsa::Scalar).ApplyRowScalar(expected.data(), count);
      for (const auto isa : VectorIsasHere()) {
        const ToneFilter filter(tone, isa);
        std::vector<std::uint8_t> inPlace = pixels, copied(pixels.size());
        filter.ApplyRow(inPlace.data(), count);
        filter.ToneRow(pixels.data(), copied.data(), count);
        ASSERT_EQ(inPlace, expected) << "sai " << sai << " " << NameOf(isa);
        ASSERT_EQ(copied, expected) << "sai " << sai << " " << NameOf(isa) << " into another row";
      }
    }
  }
}

// A row toned with a mask: every pixel whose mask value reaches the least is toned as the scalar
// form does; the others are toned or left as they were. Stretches of 32 pixels lie wholly below
// the least (some just below it) or mix values around it; rows end inside a stretch.
TEST(ToneFilter, MaskedRowsToneEveryPixelThatReachesTheLeast) {
  const Tone tones[] = {Tone{0, 0, 0, 20, -10, 5, 120, 110, 100},
                        Tone{0, 0, 0, 0, 0, 0, 555, 100, 90},  // past 510: pixel by pixel
                        Tone{30, 0, -20, 20, -10, 5, 100, 100, 100}};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const Tone& tone : tones) {
    for (const auto isa : VectorIsasHere()) {
      const ToneFilter filter(tone, isa);
      for (const int least : {1, 2, 128, 255, 256}) {
        // 5 and 16 end inside the first stretch, 47 inside the second and 300 inside the tenth.
        for (const std::size_t count :
             {std::size_t{5}, std::size_t{16}, std::size_t{47}, std::size_t{300}}) {
          std::vector<std::uint8_t> from(3 * count), mask(count);
          for (auto& b : from) b = static_cast<std::uint8_t>(byte(random));
          for (std::size_t i = 0; i < count; ++i) {
            // Falls by one every 96 pixels, so for a least of 128 the low stretches hold 127, then
            // 126 and 125.
            const int below = std::max(least - 1 - static_cast<int>(i / 96), 0);
            mask[i] = static_cast<std::uint8_t>(
                i / 32 % 2 == 0 ? std::min(below, 255)
                                : std::clamp(least - 1 + byte(random) % 3, 0, 255));
          }
          std::vector<std::uint8_t> expected = from;
          filter.ApplyRowScalar(expected.data(), count);
          // The 7 marks bytes that were never written.
          std::vector<std::uint8_t> copied(3 * count, 7), inPlace = from;
          filter.ToneRow(from.data(), copied.data(), count, mask.data(), least);
          filter.ToneRow(inPlace.data(), inPlace.data(), count, mask.data(), least);
          for (std::size_t i = 0; i < 3 * count; ++i) {
            const auto where = ::testing::Message()
                               << NameOf(isa) << " least " << least << " count " << count
                               << " byte " << i << " mask " << int(mask[i / 3]);
            if (mask[i / 3] >= least) {
              ASSERT_EQ(copied[i], expected[i]) << where;
              ASSERT_EQ(inPlace[i], expected[i]) << where;
            } else {
              // Below the least both outcomes are allowed, but no third value.
              ASSERT_TRUE(copied[i] == 7 || copied[i] == expected[i]) << where;
              ASSERT_TRUE(inPlace[i] == from[i] || inPlace[i] == expected[i]) << where;
            }
          }
        }
      }
    }
  }
}

TEST(ScaleToneForMaskWeight, ScalesInStepsOf128) {
  const Tone tone{255, -300, 100, 128, 0, -129, 300, 0, 100};
  // The expected values are each field's distance from neutral in whole 128s, cut towards zero,
  // times s: -300 gives -2 * 5 = -10, and saturation 300 gives 100 + 1 * 5 = 105.
  const Tone scaled = ScaleToneForMaskWeight(tone, 250);  // s = 5
  EXPECT_EQ(scaled, (Tone{5, -10, 0, 5, 0, -5, 105, 100, 100}));
  EXPECT_EQ(ScaleToneForMaskWeight(tone, 100), (Tone{100, -200, 0, 100, 0, -100, 200, 100, 100}));
}

}  // namespace
}  // namespace ruvo
