/*
 * Checks the stretching blits on pictures small enough to work out by hand: BlitScaled takes one
 * source pixel per destination pixel, BlitScaledTone also tones it, and BlitSmooth mixes
 * neighbouring pixels. A test builds its source with PackedOf and a plain destination with
 * SolidPacked, draws, and reads pixels back through PixelOf, Row or Column. Some tests also check
 * the reported rectangle and status.
 */
#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/surface_helpers.h"

namespace ruvo {
namespace {

using testing::Bgr;
using testing::Picture;
using testing::PixelOf;

const Bgr kBlack{0, 0, 0};
const Bgr A{1, 1, 1}, B{2, 2, 2}, C{3, 3, 3}, D{4, 4, 4};

std::vector<Bgr> Row(const ImageSurface& s, int y) {
  std::vector<Bgr> row;
  for (int x = 0; x < StoredWidth(s); ++x) row.push_back(PixelOf(s, x, y));
  return row;
}

std::vector<Bgr> Column(const ImageSurface& s, int x) {
  std::vector<Bgr> column;
  for (int y = 0; y < StoredHeight(s); ++y) column.push_back(PixelOf(s, x, y));
  return column;
}

TEST(BlitScaled, StepsThroughSourceColumnsByARunningSum) {
  // The step is source width over destination width, summed from 0 and cut to a whole column. Four
  // columns into three step by 4/3, so 0, 1.33 and 2.67 pick A, B and C, and D is never reached.
  // Clipped on the left, the sum starts at 1.0, so both visible pixels take B.
  const struct {
    std::vector<Bgr> source;
    Rect dstRect;
    int dstWidth;
    std::vector<Bgr> row;
  } cases[] = {
      {{A, B}, {0, 0, 4, 1}, 4, {A, A, B, B}},
      {{A, B, C}, {0, 0, 2, 1}, 2, {A, B}},
      {{A, B, C, D}, {0, 0, 3, 1}, 3, {A, B, C}},
      {{A, B},
       {-2, 0, 2, 1},
       4,
       {B, B, kBlack, kBlack}},  // clipped on the left: source moves by 2 * 0.5
      {{A, B, C}, {1, 0, 7, 1}, 5, {kBlack, A, A, B, B}},  // clipped on the right
  };
  for (const auto& c : cases) {
    const ImageSurface src =
        testing::PackedOf(Picture{static_cast<int>(c.source.size()), 1, c.source, {}});
    ImageSurface dst = testing::SolidPacked(c.dstWidth, 1, kBlack);
    ASSERT_TRUE(BlitScaled(dst, c.dstRect, src, Rect{0, 0, StoredWidth(src), 1}, 255, nullptr));
    EXPECT_EQ(Row(dst, 0), c.row);
  }
}

TEST(BlitScaled, WalksRowsFromTheBottomUp) {
  // Three rows into two: the bottom row is taken first, then the one 1.5 rows above it.
  const ImageSurface src = testing::PackedOf(Picture{1, 3, {A, B, C}, {}});
  ImageSurface dst = testing::SolidPacked(1, 2, kBlack);
  ASSERT_TRUE(BlitScaled(dst, Rect{0, 0, 1, 2}, src, Rect{0, 0, 1, 3}, 255, nullptr));
  EXPECT_EQ(Column(dst, 0), (std::vector<Bgr>{B, C}));
}

// The scale comes from the rectangles before the cut: 3 source columns into 6 pixels step by 0.5,
// so A and B each fill two pixels.
TEST(BlitScaled, ShrinksTheDestinationForACutSource) {
  // Source rectangle (-1, 0, 2, 1) of a 2-wide picture into 6 pixels: one source pixel is cut, two
  // destination pixels go with it.
  const ImageSurface src = testing::PackedOf(Picture{2, 1, {A, B}, {}});
  ImageSurface dst = testing::SolidPacked(6, 1, kBlack);
  Rect out;
  ASSERT_TRUE(
      BlitScaled(dst, Rect{0, 0, 6, 1}, src, Rect{-1, 0, 2, 1}, 255, nullptr, {&out, nullptr}));
  EXPECT_EQ(out, (Rect{2, 0, 6, 1}));
  EXPECT_EQ(Row(dst, 0), (std::vector<Bgr>{kBlack, kBlack, A, A, B, B}));
}

TEST(BlitScaled, SkipsPixelsOutsideTheClipAndWeighsTheRest) {
  const ImageSurface src = testing::PackedOf(Picture{2, 2, {A, B, C, D}, {255, 255, 0, 128}});
  ImageSurface dst = testing::SolidPacked(4, 4, {100, 100, 100});
  // Rows count from the bottom, so destination rows 2 and 3 show C and D. The clip limits only
  // which pixels are written; the reported rectangle stays the full 4 x 4 area.
  const Rect clip{1, 0, 4, 3};
  Rect out;
  std::uint8_t status = 0;
  ASSERT_TRUE(
      BlitScaled(dst, Rect{0, 0, 4, 4}, src, Rect{0, 0, 2, 2}, 255, &clip, {&out, &status}));
  EXPECT_EQ(out, (Rect{0, 0, 4, 4}));
  EXPECT_EQ(status, blit_status::kBlended);
  EXPECT_EQ(PixelOf(dst, 0, 0), (Bgr{100, 100, 100}));  // clipped away
  EXPECT_EQ(PixelOf(dst, 1, 0), (Bgr{1, 1, 1}));        // 100 + (1 - 100) * 254 / 256, rounded down
  EXPECT_EQ(PixelOf(dst, 1, 2), (Bgr{100, 100, 100}));  // mask 0
  EXPECT_EQ(PixelOf(dst, 3, 2), (Bgr{52, 52, 52}));     // weight 127 towards 4
  EXPECT_EQ(PixelOf(dst, 3, 3), (Bgr{100, 100, 100}));  // clipped away
}

// An empty area is a success, not a failure: the call returns true and tells the caller through
// the status.
TEST(BlitScaled, ReportsAnEmptyAreaForEmptyRectangles) {
  const ImageSurface src = testing::PackedOf(Picture{2, 1, {A, B}, {}});
  ImageSurface dst = testing::SolidPacked(4, 4, kBlack);
  for (const auto& [dstRect, srcRect] : {std::pair{Rect{0, 0, 0, 4}, Rect{0, 0, 2, 1}},
                                         std::pair{Rect{0, 0, 4, 4}, Rect{0, 0, 2, 0}},
                                         std::pair{Rect{5, 0, 9, 4}, Rect{0, 0, 2, 1}},
                                         std::pair{Rect{0, 0, 4, 4}, Rect{3, 0, 5, 1}}}) {
    // Starts non-empty, so the comparison with Rect{} proves that the call wrote it.
    Rect out{1, 1, 1, 1};
    std::uint8_t status = 0;
    ASSERT_TRUE(BlitScaled(dst, dstRect, src, srcRect, 255, nullptr, {&out, &status}));
    EXPECT_EQ(status, blit_status::kEmptyArea);
    EXPECT_EQ(out, Rect{});
  }
}

TEST(BlitScaledTone, TonesEveryDrawnPixel) {
  const ImageSurface src = testing::PackedOf(Picture{1, 1, {A}, {}});
  ImageSurface dst = testing::SolidPacked(2, 2, kBlack);
  // The offsets 10, 20, 30 are for red, green, blue, while Bgr lists blue first: A (1, 1, 1)
  // becomes {31, 21, 11}.
  const Tone brighter{0, 0, 0, 10, 20, 30, 100, 100, 100};
  ASSERT_TRUE(BlitScaledTone(dst, Rect{0, 0, 2, 2}, src, Rect{0, 0, 1, 1}, 255, brighter,
                             ToneStage::Source, nullptr));
  EXPECT_EQ(PixelOf(dst, 1, 1), (Bgr{31, 21, 11}));
}

// Doubling samples at 0, 0.5, 1 and 1.5. The second lies half way and gives 100; the last has no
// further neighbour to mix with and stays light. The filler 9 would expose an undrawn pixel.
TEST(BlitSmooth, InterpolatesTowardsTheRightAndLowerNeighbours) {
  const Bgr dark{0, 0, 0}, light{200, 200, 200};
  const ImageSurface wide = testing::PackedOf(Picture{2, 1, {dark, light}, {}});
  ImageSurface dst = testing::SolidPacked(4, 1, {9, 9, 9});
  ASSERT_TRUE(BlitSmooth(dst, Rect{0, 0, 4, 1}, wide, Rect{0, 0, 2, 1}, 255, nullptr));
  EXPECT_EQ(Row(dst, 0), (std::vector<Bgr>{dark, {100, 100, 100}, light, light}));

  const ImageSurface tall = testing::PackedOf(Picture{1, 2, {dark, light}, {}});
  dst = testing::SolidPacked(1, 4, {9, 9, 9});
  ASSERT_TRUE(BlitSmooth(dst, Rect{0, 0, 1, 4}, tall, Rect{0, 0, 1, 2}, 255, nullptr));
  EXPECT_EQ(Column(dst, 0), (std::vector<Bgr>{dark, {100, 100, 100}, light, light}));
}

// At equal sizes the step is 1 and no sample falls between pixels, so smoothing must change
// nothing. Comparing whole pictures also catches writes outside the 6 x 5 area.
TEST(BlitSmooth, AtTheSameSizeBlendsLikeTheDirectBlit) {
  const Picture picture = testing::Gradient(6, 5, true);
  const ImageSurface src = testing::PackedOf(picture);
  ImageSurface direct = testing::PackedOf(testing::Gradient(8, 8, false));
  ImageSurface smooth = testing::PackedOf(testing::Gradient(8, 8, false));
  std::uint8_t directStatus = 0, smoothStatus = 0;
  ASSERT_TRUE(BlitAlpha(direct, 1, 2, src, Rect{0, 0, 6, 5}, 200, {nullptr, &directStatus}));
  ASSERT_TRUE(BlitSmooth(smooth, Rect{1, 2, 7, 7}, src, Rect{0, 0, 6, 5}, 200, nullptr,
                         {nullptr, &smoothStatus}));
  EXPECT_EQ(testing::PictureOf(smooth), testing::PictureOf(direct));
  EXPECT_EQ(smoothStatus, directStatus);
}

TEST(BlitSmooth, SkipsBlocksWhoseMaskIsClearAndPixelsOutsideTheClip) {
  const ImageSurface src = testing::PackedOf(Picture{2, 2, {A, B, C, D}, {0, 0, 0, 0}});
  ImageSurface dst = testing::SolidPacked(4, 4, kBlack);
  Rect out;
  std::uint8_t status = 9;
  // The target hangs over the left, right and bottom edges. The rectangle is cut to the surface
  // even though no pixel was drawn.
  ASSERT_TRUE(
      BlitSmooth(dst, Rect{-1, 0, 7, 8}, src, Rect{0, 0, 2, 2}, 255, nullptr, {&out, &status}));
  EXPECT_EQ(status, blit_status::kNothingDrawn);
  EXPECT_EQ(out, (Rect{0, 0, 4, 4}));

  const ImageSurface opaque = testing::PackedOf(Picture{2, 2, {A, B, C, D}, {}});
  const Rect clip{0, 0, 1, 1};
  ASSERT_TRUE(
      BlitSmooth(dst, Rect{0, 0, 4, 4}, opaque, Rect{0, 0, 2, 2}, 255, &clip, {&out, &status}));
  EXPECT_EQ(PixelOf(dst, 0, 0), A);
  // Tests the clip only because the first call left dst black.
  EXPECT_EQ(PixelOf(dst, 1, 0), kBlack);
  EXPECT_EQ(status, blit_status::kReplaced);
}

}  // namespace
}  // namespace ruvo
