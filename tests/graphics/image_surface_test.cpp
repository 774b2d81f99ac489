/*
 * Checks how surfaces are laid out in memory, addressed, filled, cloned and released. Three
 * creators give three kinds: a packed block that holds headers, pixels and mask together, a
 * decoded surface whose planes lie outside its block, and a screen buffer with a header-only block
 * and no mask. Rows are stored bottom-up with a stride rounded up to four bytes, and the address
 * tests work out offsets from that. The creators clear their planes, and a refused creation leaves
 * the surface empty even if it held a picture before.
 */
#include "graphics/image_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "graphics/surface_helpers.h"

namespace ruvo {
namespace {

using testing::Bgr;

TEST(RowStride, RoundsRowsUpToFourBytes) {
  // The index is the width and the value is width * 3 rounded up to a multiple of 4: 3 pixels take
  // 9 bytes and give 12, 5 take 15 and give 16.
  const std::size_t expected[] = {0, 4, 8, 12, 12, 16};
  for (std::size_t w = 0; w < std::size(expected); ++w)
    EXPECT_EQ(RowStride(w), expected[w]) << "width " << w;
}

TEST(CreatePackedSurface, LaysOutOneCleanBlock) {
  ImageSurface s;
  ASSERT_TRUE(CreatePackedSurface(s, 5, 3, true));
  const std::size_t stride = 16;
  auto* base = reinterpret_cast<std::uint8_t*>(s.block.get());
  // For 5 x 3 this is 84 + 48 + 15 = 147 bytes.
  EXPECT_EQ(s.blockSize, 84 + stride * 3 + 15);
  EXPECT_TRUE(HasMagic(*s.header, kCg00Magic));
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(s.header), base);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(s.infoHeader), base + 40);
  EXPECT_EQ(s.pixels, base + 80);
  // The pixels end at 80 + 48 = 128 and the mask starts at 132, so four bytes lie between the
  // planes.
  EXPECT_EQ(s.mask, base + 84 + stride * 3);
  EXPECT_EQ(s.header->width, 5);
  EXPECT_EQ(s.header->height, 3);
  // The pixel part also counts the 40-byte info header and the four bytes before the mask: 48 + 44
  // = 92.
  EXPECT_EQ(s.header->pixelPartSize, stride * 3 + 44);
  EXPECT_EQ(s.header->maskSize, 15u);
  EXPECT_EQ(s.infoHeader->size, 40u);
  EXPECT_EQ(s.infoHeader->bitCount, 24);
  EXPECT_EQ(s.infoHeader->sizeImage, stride * 3);
  // The block's length is 40 + pixelPartSize + maskSize.
  EXPECT_EQ(s.blockSize, 40 + s.header->pixelPartSize + s.header->maskSize);
  EXPECT_TRUE(std::all_of(base + 80, base + s.blockSize, [](std::uint8_t b) { return b == 0; }));
}

TEST(Creators, ClearPixelsAndMask) {
  // The lambdas give the creators one signature; the screen buffer takes no mask argument.
  const std::function<bool(ImageSurface&)> creators[] = {
      [](ImageSurface& s) { return CreatePackedSurface(s, 7, 5, true); },
      [](ImageSurface& s) { return CreateGdipSurface(s, 7, 5, true); },
      [](ImageSurface& s) { return CreateDibSurface(s, 7, 5); },
  };
  for (const auto& create : creators) {
    ImageSurface s;
    ASSERT_TRUE(create(s));
    EXPECT_TRUE(
        std::all_of(s.pixels, s.pixels + Stride(s) * 5, [](std::uint8_t b) { return b == 0; }));
    if (HasMask(s)) {
      EXPECT_TRUE(
          std::all_of(s.mask, s.mask + s.header->maskSize, [](std::uint8_t b) { return b == 0; }));
    }
  }
}

TEST(Creators, RefuseSidesOverTheLimitAndLeaveTheSurfaceEmpty) {
  const std::function<bool(ImageSurface&, std::uint32_t, std::uint32_t)> creators[] = {
      [](ImageSurface& s, std::uint32_t w, std::uint32_t h) {
        return CreatePackedSurface(s, w, h, true);
      },
      [](ImageSurface& s, std::uint32_t w, std::uint32_t h) {
        return CreateGdipSurface(s, w, h, true);
      },
      [](ImageSurface& s, std::uint32_t w, std::uint32_t h) { return CreateDibSurface(s, w, h); },
  };
  for (const auto& create : creators) {
    ImageSurface s;
    // A successful creation comes first, so that the failing one has a picture to release.
    ASSERT_TRUE(create(s, 2, 2));
    EXPECT_FALSE(create(s, kMaxPictureSide + 1, 1));
    EXPECT_FALSE(IsLoaded(s));
    EXPECT_FALSE(create(s, 1, kMaxPictureSide + 1));
  }
}

