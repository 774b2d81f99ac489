/*
 * Checks the masked blit, where each pixel's weight comes from a mask value, the transition's
 * progress and its sharpness. MaskOf and BlendOne reduce a case to one pixel, whose brightness
 * gives the weight away; the wide test recomputes the weight in floating point and blends through
 * BlendPixel for comparison. The other tests cover where in the mask a pixel reads, the source's
 * own mask, full progress, and toning before or after the blend.
 */
#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/surface_helpers.h"

namespace ruvo {
namespace {

using testing::Bgr;
using testing::Bytes;
using testing::Picture;
using testing::PixelOf;

const Bgr kBlack{0, 0, 0};
const Bgr kWhite{255, 255, 255};

// The values start with the mask's bottom row, so {10, 20, 30} puts 30 on top.
MaskImage MaskOf(int width, int height, const Bytes& bottomUp) {
  MaskImage mask;
  // EXPECT and not ASSERT, because ASSERT returns without a value and so needs a void function.
  EXPECT_TRUE(DecodeMsk0(mask, testing::EncodeMsk0(width, height, bottomUp)));
  return mask;
}

struct Outcome {
  Bgr pixel;
  std::uint8_t status;
};

// One white source pixel over black through a 1 x 1 mask of value m.
Outcome BlendOne(int m, int progress, int sharpness) {
  const MaskImage mask = MaskOf(1, 1, {static_cast<std::uint8_t>(m)});
  // White over black turns the weight into the pixel: each channel becomes 255 * w / 256 rounded
  // down, so w = 101 shows as 100.
  ImageSurface dst = testing::SolidPacked(1, 1, kBlack);
  const ImageSurface src = testing::SolidPacked(1, 1, kWhite);
  std::uint8_t status = 99;
  EXPECT_TRUE(BlitMask(dst, 0, 0, src, Rect{0, 0, 1, 1},
                       MaskTransition{&mask, 0, 0, sharpness, progress}, {nullptr, &status}));
  return {PixelOf(dst, 0, 0), status};
}

TEST(BlitMask, WeighsByMaskProgressAndSharpness) {
  const struct {
    int m, progress, sharpness;
    std::uint8_t value, status;
  } cases[] = {
      {0, 0, 0, 0, blit_status::kNothingDrawn},      // w = -255
      {255, 0, 0, 0, blit_status::kNothingDrawn},    // w = 0
      {0, 255, 0, 255, blit_status::kReplaced},      // w = 255
      {0, 128, 0, 0, blit_status::kBlended},         // w = 1: 255 * 1 / 256
      {100, 128, 0, 100, blit_status::kBlended},     // w = 101
      {60, 128, 10, 0, blit_status::kNothingDrawn},  // k = 2: w = 61 * 2 - 127.5
      {100, 128, 10, 73, blit_status::kBlended},     // w = 101 * 2 - 127.5 = 74
      {250, 200, 90, 255, blit_status::kReplaced},   // k = 10: w far above 255
  };
  for (const auto& c : cases) {
    const Outcome outcome = BlendOne(c.m, c.progress, c.sharpness);
    EXPECT_EQ(outcome.pixel.b, c.value) << c.m << " " << c.progress << " " << c.sharpness;
    // The value alone is not enough: w = 1 leaves the pixel black, just as a weight below 1 does,
    // yet it counts as blended.
    EXPECT_EQ(outcome.status, c.status) << c.m << " " << c.progress << " " << c.sharpness;
  }
}

TEST(BlitMask, WideRowsFollowTheWeightRule) {
  // A 70 x 2 mask of every value, over a source with and without its own mask.
  testing::Bytes values;
  // As 29 is odd, none of the 140 values repeats, and neighbours lie far enough apart that reading
  // the wrong column shows.
  for (int i = 0; i < 140; ++i) values.push_back(static_cast<std::uint8_t>(i * 29 % 256));
  const MaskImage mask = MaskOf(70, 2, values);
  for (const bool ownMask : {false, true}) {
    const Picture picture = testing::Gradient(70, 1, ownMask);
    const ImageSurface src = testing::PackedOf(picture);
    for (const int progress : {0, 40, 128, 200, 255}) {
      for (const int sharpness : {0, 7}) {
        ImageSurface dst = testing::SolidPacked(70, 1, {90, 160, 30});
        ASSERT_TRUE(BlitMask(dst, 0, 0, src, Rect{0, 0, 70, 1},
                             MaskTransition{&mask, 0, 0, sharpness, progress}));
        const double k = sharpness / 10.0 + 1;
        for (int x = 0; x < 70; ++x) {
          int m = values[static_cast<std::size_t>(x)];  // row 0 reads mask row 1: the bottom row
          // The own mask scales m before progress is added, and the product is cut to a whole
          // number first.
          if (ownMask) m = (m * picture.mask[static_cast<std::size_t>(x)]) >> 8;
          // Progress counts twice so that its ends are complete at any sharpness: at 0 even m =
          // 255 gives w of 0 or less, and at 255 even m = 0 gives 255 or more. In between, m =
          // 100, progress 128 and k = 1.7 give 101 * 1.7 - 89.25 = 82.45, used as 82.
          const double w = (m + 2.0 * progress - 255) * k - (255 * k - 255) / 2;
          std::uint8_t expected[3] = {90, 160, 30};
          BlendTally tally;
          // Below 1 the background stays; from 255 up the weight is capped, which BlendPixel takes
          // as a full copy.
          if (w >= 1)
            BlendPixel(expected, &picture.pixels[static_cast<std::size_t>(x)].b,
                       w >= 255 ? 255 : static_cast<int>(w), tally);
          ASSERT_EQ(PixelOf(dst, x, 0), (Bgr{expected[0], expected[1], expected[2]}))
              << "x " << x << " progress " << progress << " sharpness " << sharpness;
        }
      }
    }
  }
}

TEST(BlitMask, ReadsTheMaskOneRowBelowTheSourceAndClampsIntoIt) {
  // A 1 x 3 mask with values 30 (top), 20, 10 (bottom); progress 128 makes w = m + 1.
  const MaskImage mask = MaskOf(1, 3, {10, 20, 30});
  // Two columns over a mask one wide make column 1 reach past its edge. With w = m + 1 the drawn
  // value equals m: 20 gives 255 * 21 / 256 = 20.
  ImageSurface dst = testing::SolidPacked(2, 3, kBlack);
  const ImageSurface src = testing::SolidPacked(2, 3, kWhite);
  ASSERT_TRUE(BlitMask(dst, 0, 0, src, Rect{0, 0, 2, 3}, MaskTransition{&mask, 0, 0, 0, 128}));
  EXPECT_EQ(PixelOf(dst, 0, 0).b, 20);  // row 0 reads mask row 1
  EXPECT_EQ(PixelOf(dst, 1, 1).b, 10);  // row 1 reads mask row 2, column 1 clamped to 0
  EXPECT_EQ(PixelOf(dst, 0, 2).b, 10);  // row 2 reads row 3, clamped to 2
  // Back to black, since a blend over the first result would no longer show the mask value.
  dst = testing::SolidPacked(2, 3, kBlack);
  // The mask row is y + 1 less the mask's y: row 2 reads 2 + 1 - 2 = 1, and row 0 reads -1.
  ASSERT_TRUE(BlitMask(dst, 0, 0, src, Rect{0, 0, 2, 3}, MaskTransition{&mask, 0, 2, 0, 128}));
  EXPECT_EQ(PixelOf(dst, 0, 2).b, 20);  // mask y 2: row 2 reads mask row 1
  EXPECT_EQ(PixelOf(dst, 0, 0).b, 30);  // row -1 clamped to 0
}

TEST(BlitMask, ScalesByTheSourcesOwnMask) {
  const MaskImage mask = MaskOf(1, 1, {200});
  ImageSurface dst = testing::SolidPacked(2, 1, kBlack);
  const ImageSurface src = testing::PackedOf(Picture{2, 1, {kWhite, kWhite}, {255, 128}});
  ASSERT_TRUE(BlitMask(dst, 0, 0, src, Rect{0, 0, 2, 1}, MaskTransition{&mask, 0, 0, 0, 128}));
  EXPECT_EQ(PixelOf(dst, 0, 0).b, 199);  // m = 200 * 255 / 256 = 199, w = 200
  // This pixel shows that m is scaled and not the weight: halving w = 201 to 100 would draw 99.
  EXPECT_EQ(PixelOf(dst, 1, 0).b, 100);  // m = 100, w = 101
}

TEST(BlitMask, FullProgressReplacesEverything) {
  const MaskImage mask = MaskOf(2, 2, {0, 90, 180, 255});
  const Picture picture = testing::Gradient(3, 2, false);
  ImageSurface dst = testing::SolidPacked(3, 2, kBlack);
  std::uint8_t status = 0;
  // The mask value 0 is the hardest case: w = 0 + 510 - 255 = 255, just enough to replace.
  ASSERT_TRUE(BlitMask(dst, 0, 0, testing::PackedOf(picture), Rect{0, 0, 3, 2},
                       MaskTransition{&mask, 1, 0, 0, 255}, {nullptr, &status}));
  EXPECT_EQ(testing::PictureOf(dst), picture);
  EXPECT_EQ(status, blit_status::kReplaced);
}

TEST(BlitMaskTone, TonesOnlyPartlyBlendedPixels) {
  // Mask 99 with progress 128 gives w = 100 (s = 100, value 128 becomes 100); mask 254 gives 255.
  const MaskImage mask = MaskOf(2, 1, {99, 254});
  const Tone tone{0, 0, 0, 128, 0, 0, 100, 100, 100};
  const struct {
    ToneStage stage;
    Bgr partly;
  } cases[] = {
      {ToneStage::Source, {39, 39, 78}},        // (100, 100, 200) blended at 100 / 256
      {ToneStage::Destination, {39, 39, 139}},  // (39, 39, 39), then red + 100
  };
  // The stage decides how much of the added 100 survives. Toned first, red 200 is weighed down to
  // 78, only 39 above the other channels; toned last, the 100 lands whole on the blended 39.
  for (const auto& c : cases) {
    ImageSurface dst = testing::SolidPacked(2, 1, kBlack);
    const ImageSurface src = testing::SolidPacked(2, 1, {100, 100, 100});
    ASSERT_TRUE(BlitMaskTone(dst, 0, 0, src, Rect{0, 0, 2, 1}, MaskTransition{&mask, 0, 0, 0, 128},
                             tone, c.stage));
    EXPECT_EQ(PixelOf(dst, 0, 0), c.partly);
    // At w = 255 the source is copied without its tone, so red stays 100 at both stages.
    EXPECT_EQ(PixelOf(dst, 1, 0), (Bgr{100, 100, 100}));
  }
}

}  // namespace
}  // namespace ruvo
