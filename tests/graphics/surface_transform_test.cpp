/*
 * Checks RotateSurface and TransformSurface on small pictures whose results can be worked out by
 * hand. The two take their arguments in opposite order, source first for RotateSurface and
 * destination first for TransformSurface, and they turn in opposite directions, counter-clockwise
 * and clockwise. Pictures go in through PackedOf or DecodedOf and are read back through PictureOf,
 * PixelOf and GetMaskValue. Failure differs too: a refused rotation leaves the destination as it
 * was, while TransformSurface releases it when the requested size cannot be drawn.
 */
#include "graphics/surface_transform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "graphics/surface_helpers.h"

namespace ruvo {
namespace {

using testing::Bgr;
using testing::Picture;
using testing::PixelOf;

ImageSurface DecodedOf(const Picture& p) {
  ImageSurface s;
  // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and this
  // function has to return a surface.
  EXPECT_TRUE(CreateGdipSurface(s, static_cast<std::uint32_t>(p.width),
                                static_cast<std::uint32_t>(p.height), !p.mask.empty()));
  testing::PaintPicture(s, p);
  return s;
}

TEST(RotatedSizeOf, BoundsTheTurnedPicture) {
  // The size is the bounding box rounded to the nearest integer. For 640 x 480 at 30 degrees the
  // width is 640 * 0.866 + 480 * 0.5 = 794.3, giving 794, and the height is 640 * 0.5 + 480 *
  // 0.866 = 735.7, giving 736.
  const struct {
    int w, h;
    double angle;
    int outW, outH;
  } cases[] = {{3, 2, 0, 3, 2},   {4, 2, 90, 2, 4},     {4, 2, -90, 2, 4},
               {5, 3, 180, 5, 3}, {10, 10, 45, 14, 14}, {640, 480, 30, 794, 736}};
  for (const auto& c : cases) {
    const RotatedSize size = RotatedSizeOf(c.w, c.h, c.angle);
    EXPECT_EQ(size.width, c.outW) << c.angle;
    EXPECT_EQ(size.height, c.outH) << c.angle;
  }
}

TEST(RotateSurface, ByZeroDegreesCopiesWithAnOpaqueMask) {
  const Picture picture = testing::Gradient(3, 2, false);
  ImageSurface turned;
  ASSERT_TRUE(RotateSurface(testing::PackedOf(picture), turned, 0));
  Picture expected = picture;
  // The source has no mask, yet the turned surface gets one: 3 * 2 = 6 values, opaque where the
  // source covers the result.
  expected.mask.assign(6, 255);
  EXPECT_EQ(testing::PictureOf(turned), expected);
  EXPECT_EQ(turned.header->overhangX, 0);
  EXPECT_FALSE(IsDecodedSurface(turned));
}

TEST(RotateSurface, TurnsCounterClockwiseInFixedPoint) {
  // 90 degrees: destination (i, j) takes source (4 - j, i); row 0 falls outside the source.
  const Picture picture = testing::Gradient(4, 2, true);
  ImageSurface turned;
  ASSERT_TRUE(RotateSurface(testing::PackedOf(picture), turned, 90));
  ASSERT_EQ(StoredWidth(turned), 2);
  ASSERT_EQ(StoredHeight(turned), 4);
  EXPECT_EQ(turned.header->width, 2);
  EXPECT_EQ(turned.header->height, 4);
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 2; ++i) {
      // Row 0 would read source column 4, one past the last, so it stays clear. Rows 1 to 3 read
      // columns 3, 2 and 1, which means source column 0 does not appear in the result.
      if (j == 0) {
        EXPECT_EQ(GetMaskValue(turned, i, j), 0);
        continue;
      }
      EXPECT_EQ(PixelOf(turned, i, j), picture.At(4 - j, i)) << i << "," << j;
      EXPECT_EQ(GetMaskValue(turned, i, j), picture.mask[static_cast<std::size_t>(i * 4 + 4 - j)]);
    }
  }
  // The overhang keeps the centre in place: half the turned size less half the source size, 2 / 2
  // - 4 / 2 = -1 across and 4 / 2 - 2 / 2 = 1 down.
  EXPECT_EQ(turned.header->overhangX, 1 - 2);
  EXPECT_EQ(turned.header->overhangY, 2 - 1);
}