TEST(CreateGdipSurface, KeepsPlanesOutsideTheBlock) {
  ImageSurface s;
  ASSERT_TRUE(CreateGdipSurface(s, 3, 2, true));
  // The block holds just the two 40-byte headers and four more bytes.
  EXPECT_EQ(s.blockSize, 84u);
  EXPECT_TRUE(HasMagic(*s.header, kCg01Magic));
  // With the planes outside the block, both sizes count plane bytes alone: 12 * 2 = 24, without
  // the 44 that a packed surface adds.
  EXPECT_EQ(s.header->pixelPartSize, 24u);
  EXPECT_EQ(s.header->maskSize, 24u);
  // Neighbouring mask values are three bytes apart, because the mask plane is laid out like a
  // 24-bit picture.
  EXPECT_EQ(MaskStep(s), 3u);
}

TEST(CreateDibSurface, HasAHeaderOnlyBlockAndNoMask) {
  ImageSurface s;
  ASSERT_TRUE(CreateDibSurface(s, 3, 2));
  EXPECT_EQ(s.blockSize, 40u);
  EXPECT_TRUE(HasMagic(*s.header, kCg00Magic));
  EXPECT_EQ(s.header->pixelPartSize, 24u);
  EXPECT_EQ(s.header->maskSize, 0u);
  EXPECT_FALSE(HasMask(s));
}

TEST(GetPixelAddress, CountsRowsFromTheTopOfABottomUpBlock) {
  ImageSurface s;
  ASSERT_TRUE(CreatePackedSurface(s, 5, 4, false));
  // The top row is the last of four in memory, at 16 * 3 = 48; the bottom row starts at offset 0,
  // so x = 2 there gives 6.
  EXPECT_EQ(GetPixelAddress(s, 0, 0), s.pixels + 16 * 3);
  EXPECT_EQ(GetPixelAddress(s, 2, 3), s.pixels + 6);
  EXPECT_EQ(GetPixelAddress(s, -1, 0), nullptr);
  EXPECT_EQ(GetPixelAddress(s, 5, 0), nullptr);
  EXPECT_EQ(GetPixelAddress(s, 0, 4), nullptr);
  EXPECT_EQ(GetPixelAddress(ImageSurface{}, 0, 0), nullptr);
}

TEST(GetMaskValue, IsZeroWithoutMaskOrOutside) {
  ImageSurface s;
  ASSERT_TRUE(CreatePackedSurface(s, 2, 2, false));
  EXPECT_EQ(GetMaskValue(s, 0, 0), 0);
  ASSERT_TRUE(CreatePackedSurface(s, 2, 2, true));
  ASSERT_TRUE(FillSurfaceMask(s, 200));
  EXPECT_EQ(GetMaskValue(s, 1, 1), 200);
  EXPECT_EQ(GetMaskValue(s, -1, 0), 0);
  // A value other than zero goes in, so the check shows that a read outside the picture overwrites
  // it with 0.
  std::uint8_t value = 7;
  EXPECT_EQ(ReadMaskValue(s, 2, 0, value), nullptr);
  EXPECT_EQ(value, 0);
}

TEST(GetMaskAddress, PointsIntoEitherKindOfMaskPlane) {
  ImageSurface packed, decoded;
  ASSERT_TRUE(CreatePackedSurface(packed, 3, 2, true));
  ASSERT_TRUE(CreateGdipSurface(decoded, 3, 2, true));
  // In a two-row mask, y = 0 is the second row in memory. Packed rows have 3 bytes and a step of
  // 1, decoded rows 12 bytes and a step of 3.
  EXPECT_EQ(GetMaskAddress(packed, 1, 0), packed.mask + 3 + 1);
  EXPECT_EQ(GetMaskAddress(decoded, 1, 0), decoded.mask + 12 + 3);
}

