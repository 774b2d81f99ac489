/*
 * Checks the unscaled blits: BlitAlpha and BlitTone mix a source into a destination, while
 * BlitCopyRect and CopyWholeImage copy it. Tests build small surfaces, draw once or twice and
 * compare single pixels or whole pictures. The optional outputs tell the covered rectangle and how
 * pixels were drawn. The boolean result is separate from both: an empty area still returns true,
 * and an empty surface returns false.
 */
#include "graphics/blit.h"

#include <gtest/gtest.h>

#include "graphics/surface_helpers.h"

namespace ruvo {
namespace {

using testing::Bgr;
using testing::Picture;
using testing::PixelOf;

const Bgr kBlack{0, 0, 0};
const Bgr kWhite{255, 255, 255};

// The status follows the result and not just the alpha: half alpha over an equal colour counts as
// replaced. Black towards white at 128 gives 255 * 128 / 256 = 127, rounded down. The rectangle is
// reported even at alpha 0, where nothing is drawn.
TEST(BlitAlpha, ReportsHowPixelsWereDrawn) {
  const struct {
    std::uint8_t alpha;
    Bgr dst, src, out;
    std::uint8_t status;
  } cases[] = {
      {0, kBlack, kWhite, kBlack, blit_status::kNothingDrawn},
      {255, kBlack, kWhite, kWhite, blit_status::kReplaced},
      {128, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, blit_status::kReplaced},
      {128, kBlack, kWhite, {127, 127, 127}, blit_status::kBlended},
  };
  for (const auto& c : cases) {
    ImageSurface dst = testing::SolidPacked(3, 2, c.dst);
    const ImageSurface src = testing::SolidPacked(3, 2, c.src);
    Rect out;
    std::uint8_t status = 99;
    ASSERT_TRUE(BlitAlpha(dst, 0, 0, src, Rect{0, 0, 3, 2}, c.alpha, {&out, &status}));
    EXPECT_EQ(status, c.status) << "alpha " << int{c.alpha};
    EXPECT_EQ(out, (Rect{0, 0, 3, 2}));
    EXPECT_EQ(PixelOf(dst, 2, 1), c.out) << "alpha " << int{c.alpha};
  }
}

TEST(BlitAlpha, WeighsByAlphaTimesMaskOver256) {
  // Mask values 0, 128, 255 and alpha 255 give weights 0, 127 and 254.
  const Picture picture{3, 1, {kWhite, kWhite, kWhite}, {0, 128, 255}};
  // Both ways of storing a masked picture, GDI+ and packed, must give the same weights.
  for (const bool decoded : {false, true}) {
    ImageSurface src;
    if (decoded) {
      ASSERT_TRUE(CreateGdipSurface(src, 3, 1, true));
      testing::PaintPicture(src, picture);
    } else {
      src = testing::PackedOf(picture);
    }
    ImageSurface dst = testing::SolidPacked(3, 1, kBlack);
    std::uint8_t status = 0;
    ASSERT_TRUE(BlitAlpha(dst, 0, 0, src, Rect{0, 0, 3, 1}, 255, {nullptr, &status}));
    EXPECT_EQ(PixelOf(dst, 0, 0), kBlack);
    EXPECT_EQ(PixelOf(dst, 1, 0), (Bgr{126, 126, 126}));
    // A masked pixel never reaches full white: weight 254 gives 255 * 254 / 256 = 253. Without a
    // mask, alpha 255 replaces the pixel exactly.
    EXPECT_EQ(PixelOf(dst, 2, 0), (Bgr{253, 253, 253}));
    EXPECT_EQ(status, blit_status::kBlended);
    dst = testing::SolidPacked(3, 1, kBlack);
    ASSERT_TRUE(BlitAlpha(dst, 0, 0, src, Rect{0, 0, 3, 1}, 4, {nullptr, &status}));
    EXPECT_EQ(PixelOf(dst, 1, 0), (Bgr{1, 1, 1}));  // weight 4 * 128 / 256 = 2
    EXPECT_EQ(PixelOf(dst, 2, 0), (Bgr{2, 2, 2}));  // weight 4 * 255 / 256 = 3
  }
}

TEST(BlitAlpha, ClipsToBothSurfaces) {
  const Picture picture = testing::Gradient(3, 3, false);
  const ImageSurface src = testing::PackedOf(picture);
  // Cutting the source moves the drawing position with it. In the last case the source starts at
  // (-2, -1), so two columns and one row are lost, and the remaining 2 x 2 pixels land at (2, 1)
  // instead of (0, 0). In the third, {1, 1, 9, 9} is cut to the picture's 2 x 2 remainder.
  const struct {
    int x, y;
    Rect srcRect, covered;
    int srcX, srcY;  // the source pixel that lands on the covered rectangle's top-left corner
  } cases[] = {
      {-1, -2, {0, 0, 3, 3}, {0, 0, 2, 1}, 1, 2},
      {3, 3, {0, 0, 3, 3}, {3, 3, 4, 4}, 0, 0},
      {1, 0, {1, 1, 9, 9}, {1, 0, 3, 2}, 1, 1},
      {0, 0, {-2, -1, 2, 2}, {2, 1, 4, 3}, 0, 0},
  };
  for (const auto& c : cases) {
    ImageSurface dst = testing::SolidPacked(4, 4, kBlack);
    Rect out;
    std::uint8_t status = 0;
    ASSERT_TRUE(BlitAlpha(dst, c.x, c.y, src, c.srcRect, 255, {&out, &status}));
    EXPECT_EQ(out, c.covered) << c.x << "," << c.y;
    EXPECT_EQ(status, blit_status::kReplaced);
    EXPECT_EQ(PixelOf(dst, c.covered.left, c.covered.top), picture.At(c.srcX, c.srcY))
        << c.x << "," << c.y;
    // Counting changed pixels catches writes outside the covered rectangle. It needs a gradient
    // without black pixels in the drawn part, since a black one would look untouched.
    int drawn = 0;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) drawn += !(PixelOf(dst, x, y) == kBlack);
    }
    EXPECT_EQ(drawn, c.covered.Width() * c.covered.Height()) << c.x << "," << c.y;
  }
}