TEST(RotateSurface, PlacesTheStoredBlockAtItsOrigin) {
  // A 1 x 1 block at (2, 1) of a 4 x 3 logical picture stays there when not turned.
  ImageSurface src = testing::PackedOf(Picture{1, 1, {{7, 8, 9}}, {}});
  // From here the header describes a logical picture larger than the single stored pixel. The
  // result is stored at the full logical width of 4, with a clear mask where the block does not
  // reach.
  src.header->originX = 2;
  src.header->originY = 1;
  src.header->width = 4;
  src.header->height = 3;
  src.header->overhangX = 5;
  ImageSurface turned;
  ASSERT_TRUE(RotateSurface(src, turned, 360));
  ASSERT_EQ(StoredWidth(turned), 4);
  EXPECT_EQ(PixelOf(turned, 2, 1), (Bgr{7, 8, 9}));
  EXPECT_EQ(GetMaskValue(turned, 2, 1), 255);
  EXPECT_EQ(GetMaskValue(turned, 1, 1), 0);
  EXPECT_EQ(turned.header->overhangX, 2 - 5 - 2);
}

// Overhangs come from picture files: extreme ones are held to the range the screen rectangles
// keep them in instead of overflowing.
TEST(RotateSurface, ExtremeOverhangsAreClamped) {
  constexpr std::int32_t kLimit = 1 << 24;
  const struct {
    // Negating INT32_MIN does not fit in 32 bits, so that row fails if the overhang is negated
    // before it is widened or clamped. The rows one step beyond kLimit check the edge of the
    // range, and 1000 checks that ordinary values pass unchanged.
    std::int32_t overhang;
    std::int32_t turned;  // of a 4 x 4 picture turned by 0 degrees: 2 - overhang - 2
  } cases[] = {{INT32_MIN, kLimit},   {INT32_MAX, -kLimit},  {-kLimit, kLimit},
               {kLimit + 1, -kLimit}, {-kLimit - 1, kLimit}, {1000, -1000}};
  for (const auto& c : cases) {
    ImageSurface src = testing::PackedOf(testing::Gradient(4, 4, false));
    src.header->overhangX = c.overhang;
    src.header->overhangY = c.overhang;
    ImageSurface turned;
    ASSERT_TRUE(RotateSurface(src, turned, 0));
    EXPECT_EQ(turned.header->overhangX, c.turned) << c.overhang;
    EXPECT_EQ(turned.header->overhangY, c.turned) << c.overhang;
  }
}

TEST(RotateSurface, RefusesScreenBuffersAndEmptySources) {
  // The screen surface is refused twice, first while it is still empty and then as a DIB. The
  // coloured pixel in dst shows that neither refusal touched the destination.
  ImageSurface screen, dst = testing::SolidPacked(1, 1, {1, 1, 1});
  EXPECT_FALSE(RotateSurface(screen, dst, 10));
  ASSERT_TRUE(CreateDibSurface(screen, 2, 2));
  EXPECT_FALSE(RotateSurface(screen, dst, 10));
  EXPECT_EQ(PixelOf(dst, 0, 0), (Bgr{1, 1, 1}));
}

TEST(TransformSurface, AtTheSameSizeCopiesIntoADecodedPicture) {
  const Picture picture = testing::Gradient(5, 3, false);
  for (const bool decoded : {false, true}) {
    const ImageSurface src = decoded ? DecodedOf(picture) : testing::PackedOf(picture);
    ImageSurface dst;
    int w = 0, h = 0;
    // The transform lists output width and height, source x, y, width and height, then the angle
    // and the interpolation mode. The result is a decoded surface whichever kind the source was.
    ASSERT_TRUE(TransformSurface(dst, src, &w, &h, SurfaceTransform{5, 3, 0, 0, 5, 3, 0, 0}));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_TRUE(IsDecodedSurface(dst));
    EXPECT_TRUE(HasMagic(*dst.header, kCg01Magic));
    EXPECT_EQ(testing::PictureOf(dst), picture);
  }
}