TEST(FillSurfaceRect, FillsOnlyTheInsidePart) {
  ImageSurface s = testing::SolidPacked(4, 3, {});
  // The right and bottom edges are exclusive, so on a 4 x 3 surface this rectangle is cut down to
  // columns 0 and 1 of rows 1 and 2. The colour has red in its high byte and blue in its low byte.
  EXPECT_TRUE(FillSurfaceRect(s, Rect{-2, 1, 2, 9}, 0x112233));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const Bgr expected = (x < 2 && y >= 1) ? Bgr{0x33, 0x22, 0x11} : Bgr{};
      EXPECT_EQ(testing::PixelOf(s, x, y), expected) << x << "," << y;
    }
  }
  // The right edge lies left of the left edge, so nothing is painted, yet the call still succeeds;
  // it fails for a surface that is not loaded.
  EXPECT_TRUE(FillSurfaceRect(s, Rect{3, 3, 1, 1}, 0xFFFFFF));
  EXPECT_EQ(testing::PixelOf(s, 3, 0), Bgr{});
  ImageSurface empty;
  EXPECT_FALSE(FillSurfaceRect(empty, Rect{0, 0, 1, 1}, 0));
}

TEST(FillSurfaceMask, NeedsAMask) {
  ImageSurface s;
  EXPECT_FALSE(FillSurfaceMask(s, 1));
  ASSERT_TRUE(CreateGdipSurface(s, 2, 2, false));
  EXPECT_FALSE(FillSurfaceMask(s, 1));
}

TEST(AddOpaqueMask, OnlyGivesADecodedSurfaceWithoutMaskOne) {
  ImageSurface decoded;
  ASSERT_TRUE(CreateGdipSurface(decoded, 3, 2, false));
  // There is no return value, so the caller has to ask HasMask whether a mask was added.
  AddOpaqueMask(decoded);
  ASSERT_TRUE(HasMask(decoded));
  EXPECT_EQ(decoded.header->maskSize, 24u);
  EXPECT_EQ(GetMaskValue(decoded, 2, 1), 255);

  ImageSurface masked;
  ASSERT_TRUE(CreateGdipSurface(masked, 3, 2, true));
  AddOpaqueMask(masked);
  // The existing mask keeps its zeros and is not overwritten with 255.
  EXPECT_EQ(GetMaskValue(masked, 0, 0), 0);

  ImageSurface packed;
  ASSERT_TRUE(CreatePackedSurface(packed, 3, 2, false));
  AddOpaqueMask(packed);
  EXPECT_FALSE(HasMask(packed));
}

TEST(CloneSurface, MakesAnIndependentCopy) {
  const testing::Picture picture = testing::Gradient(3, 2, true);
  for (const bool decoded : {false, true}) {
    ImageSurface source;
    if (decoded) {
      ASSERT_TRUE(CreateGdipSurface(source, 3, 2, true));
    } else {
      ASSERT_TRUE(CreatePackedSurface(source, 3, 2, true));
    }
    testing::PaintPicture(source, picture);
    source.name = "a.cg";
    ImageSurface copy;
    CloneSurface(copy, source);
    ASSERT_TRUE(IsLoaded(copy));
    EXPECT_EQ(testing::PictureOf(copy), picture);
    EXPECT_EQ(copy.name, "a.cg");
    EXPECT_NE(copy.mask, source.mask);
    EXPECT_EQ(IsDecodedSurface(copy), decoded);
    *GetMaskAddress(copy, 0, 0) = 1;
    // Writing to the copy's mask must not reach the source, which holds if the planes themselves
    // were copied and not just their addresses.
    EXPECT_EQ(GetMaskValue(source, 0, 0), picture.mask[0]);
  }
}

TEST(CloneSurface, LeavesTheDestinationEmptyForAScreenBuffer) {
  ImageSurface screen, copy;
  ASSERT_TRUE(CreateDibSurface(screen, 2, 2));
  // The destination holds a picture first, so the check shows that cloning a screen buffer
  // releases it and puts nothing in its place.
  ASSERT_TRUE(CreatePackedSurface(copy, 1, 1, false));
  CloneSurface(copy, screen);
  EXPECT_FALSE(IsLoaded(copy));
}

TEST(ReleaseSurface, EmptiesEveryKind) {
  ImageSurface s;
  ASSERT_TRUE(CreateDibSurface(s, 2, 2));
  ReleaseSurface(s);
  EXPECT_FALSE(IsLoaded(s));
  // The raw pointers have to be cleared together with their owners, or they would dangle into
  // freed planes.
  EXPECT_EQ(s.pixels, nullptr);
  EXPECT_EQ(s.dibSection, nullptr);
  ASSERT_TRUE(CreateGdipSurface(s, 2, 2, true));
  ReleaseSurface(s);
  EXPECT_EQ(s.mask, nullptr);
  EXPECT_EQ(s.gdipPlanes, nullptr);
}

}  // namespace
}  // namespace ruvo
