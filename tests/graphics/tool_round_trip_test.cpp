// Pictures and masks written by the authoring tools load back as they were drawn.
#include <gtest/gtest.h>

#include "graphics/image_loader.h"
#include "graphics/mask_image.h"
#include "graphics/surface_helpers.h"
#include "platform/image_codec.h"
#include "tools/tool_test_support.h"

namespace ruvo {
namespace {

using testing::Bgr;
using tools::test::Bytes;
using tools::test::RunToolProgram;

// Gives each test a fresh folder with one picture in it, and the colours and alpha that picture
// must have after the tool and the loader have both handled it.
class ToolRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // 3 x 2 RGBA, rows top-down.
    tools::test::WritePng(folder / "picture.png", 3, 2, 4,
                          Bytes{255, 0,  0,  0,   0,  255, 0,  60,  0,  0,  255, 120,  //
                                10,  20, 30, 180, 40, 50,  60, 240, 70, 80, 90,  255});
  }
  // The same six pixels as in the PNG, but blue first, so {0, 0, 255} is red. The first has alpha
  // 0 and must still keep its colour: colours are not multiplied by alpha on the way.
  const Bgr pixels[6] = {{0, 0, 255},  {0, 255, 0},  {255, 0, 0},
                         {30, 20, 10}, {60, 50, 40}, {90, 80, 70}};
  // Six different values, so a mask that is flipped or shifted cannot match.
  const std::uint8_t alpha[6] = {0, 60, 120, 180, 240, 255};
  ruvo::testing::TempFolder folder;
  ImageManager manager;
};

TEST_F(ToolRoundTrip, PicturesFromMkcgLoadInEitherFormat) {
  // The second pass writes over the picture.cg of the first.
  for (const bool cg01 : {false, true}) {
    std::vector<std::string> args;
    // The option goes in before the two paths, input first and output second.
    if (cg01) args.push_back("--cg01");
    args.insert(args.end(), {(folder / "picture.png").string(), (folder / "picture.cg").string()});
    const tools::test::ToolRun run = RunToolProgram("ruvo-mkcg", args, folder);
    // Stops here if the tool failed, so that its own error text is shown and not a later loading
    // failure.
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ImageSurface s;
    ASSERT_TRUE(LoadImageFile(manager, s, folder / "picture.cg", 0, 0)) << "cg01 " << cg01;
    // The two formats load into different kinds of surface, yet the pixel and mask reads below
    // must agree for both.
    EXPECT_EQ(IsDecodedSurface(s), cg01);
    ASSERT_EQ(StoredWidth(s), 3);
    ASSERT_EQ(StoredHeight(s), 2);
    ASSERT_TRUE(HasMask(s));
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(testing::PixelOf(s, i % 3, i / 3), pixels[i]) << "cg01 " << cg01 << " pixel " << i;
      EXPECT_EQ(GetMaskValue(s, i % 3, i / 3), alpha[i]) << "cg01 " << cg01 << " pixel " << i;
    }
  }
}

