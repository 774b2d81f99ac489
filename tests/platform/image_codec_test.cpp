/*
 * Checks the reading of PNG, BMP and JPEG files held in memory into rows of blue, green, red
 * pixels, top row first. The files are built here or by shared helpers from small known pictures,
 * decoded, and compared pixel by pixel through ExpectPicture. The other half damages files or
 * makes their fields disagree, and expects an empty result. The side limit is passed with each
 * call, so a test can lower it.
 */
#include "platform/image_codec.h"

#include <gtest/gtest.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "graphics/picture_files.h"
#include "support/temp_folder.h"
#include "tools/tool_test_support.h"

namespace ruvo::platform {
namespace {

using testing::Bgr;
using testing::Bytes;
using testing::Picture;

constexpr std::uint32_t kMaxSide = 16384;

// Rows are padded, so the offset uses DecodedRowStride and not 3 * width. The caller has to keep x
// and y inside the image.
Bgr PixelOf(const DecodedImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.rows.data() + DecodedRowStride(image.width) * y + 3 * x;
  return {p[0], p[1], p[2]};
}

// The size checks are ASSERTs, which leave the function on failure, so the loop below never reads
// outside `rows`.
void ExpectPicture(const std::optional<DecodedImage>& image, const Picture& picture) {
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, static_cast<std::uint32_t>(picture.width));
  ASSERT_EQ(image->height, static_cast<std::uint32_t>(picture.height));
  ASSERT_EQ(image->rows.size(), DecodedRowStride(image->width) * image->height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x)
      EXPECT_EQ(PixelOf(*image, x, y), picture.At(x, y)) << x << "," << y;
  }
}

// A BMP with the given info header fields; `extra` (masks, palette) follows the header, `rows`
// are the file's rows in stored order.
Bytes Bmp(std::uint32_t headerSize, std::int32_t width, std::int32_t height, std::uint16_t bits,
          std::uint32_t compression, const Bytes& extra, const Bytes& rows,
          std::uint32_t colours = 0) {
  Bytes out{'B', 'M'};
  const std::uint32_t dataOffset = 14 + headerSize + static_cast<std::uint32_t>(extra.size());
  testing::PutU32(out, dataOffset + static_cast<std::uint32_t>(rows.size()));
  testing::PutU32(out, 0);
  testing::PutU32(out, dataOffset);
  testing::PutU32(out, headerSize);
  testing::PutU32(out, static_cast<std::uint32_t>(width));
  // A negative height keeps its bits through the cast; in a BMP it marks rows stored top first.
  testing::PutU32(out, static_cast<std::uint32_t>(height));
  testing::PutU16(out, 1);
  testing::PutU16(out, bits);
  testing::PutU32(out, compression);
  testing::PutU32(out, static_cast<std::uint32_t>(rows.size()));
  testing::PutU32(out, 0);
  testing::PutU32(out, 0);
  testing::PutU32(out, colours);
  testing::PutU32(out, 0);
  // The fields above make up 40 bytes; a longer header is filled up with zeros before `extra`
  // begins.
  out.resize(14 + headerSize, 0);
  testing::Append(out, extra);
  testing::Append(out, rows);
  return out;
}

