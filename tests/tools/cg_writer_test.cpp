/*
 * Encodes pictures made in memory as CG00 and CG01, reads them back with ReadCg00 and ReadCg01,
 * and compares pixels, masks and stored sizes. MakePicture supplies pixels whose leading run of
 * one colour is chosen by the case, which steers the CG00 coder between repeats and literals.
 * Sizes and masks that do not fit must raise ToolError.
 */
#include "common/cg_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/cg_header.h"
#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

// The first `sameRun` pixels are all (seed, seed ^ 0x55, seed). After them the first byte moves on
// by 7 for each pixel, modulo 256, so neighbours differ and form no further run. With seed 9 and
// no run, pixel 1 is (16, 69, 0).
RgbPicture MakePicture(std::uint32_t w, std::uint32_t h, std::uint8_t seed, std::size_t sameRun) {
  RgbPicture p{w, h, {}, std::nullopt};
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    const bool same = i < sameRun;
    const auto v = static_cast<std::uint8_t>(same ? seed : seed + i * 7);
    p.rgb.insert(p.rgb.end(), {v, static_cast<std::uint8_t>(v ^ 0x55),
                               static_cast<std::uint8_t>(same ? seed : i >> 3)});
  }
  return p;
}

struct Cg00Case {
  std::uint32_t width, height;
  std::size_t sameRun;  // leading pixels of one colour
  bool withMask;
};

class Cg00Writer : public ::testing::TestWithParam<Cg00Case> {};

TEST_P(Cg00Writer, DecodesBackToThePictureAndMask) {
  const Cg00Case& c = GetParam();
  const RgbPicture picture = MakePicture(c.width, c.height, 9, c.sameRun);
  Bytes mask;
  if (c.withMask) {
    for (std::size_t i = 0; i < std::size_t{c.width} * c.height; ++i) {
      // The mask changes at the same pixel as the picture: opaque 255 through the run, then steps
      // of 3 modulo 256.
      mask.push_back(static_cast<std::uint8_t>(i < c.sameRun ? 255 : i * 3));
    }
  }
  const Cg00Contents read = ReadCg00(EncodeCg00(picture, mask, "test"));
  EXPECT_EQ(read.width, c.width);
  EXPECT_EQ(read.height, c.height);
  EXPECT_EQ(read.pixelPartSize, 40 + PixelRowStride(c.width) * c.height + 4);
  EXPECT_EQ(read.maskSize, c.withMask ? c.width * c.height : 0u);
  EXPECT_EQ(read.rgb, picture.rgb);
  EXPECT_EQ(read.mask, mask);
}

// The large shapes cross the length limit of a code: 0x2003 x 4 is 32780 pixels, 32774 of them
// alike and six different, while 0x2002 x 4 gives 32776 pixels without a repeat.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Cg00Writer,
    ::testing::Values(Cg00Case{1, 1, 0, false}, Cg00Case{5, 2, 0, true},
                      Cg00Case{3, 2, 6, true},            // one repeat run
                      Cg00Case{7, 3, 4, false},           // repeat, then literals
                      Cg00Case{0x2003, 4, 0x8006, true},  // run longer than a code
                      Cg00Case{0x2002, 4, 0, false},      // literal longer than a code
                      Cg00Case{kMaxPictureSide, 1, 0, false}));

TEST(Cg00Writer, UniformPictureIsOneRepeatRun) {
  const Bytes file = EncodeCg00(MakePicture(4, 4, 1, 16), {}, "test");
  // After the first 80 bytes comes a single code: a two-byte count of 16 and one three-byte pixel.
  ASSERT_EQ(file.size(), 80u + 5u);
  EXPECT_EQ(ReadLe(file, 80, 2), 16u);
}

TEST(Cg00Writer, RefusesSizesTheRuntimeRefuses) {
  for (const auto& [w, h] :
       {std::pair{0u, 1u}, std::pair{1u, 0x10000u}, std::pair{0x10000u, 1u},
        std::pair{1u, kMaxPictureSide + 1}, std::pair{kMaxPictureSide + 1, 1u}}) {
    // The pixel buffer matches the stated size, so the refusal must come from the size and not
    // from a missing byte.
    RgbPicture p{w, h, Bytes(std::size_t{w} * h * 3), std::nullopt};
    EXPECT_THROW(EncodeCg00(p, {}, "big.png"), ToolError) << w << "x" << h;
  }
  // Three mask bytes cannot cover the four pixels of a 2 x 2 picture.
  EXPECT_THROW(EncodeCg00(MakePicture(2, 2, 0, 0), Bytes(3), "m.png"), ToolError);
}

TEST(Cg01Writer, PayloadsAreUpsideDownPngsWithScrambledHeads) {
  // Top row red, bottom row blue; mask 10, 20 over 30, 40.
  const RgbPicture picture{2, 2, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}, std::nullopt};
  const Bytes mask{10, 20, 30, 40};
  const Cg01Contents read = ReadCg01(EncodeCg01(picture, mask, "test"));
  ASSERT_EQ(read.picture.width, 2u);
  ASSERT_EQ(read.picture.height, 2u);
  // The blue bottom row comes first, as the payload is stored upside down.
  EXPECT_EQ(read.picture.rgb, (Bytes{0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0}));
  ASSERT_EQ(read.mask.rgb.size(), 12u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(read.mask.rgb[i * 3 + 2], (Bytes{30, 40, 10, 20}[i])) << "blue byte of pixel " << i;
  }
}

TEST(Cg01Writer, NoMaskGivesMaskLengthZero) {
  const Cg01Contents read = ReadCg01(EncodeCg01(MakePicture(3, 1, 0, 0), {}, "test"));
  EXPECT_EQ(read.maskLength, 0u);
  EXPECT_EQ(read.picture.width, 3u);
}

}  // namespace
}  // namespace ruvo::tools::test