TEST(BlitAlpha, ReportsAnEmptyAreaOutsideTheDestination) {
  ImageSurface dst = testing::SolidPacked(4, 4, kBlack);
  const ImageSurface src = testing::SolidPacked(3, 3, kWhite);
  for (const Rect srcRect : {Rect{0, 0, 3, 3}, Rect{5, 5, 9, 9}, Rect{2, 2, 2, 3}}) {
    Rect out{1, 1, 1, 1};
    std::uint8_t status = 0;
    // Only the first rectangle lies inside the source, so it is the position 10 that pushes it off
    // the destination; the other two are empty in the source already.
    const int x = srcRect.left == 0 ? 10 : 0;
    ASSERT_TRUE(BlitAlpha(dst, x, 0, src, srcRect, 255, {&out, &status}));
    EXPECT_EQ(status, blit_status::kEmptyArea);
    EXPECT_EQ(out, Rect{});
  }
}

TEST(BlitAlpha, PlacesTheStoredBlockAtItsOrigin) {
  // A 2 x 1 block stored at (3, 1) of a 6 x 4 logical picture.
  ImageSurface src = testing::PackedOf(Picture{2, 1, {kWhite, {1, 2, 3}}, {}});
  src.header->originX = 3;
  src.header->originY = 1;
  src.header->width = 6;
  src.header->height = 4;
  ImageSurface dst = testing::SolidPacked(8, 8, kBlack);
  Rect out;
  // The source rectangle is in logical coordinates, so stored pixel (0, 0) sits at (3, 1) and
  // lands at (4, 2). Only the stored block is reported as covered, not the whole 6 x 4 picture.
  ASSERT_TRUE(BlitAlpha(dst, 1, 1, src, Rect{0, 0, 6, 4}, 255, {&out, nullptr}));
  EXPECT_EQ(out, (Rect{4, 2, 6, 3}));
  EXPECT_EQ(PixelOf(dst, 5, 2), (Bgr{1, 2, 3}));
}

TEST(Blits, RefuseEmptySurfaces) {
  ImageSurface empty;
  ImageSurface picture = testing::SolidPacked(2, 2, kWhite);
  const Rect r{0, 0, 2, 2};
  EXPECT_FALSE(BlitAlpha(empty, 0, 0, picture, r, 255));
  EXPECT_FALSE(BlitAlpha(picture, 0, 0, empty, r, 255));
  EXPECT_FALSE(BlitCopyRect(picture, 0, 0, empty, r));
  EXPECT_FALSE(BlitScaled(picture, r, empty, r, 255, nullptr));
  EXPECT_FALSE(BlitSmooth(empty, r, picture, r, 255, nullptr));
  EXPECT_FALSE(BlitMask(picture, 0, 0, empty, r, MaskTransition{}));
}