Bytes Jpeg(const Picture& picture) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The library allocates the buffer and updates pointer and size by the time jpeg_finish_compress
  // returns, so the bytes are copied after that call. The caller frees the buffer with free.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = 3;
  // This libjpeg-turbo colour space takes the pixels in their own byte order. A row is passed as a
  // pointer to its first pixel, which needs Bgr to be three bytes without padding.
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < picture.height; ++y) {
    JSAMPROW row =
        const_cast<JSAMPROW>(&picture.pixels[static_cast<std::size_t>(y * picture.width)].b);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

TEST(DecodeImage, ReadsPngRowsTopFirst) {
  const Picture picture = testing::Gradient(5, 3, false);
  ExpectPicture(DecodeImage(testing::EncodePng(picture), kMaxSide), picture);
}

TEST(DecodeImage, DropsPngAlphaAndKeepsTheColours) {
  const Picture picture = testing::Gradient(3, 1, false);
  // The pixel with alpha 0 is the telling one: its colour must come through unchanged, neither
  // blackened nor blended.
  const std::uint8_t alpha[] = {0, 100, 255};
  ExpectPicture(DecodeImage(testing::EncodePng(picture, alpha), kMaxSide), picture);
}

// The tools' reading keeps the transparency beside the pixels the runtime's reading gives.
TEST(DecodePngWithAlpha, KeepsTheAlphaOrTheTransparentColourBesideTheSamePixels) {
  using tools::test::PngLayout;
  // An alpha of 16 bits keeps its high byte, so 0x80FF gives 0x80. A transparent colour must match
  // in full: 7,7,7 becomes 0 but 7,7,8 stays 255. It is compared before the samples shrink to 8
  // bits, as 0x0102 and 0x0103 share a high byte and still differ. A file without transparency
  // gives an empty list.
  const struct {
    const char* name;
    PngLayout layout;
    std::vector<std::uint16_t> samples;
    std::vector<std::uint8_t> alpha;
  } cases[] = {
      {"RGBA", {2, 1, 4, 8}, {1, 2, 3, 0, 4, 5, 6, 200}, {0, 200}},
      {"16-bit grey and alpha", {2, 1, 2, 16}, {0x1234, 0x80FF, 0xABCD, 0xFFFF}, {0x80, 0xFF}},
      {"RGB", {2, 1, 3, 8}, {1, 2, 3, 4, 5, 6}, {}},
      {"RGB with a transparent colour",
       {3, 1, 3, 8, 0, 7},
       {7, 7, 7, 7, 7, 8, 9, 9, 9},
       {0, 255, 255}},
      {"grey with a transparent grey", {2, 1, 1, 16, 0, 0x0102}, {0x0102, 0x0103}, {0, 255}},
  };
  testing::TempFolder folder;
  for (const auto& c : cases) {
    tools::test::WritePngSamples(folder / "a.png", c.layout, c.samples);
    const Bytes png = tools::test::ReadBytes(folder / "a.png");
    const std::optional<DecodedPicture> picture = DecodePngWithAlpha(png, kMaxSide);
    const std::optional<DecodedImage> image = DecodePng(png, kMaxSide);
    ASSERT_TRUE(picture && image) << c.name;
    EXPECT_EQ(picture->image.width, c.layout.width) << c.name;
    EXPECT_EQ(picture->image.rows, image->rows) << c.name;
    EXPECT_EQ(picture->alpha, c.alpha) << c.name;
  }
}

TEST(DecodeImage, ReadsBmpOfEveryDepth) {
  const Bgr a{10, 20, 30}, b{200, 150, 100};
  // The rows are a b over b a, so a reader that flips them or swaps the columns gives a different
  // picture.
  const Picture twoByTwo{2, 2, {a, b, b, a}, {}};
  const Bytes palette = {10, 20, 30, 0, 200, 150, 100, 0};
  struct Case {
    const char* name;
    Bytes file;
    Picture expected;
  };
  // The palette files store the bottom row first: indexes 1, 0 and then 0, 1. With 4 bits that is
  // 0x10 and 0x01, the left pixel in the high half; with 1 bit it is 0x80 and 0x40, from the top
  // bit down. Each row is padded to 4 bytes.
  const Case cases[] = {
      {"24 bits bottom-up", testing::EncodeBmp(twoByTwo), twoByTwo},
      {"24 bits top-down",
       Bmp(40, 2, -2, 24, 0, {},
           {10, 20, 30, 200, 150, 100, 0, 0, 200, 150, 100, 10, 20, 30, 0, 0}),
       twoByTwo},
      {"8 bits", Bmp(40, 2, 2, 8, 0, palette, {1, 0, 0, 0, 0, 1, 0, 0}, 2), twoByTwo},
      {"4 bits", Bmp(40, 2, 2, 4, 0, palette, {0x10, 0, 0, 0, 0x01, 0, 0, 0}, 2), twoByTwo},
      {"1 bit", Bmp(40, 2, 2, 1, 0, palette, {0x80, 0, 0, 0, 0x40, 0, 0, 0}), twoByTwo},
      {"core header",
       [&] {
         Bytes f{'B', 'M'};
         testing::PutU32(f, 0);
         testing::PutU32(f, 0);
         // The pixels follow the file header of 14 bytes, the core header of 12 and two palette
         // entries of 3 bytes each, where the longer header has 4 for an entry.
         testing::PutU32(f, 14 + 12 + 6);
         testing::PutU32(f, 12);
         testing::PutU16(f, 2), testing::PutU16(f, 1), testing::PutU16(f, 1), testing::PutU16(f, 8);
         testing::Append(f, Bytes{10, 20, 30, 200, 150, 100});
         testing::Append(f, Bytes{1, 0, 0, 0});
         return f;
       }(),
       Picture{2, 1, {b, a}, {}}},
      {"32 bits", Bmp(40, 1, 1, 32, 0, {}, {10, 20, 30, 99}), Picture{1, 1, {a}, {}}},
      {"32 bits with fields",
       Bmp(40, 1, 1, 32, 3, {0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}, {99, 10, 20, 30}),
       Picture{1, 1, {a}, {}}},
      {"16 bits 5-5-5", Bmp(40, 1, 1, 16, 0, {}, {0x1F, 0x7C, 0, 0}),
       Picture{1, 1, {{255, 0, 255}}, {}}},
      {"16 bits 5-6-5 in a v5 header",
       [] {
         // In this longer header the masks are part of the header: 40 + 84 = 124 bytes, with the
         // masks in the first 12 of the 84. The size and the pixel offset are patched afterwards,
         // since Bmp wrote them for a header of 40.
         Bytes masks(84, 0);
         const std::uint32_t m[3] = {0xF800, 0x07E0, 0x001F};
         std::memcpy(masks.data(), m, sizeof m);
         Bytes f = Bmp(40, 1, 1, 16, 3, {}, {});
         f.resize(14 + 40);
         testing::Append(f, masks);
         const std::uint32_t size = 124, offset = 14 + 124;
         std::memcpy(f.data() + 14, &size, 4);
         std::memcpy(f.data() + 10, &offset, 4);
         // The pixel is 0x07E0, all six green bits, which must widen to the full 255.
         testing::Append(f, Bytes{0xE0, 0x07, 0, 0});
         return f;
       }(),
       Picture{1, 1, {{0, 255, 0}}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPicture(DecodeImage(c.file, kMaxSide), c.expected);
  }
}

TEST(DecodeImage, ReadsJpegCloseToItsColours) {
  // JPEG is lossy, so a single flat colour is used and each channel may be off by 3.
  Picture picture{8, 8, std::vector<Bgr>(64, Bgr{40, 120, 200}), {}};
  const auto image = DecodeImage(Jpeg(picture), kMaxSide);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 8u);
  const Bgr p = PixelOf(*image, 3, 5);
  EXPECT_NEAR(p.b, 40, 3);
  EXPECT_NEAR(p.g, 120, 3);
  EXPECT_NEAR(p.r, 200, 3);
}

TEST(DecodeImage, RefusesTruncatedFiles) {
  const Picture picture = testing::Gradient(16, 16, false);
  const Bytes files[] = {testing::EncodePng(picture), Jpeg(picture), testing::EncodeBmp(picture)};
  for (const Bytes& file : files) {
    // The whole file must decode first, so that a refusal below is due to the cut. Even one
    // missing byte at the end has to be enough.
    ASSERT_TRUE(DecodeImage(file, kMaxSide));
    for (const std::size_t cut :
         {file.size() - 1, file.size() / 2, std::size_t{20}, std::size_t{3}}) {
      EXPECT_FALSE(DecodeImage(std::span(file).first(cut), kMaxSide))
          << "cut at " << cut << " of " << file.size();
    }
  }
}

TEST(DecodeImage, RefusesSidesOverTheLimit) {
  const Picture picture = testing::Gradient(9, 4, false);
  EXPECT_FALSE(DecodeImage(testing::EncodePng(picture), 8));
  EXPECT_FALSE(DecodeImage(Jpeg(picture), 8));
  EXPECT_FALSE(DecodeImage(testing::EncodeBmp(picture), 8));
  // The limit is inclusive: the picture is 9 wide, which 8 refuses and 9 accepts.
  EXPECT_TRUE(DecodeImage(testing::EncodeBmp(picture), 9));
}

TEST(DecodeImage, RefusesBmpSizesThatDoNotAgree) {
  // Eight bytes hold one row of two 24-bit pixels with its padding, so the case with three rows
  // lacks 16. The sides of 16000 are under the limit and must fail on the missing data instead.
  const Bytes rows(8, 0);
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"zero width", Bmp(40, 0, 2, 24, 0, {}, rows)},
      {"zero height", Bmp(40, 2, 0, 24, 0, {}, rows)},
      {"rows past the end", Bmp(40, 2, 3, 24, 0, {}, rows)},
      {"huge claimed size", Bmp(40, 16000, 16000, 24, 0, {}, rows)},
      {"header past the end",
       [&] {
         Bytes f = Bmp(40, 2, 2, 24, 0, {}, rows);
         // Sets the high byte of the header size, which turns 40 into a number far beyond the
         // file.
         f[14 + 3] = 0x7F;
         return f;
       }()},
      {"palette past the pixels", Bmp(40, 2, 2, 8, 0, {}, rows, 2)},
      {"compressed", Bmp(40, 2, 2, 8, 1, Bytes(1024, 0), rows)},
      {"unknown depth", Bmp(40, 2, 2, 7, 0, {}, rows)},
      {"bit fields on 24 bits", Bmp(40, 2, 2, 24, 3, Bytes(12, 0xFF), rows)},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeImage(c.file, kMaxSide)) << c.name;
}

TEST(DecodeImage, RefusesPngThatClaimsMoreDataThanTheFileCanHold) {
  // The width lies in bytes 16 to 19, high byte first, so 0x3E and 0x80 make 16000. That is below
  // kMaxSide, so the side limit does not refuse it.
  Bytes png = testing::EncodePng(testing::Gradient(4, 4, false));
  // Width 16000 in the header (its CRC no longer matches, which libpng would also refuse).
  png[16] = 0, png[17] = 0, png[18] = 0x3E, png[19] = 0x80;
  EXPECT_FALSE(DecodeImage(png, kMaxSide));
}

TEST(DecodeImage, RefusesOtherContent) {
  EXPECT_FALSE(DecodeImage(Bytes{}, kMaxSide));
  // Long enough to hold a header, but without the signature of a known format.
  EXPECT_FALSE(DecodeImage(Bytes(64, 'G'), kMaxSide));
}

}  // namespace
}  // namespace ruvo::platform