TEST(TransformSurface, ScalesASourceRectangle) {
  const Picture picture = testing::Gradient(4, 3, false);
  ImageSurface dst;
  ASSERT_TRUE(TransformSurface(dst, DecodedOf(picture), nullptr, nullptr,
                               SurfaceTransform{4, 2, 1, 1, 2, 1, 0, 0}));
  // Two source columns fill four output columns, so x / 2 repeats each twice: columns 1, 1, 2, 2.
  // The single source row 1 fills both output rows.
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(PixelOf(dst, x, 0), picture.At(1 + x / 2, 1));
    EXPECT_EQ(PixelOf(dst, x, 1), picture.At(1 + x / 2, 1));
  }
}

TEST(TransformSurface, TurnsClockwiseAboutTheRectanglesCentreAndCutsWhatFallsOutside) {
  // 4 x 2 turned by 90 degrees about (2, 1): only column 1 of the 2 x 4 result is covered.
  Picture picture = testing::Gradient(4, 2, false);
  ImageSurface src = DecodedOf(picture);
  // The mask is what tells uncovered pixels from drawn ones in the checks below.
  AddOpaqueMask(src);
  ImageSurface dst;
  int w = 0, h = 0;
  ASSERT_TRUE(TransformSurface(dst, src, &w, &h, SurfaceTransform{4, 2, 0, 0, 4, 2, 90, 0}));
  ASSERT_EQ(w, 2);
  ASSERT_EQ(h, 4);
  ASSERT_TRUE(HasMask(dst));
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(GetMaskValue(dst, 0, y), 0) << y;
    // Row 3 would read source column 1 + 3 = 4, outside the 4 wide source, so its mask stays 0.
    EXPECT_EQ(GetMaskValue(dst, 1, y), y < 3 ? 255 : 0) << y;
  }
  // Destination (1, y) turns back to source (1 + y, 1) ... the column reads the source's lower row.
  EXPECT_EQ(PixelOf(dst, 1, 0), picture.At(1, 1));
  EXPECT_EQ(PixelOf(dst, 1, 2), picture.At(3, 1));
}

TEST(TransformSurface, LeavesTheCornersOfATurnedSquareClear) {
  Picture white{10, 10, std::vector<Bgr>(100, Bgr{255, 255, 255}),
                std::vector<std::uint8_t>(100, 255)};
  ImageSurface dst;
  ASSERT_TRUE(TransformSurface(dst, DecodedOf(white), nullptr, nullptr,
                               SurfaceTransform{10, 10, 0, 0, 10, 10, 45, 4}));
  // The side is 10 * 1.414 = 14.1, stored as 14, but the turn is about (5, 5), the centre of the
  // source rectangle. The turned square covers points whose horizontal and vertical distances from
  // there add up to at most 7.07. The centre of pixel (5, 12) is 0.5 + 7.5 = 8 away, so it is
  // clear.
  ASSERT_EQ(StoredWidth(dst), 14);
  EXPECT_EQ(GetMaskValue(dst, 0, 0), 0);
  EXPECT_EQ(GetMaskValue(dst, 5, 5), 255);
  EXPECT_EQ(PixelOf(dst, 5, 5), (Bgr{255, 255, 255}));
  EXPECT_EQ(GetMaskValue(dst, 9, 1), 0);
  EXPECT_EQ(GetMaskValue(dst, 5, 12), 0);
}