// PNGs the simplest reading would convert (16-bit channels, a gamma chunk) come out of the tool
// with the pixels the runtime's own PNG decoder gives for the same file: each channel's high byte,
// gamma ignored. A mask is written only where some pixel is not opaque.
TEST_F(ToolRoundTrip, PicturesFromMkcgHaveThePixelsTheRuntimeReadsFromTheSamePng) {
  using tools::test::PngLayout;
  const struct {
    const char* name;
    PngLayout layout;
    // Interleaved samples, as many per pixel as the layout has channels. The low byte is dropped,
    // not rounded: 0x12FF becomes 0x12, and an alpha of 0x00FF becomes 0. A grey sample is
    // repeated in all three colours.
    std::vector<std::uint16_t> samples;
    std::vector<Bgr> pixels;
    std::vector<std::uint8_t> mask;  // empty: no mask
  } cases[] = {
      {"16-bit RGBA",
       {3, 1, 4, 16},
       {0x8080, 0x12FF, 0xFF00, 0x8000, 0x0001, 0x7F80, 0xC0C0, 0xFFFF, 0xFEFF, 0x0100, 0x4242,
        0x00FF},
       {{0xFF, 0x12, 0x80}, {0xC0, 0x7F, 0x00}, {0x42, 0x01, 0xFE}},
       {0x80, 0xFF, 0x00}},
      {"opaque 16-bit RGBA",
       {2, 1, 4, 16},
       {0x2080, 0x4080, 0x6080, 0xFFFF, 0xA0FF, 0xB0FF, 0xC0FF, 0xFF00},
       {{0x60, 0x40, 0x20}, {0xC0, 0xB0, 0xA0}},
       {}},
      {"16-bit grey with alpha",
       {2, 1, 2, 16},
       {0x8080, 0x4000, 0x1234, 0xFFFF},
       {{0x80, 0x80, 0x80}, {0x12, 0x12, 0x12}},
       {0x40, 0xFF}},
      {"8-bit RGB in linear light",
       {2, 1, 3, 8, 1.0},
       {10, 20, 30, 200, 100, 50},
       {{30, 20, 10}, {50, 100, 200}},
       {}},
      {"opaque 8-bit RGBA", {2, 1, 4, 8}, {1, 2, 3, 255, 4, 5, 6, 255}, {{3, 2, 1}, {6, 5, 4}}, {}},
  };
  for (const auto& c : cases) {
    // All cases share one file name, so each overwrites the PNG and picture of the last.
    const platform::Path png = folder / "sixteen.png";
    tools::test::WritePngSamples(png, c.layout, c.samples);
    const std::optional<platform::DecodedImage> runtime =
        platform::DecodePng(tools::test::ReadBytes(png), 16384);
    ASSERT_TRUE(runtime) << c.name;
    for (const bool cg01 : {false, true}) {
      std::vector<std::string> args;
      if (cg01) args.push_back("--cg01");
      args.insert(args.end(), {png.string(), (folder / "sixteen.cg").string()});
      const tools::test::ToolRun run = RunToolProgram("ruvo-mkcg", args, folder);
      ASSERT_EQ(run.exitCode, 0) << run.errors;
      ImageSurface s;
      ASSERT_TRUE(LoadImageFile(manager, s, folder / "sixteen.cg", 0, 0)) << c.name;
      ASSERT_EQ(StoredWidth(s), static_cast<int>(c.layout.width)) << c.name;
      // Opacity is judged on the high byte: alpha 0xFF00 counts as 255, so the opaque 16-bit case
      // has no mask although that sample is below 0xFFFF.
      EXPECT_EQ(HasMask(s), !c.mask.empty()) << c.name << " cg01 " << cg01;
      for (std::size_t x = 0; x < c.pixels.size(); ++x) {
        // Every picture here is one row high with three bytes per pixel, so 3 * x is the whole
        // offset.
        const std::uint8_t* decoded = &runtime->rows[3 * x];
        const Bgr fromRuntime{decoded[0], decoded[1], decoded[2]};
        const Bgr fromTool = testing::PixelOf(s, static_cast<int>(x), 0);
        EXPECT_EQ(fromTool, fromRuntime) << c.name << " cg01 " << cg01 << " pixel " << x;
        // Compared with written-out values as well, since a mistake made alike by the tool and the
        // runtime would pass the comparison above.
        EXPECT_EQ(fromTool, c.pixels[x]) << c.name << " cg01 " << cg01 << " pixel " << x;
        // A missing mask has already been reported above; asking again here keeps the test from
        // reading one that does not exist.
        if (!c.mask.empty() && HasMask(s)) {
          EXPECT_EQ(GetMaskValue(s, static_cast<int>(x), 0), c.mask[x])
              << c.name << " cg01 " << cg01 << " pixel " << x;
        }
      }
    }
  }
}

TEST_F(ToolRoundTrip, MasksFromMkmaskLoad) {
  // One grey channel, with width and height unequal so that swapping them shows up in the size
  // checks.
  tools::test::WritePng(folder / "mask.png", 2, 3, 1, Bytes{0, 50, 100, 150, 200, 255});
  const tools::test::ToolRun run = RunToolProgram(
      "ruvo-mkmask", {(folder / "mask.png").string(), (folder / "mask.msk").string()}, folder);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  MaskImage mask;
  ASSERT_TRUE(LoadMsk0File(mask, folder / "mask.msk"));
  ASSERT_EQ(MaskImageWidth(mask), 2);
  ASSERT_EQ(MaskImageHeight(mask), 3);
  const int expected[6] = {0, 50, 100, 150, 200, 255};
  // Index i runs along the rows from the top: i = 3 is column 1 of row 1, value 150.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(*GetMaskImageAddress(mask, i % 2, i / 2), expected[i]) << i;
}

}  // namespace
}  // namespace ruvo