TEST(BlitTone, AppliesTheToneAtItsStage) {
  const Tone redder{0, 0, 0, 100, 0, 0, 100, 100, 100};
  const Bgr grey{100, 100, 100};
  // At the Source stage black becomes (0, 0, 100) before the blend, so red stays at 100 while blue
  // and green fall to 50. At the Destination stage the blend gives 50 everywhere first, and red
  // then rises by the full 100, unweakened by the alpha.
  const struct {
    ToneStage stage;
    Bgr out;
  } cases[] = {
      {ToneStage::Source, {50, 50, 100}},       // (0, 0, 100) + tone = (0, 0, 200), then half way
      {ToneStage::Destination, {50, 50, 150}},  // half way to (50, 50, 50), then + tone
  };
  for (const auto& c : cases) {
    ImageSurface dst = testing::SolidPacked(2, 1, grey);
    const ImageSurface src = testing::SolidPacked(2, 1, {0, 0, 0});
    std::uint8_t status = 0;
    ASSERT_TRUE(
        BlitTone(dst, 0, 0, src, Rect{0, 0, 2, 1}, 128, redder, c.stage, {nullptr, &status}));
    EXPECT_EQ(PixelOf(dst, 1, 0), c.out);
    EXPECT_EQ(status, blit_status::kBlended);
  }
}

// The offset of 1 pushes the last source column off the destination, so clipping is compared along
// with the blending.
TEST(BlitTone, WithANeutralToneBlendsLikeBlitAlpha) {
  const Picture picture = testing::Gradient(5, 4, true);
  ImageSurface a = testing::PackedOf(testing::Gradient(5, 4, false)),
               b = testing::PackedOf(testing::Gradient(5, 4, false));
  const ImageSurface src = testing::PackedOf(picture);
  ASSERT_TRUE(BlitAlpha(a, 1, 0, src, Rect{0, 0, 5, 4}, 200));
  ASSERT_TRUE(BlitTone(b, 1, 0, src, Rect{0, 0, 5, 4}, 200, Tone{}, ToneStage::Destination));
  EXPECT_EQ(testing::PictureOf(a), testing::PictureOf(b));
}

TEST(BlitCopyRect, CopiesOnlyWhatLiesInBothSurfaces) {
  const Picture picture = testing::Gradient(3, 3, true);
  ImageSurface src = testing::PackedOf(picture);
  src.header->originX = 5;  // ignored by the opaque copy
  ImageSurface dst;
  ASSERT_TRUE(CreatePackedSurface(dst, 4, 4, true));
  Rect out;
  // The source is first cut to its 3 x 3 pixels, which moves the top from 1 to 3; then the left
  // edge at -1 costs a column and the bottom edge two rows. What remains is {0, 3, 2, 4}, starting
  // with source pixel (1, 0).
  ASSERT_TRUE(BlitCopyRect(dst, -1, 1, src, Rect{0, -2, 30, 30}, {&out, nullptr}));
  EXPECT_EQ(out, (Rect{0, 3, 2, 4}));
  EXPECT_EQ(PixelOf(dst, 0, 3), picture.At(1, 0));
  EXPECT_EQ(PixelOf(dst, 1, 3), picture.At(2, 0));
  EXPECT_EQ(PixelOf(dst, 0, 2), kBlack);
  EXPECT_EQ(GetMaskValue(dst, 0, 3), 0);  // colour only
}

TEST(CopyWholeImage, NeedsTwoMasklessSurfacesOfOneSize) {
  const ImageSurface src = testing::PackedOf(testing::Gradient(3, 2, false));
  ImageSurface screen;
  ASSERT_TRUE(CreateDibSurface(screen, 3, 2));
  ASSERT_TRUE(CopyWholeImage(screen, src));
  EXPECT_EQ(testing::PictureOf(screen), testing::Gradient(3, 2, false));
  ImageSurface other;
  ASSERT_TRUE(CreateDibSurface(other, 3, 3));
  // Differs in height alone, which is enough for a refusal: the copy does not clip.
  EXPECT_FALSE(CopyWholeImage(other, src));
  EXPECT_FALSE(CopyWholeImage(screen, testing::PackedOf(testing::Gradient(3, 2, true))));
  EXPECT_FALSE(CopyWholeImage(screen, ImageSurface{}));
}

}  // namespace
}  // namespace ruvo