TEST(TransformSurface, InterpolatesWithinATolerance) {
  // A horizontal ramp scaled 4 times: every mode but nearest follows the ramp between centres.
  Picture ramp{4, 1, {{0, 0, 0}, {60, 60, 60}, {120, 120, 120}, {180, 180, 180}}, {}};
  for (const int mode : {1, 2, 3, 4, 5, 6, 7, 42}) {
    ImageSurface dst;
    ASSERT_TRUE(TransformSurface(dst, DecodedOf(ramp), nullptr, nullptr,
                                 SurfaceTransform{16, 1, 0, 0, 4, 1, 0, mode}));
    // Output 2 to 13 lies between the first and last source centres, so edge handling plays no
    // part. At x = 2 the source position is 2.5 / 4 - 0.5 = 0.125, which gives 7.5.
    for (int x = 2; x < 14; ++x) {
      const double expected = 60 * ((x + 0.5) / 4 - 0.5);
      EXPECT_LE(std::abs(PixelOf(dst, x, 0).b - expected), 8) << "mode " << mode << " x " << x;
    }
  }
  ImageSurface nearest;
  ASSERT_TRUE(TransformSurface(nearest, DecodedOf(ramp), nullptr, nullptr,
                               SurfaceTransform{16, 1, 0, 0, 4, 1, 0, 0}));
  // Output 7 falls in source column 7 / 4 = 1, so nearest gives exactly 60 where the ramp would be
  // at 82.5.
  EXPECT_EQ(PixelOf(nearest, 7, 0).b, 60);
}

TEST(TransformSurface, HighQualityModesAverageWhenShrinking) {
  Picture checker{8, 8, {}, {}};
  // Adding i / 8 shifts each row by one; without it the even row length would give vertical
  // stripes. Each output pixel then covers 4 x 4 source pixels, half of them white, with an
  // average of 127.5.
  for (int i = 0; i < 64; ++i)
    checker.pixels.push_back((i + i / 8) % 2 ? Bgr{255, 255, 255} : Bgr{});
  ImageSurface dst;
  ASSERT_TRUE(TransformSurface(dst, DecodedOf(checker), nullptr, nullptr,
                               SurfaceTransform{2, 2, 0, 0, 8, 8, 0, 7}));
  EXPECT_NEAR(PixelOf(dst, 0, 0).b, 128, 12);
  EXPECT_NEAR(PixelOf(dst, 1, 1).g, 128, 12);
}

TEST(TransformSurface, ReleasesTheDestinationWhenItCannotDraw) {
  const ImageSurface src = DecodedOf(testing::Gradient(2, 2, false));
  ImageSurface dst = testing::SolidPacked(1, 1, {});
  EXPECT_FALSE(
      TransformSurface(dst, src, nullptr, nullptr, SurfaceTransform{0, 2, 0, 0, 2, 2, 0, 0}));
  EXPECT_FALSE(IsLoaded(dst));
  // The destination is made anew before each attempt, because the failed call before it has
  // released the surface. The empty source at the end is the exception: that call fails and leaves
  // the destination loaded.
  dst = testing::SolidPacked(1, 1, {});
  EXPECT_FALSE(
      TransformSurface(dst, src, nullptr, nullptr, SurfaceTransform{20000, 2, 0, 0, 2, 2, 0, 0}));
  EXPECT_FALSE(IsLoaded(dst));
  dst = testing::SolidPacked(1, 1, {});
  EXPECT_FALSE(TransformSurface(dst, ImageSurface{}, nullptr, nullptr,
                                SurfaceTransform{2, 2, 0, 0, 2, 2, 0, 0}));
  EXPECT_TRUE(IsLoaded(dst));
}

TEST(TransformSurface, MayRenderASurfaceIntoItself) {
  const Picture picture = testing::Gradient(3, 3, false);
  ImageSurface s = DecodedOf(picture);
  // Source and destination are the same object, so the source pixels must be read before the
  // destination is replaced.
  ASSERT_TRUE(TransformSurface(s, s, nullptr, nullptr, SurfaceTransform{3, 3, 0, 0, 3, 3, 0, 0}));
  EXPECT_EQ(testing::PictureOf(s), picture);
}

}  // namespace
}  // namespace ruvo
