#include "common/cg_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/project_keys.h"
#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

// An independent reading of a "RUVOCG00" file back into top-down RGB rows and mask values.
struct Cg00Contents {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t pixelPartSize = 0;
  std::uint32_t maskSize = 0;
  Bytes rgb;
  Bytes mask;
};

Cg00Contents ReadCg00(const Bytes& file) {
  Cg00Contents c;
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "RUVOCG00");
  EXPECT_EQ(ReadLe(file, 8, 4), 0u);    // origin
  EXPECT_EQ(ReadLe(file, 16, 4), 0u);   // overhangX
  EXPECT_EQ(ReadLe(file, 20, 4), 0u);   // overhangY
  EXPECT_EQ(ReadLe(file, 32, 4), 0u);
  EXPECT_EQ(ReadLe(file, 36, 4), 0u);
  c.width = ReadLe(file, 12, 2);
  c.height = ReadLe(file, 14, 2);
  c.pixelPartSize = ReadLe(file, 24, 4);
  c.maskSize = ReadLe(file, 28, 4);
  const std::uint32_t stride = 3 * c.width + c.width % 4;
  const std::uint32_t infoHeader[] = {40, c.width, c.height};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadLe(file, 40 + 4 * i, 4), infoHeader[i]);
  EXPECT_EQ(ReadLe(file, 52, 2), 1u);
  EXPECT_EQ(ReadLe(file, 54, 2), 24u);
  EXPECT_EQ(ReadLe(file, 56, 4), 0u);
  EXPECT_EQ(ReadLe(file, 60, 4), stride * c.height);
  const std::size_t pixels = std::size_t{c.width} * c.height;
  std::size_t used = 0;
  const Bytes bgr = DecodeRuns(std::span(file).subspan(80), 3, pixels, used);
  c.rgb.resize(bgr.size());
  for (std::size_t i = 0; i < pixels && i * 3 + 2 < bgr.size(); ++i) {
    // stored bottom row first; put it back top-down
    const std::size_t row = c.height - 1 - i / c.width;
    const std::size_t at = (row * c.width + i % c.width) * 3;
    c.rgb[at] = bgr[i * 3 + 2];
    c.rgb[at + 1] = bgr[i * 3 + 1];
    c.rgb[at + 2] = bgr[i * 3];
  }
  std::size_t end = 80 + used;
  if (c.maskSize != 0) {
    std::size_t maskUsed = 0;
    const Bytes values = DecodeRuns(std::span(file).subspan(end), 1, c.maskSize, maskUsed);
    c.mask.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      c.mask[(c.height - 1 - i / c.width) * c.width + i % c.width] = values[i];
    }
    end += maskUsed;
  }
  EXPECT_EQ(end, file.size()) << "bytes after the streams";
  return c;
}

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

INSTANTIATE_TEST_SUITE_P(Shapes, Cg00Writer,
                         ::testing::Values(Cg00Case{1, 1, 0, false}, Cg00Case{5, 2, 0, true},
                                         Cg00Case{3, 2, 6, true},           // one repeat run
                                         Cg00Case{7, 3, 4, false},          // repeat, then literals
                                         Cg00Case{0x8005, 1, 0x8005, true},  // run longer than a code
                                         Cg00Case{0x8003, 1, 0, false}));   // literal longer than a code

TEST(Cg00Writer, UniformPictureIsOneRepeatRun) {
  const Bytes file = EncodeCg00(MakePicture(4, 4, 1, 16), {}, "test");
  ASSERT_EQ(file.size(), 80u + 5u);
  EXPECT_EQ(ReadLe(file, 80, 2), 16u);
}

TEST(Cg00Writer, RefusesSizesTheHeaderCannotHold) {
  for (const auto [w, h] : {std::pair{0u, 1u}, std::pair{1u, 0x10000u}, std::pair{0x10000u, 1u}}) {
    RgbPicture p{w, h, Bytes(std::size_t{w} * h * 3), std::nullopt};
    EXPECT_THROW(EncodeCg00(p, {}, "big.png"), ToolError) << w << "x" << h;
  }
  EXPECT_THROW(EncodeCg00(MakePicture(2, 2, 0, 0), Bytes(3), "m.png"), ToolError);
}

struct Cg01Contents {
  DecodedPng picture;
  DecodedPng mask;
  std::uint32_t maskLength = 0;
};

Cg01Contents ReadCg01(const Bytes& file) {
  Cg01Contents c;
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "RUVOCG01");
  const std::uint32_t pictureLength = ReadLe(file, 8, 4);
  c.maskLength = ReadLe(file, 12, 4);
  EXPECT_EQ(file.size(), 16u + pictureLength + c.maskLength);
  Bytes picture(file.begin() + 16, file.begin() + 16 + pictureLength);
  Bytes mask(file.begin() + 16 + pictureLength, file.end());
  EXPECT_NE(std::string(picture.begin() + 1, picture.begin() + 4), "PNG") << "head not scrambled";
  keys::ScrambleCg01Head(picture);
  c.picture = DecodePngBytes(picture);
  if (c.maskLength != 0) {
    keys::ScrambleCg01Head(mask);
    c.mask = DecodePngBytes(mask);
  }
  return c;
}

TEST(Cg01Writer, PayloadsAreUpsideDownPngsWithScrambledHeads) {
  // Top row red, bottom row blue; mask 10, 20 over 30, 40.
  const RgbPicture picture{2, 2, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}, std::nullopt};
  const Bytes mask{10, 20, 30, 40};
  const Cg01Contents read = ReadCg01(EncodeCg01(picture, mask, "test"));
  ASSERT_EQ(read.picture.width, 2u);
  ASSERT_EQ(read.picture.height, 2u);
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
