// Pictures and masks written by the authoring tools load back as they were drawn.
#include <gtest/gtest.h>

#include "graphics/image_loader.h"
#include "graphics/mask_image.h"
#include "graphics/surface_helpers.h"
#include "tools/tool_test_support.h"

namespace ruvo {
namespace {

using testing::Bgr;
using tools::test::Bytes;
using tools::test::RunToolProgram;

class ToolRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // 3 x 2 RGBA, rows top-down.
    tools::test::WritePng(folder / "picture.png", 3, 2, 4,
                          Bytes{255, 0,  0,  0,   0,  255, 0,  60,  0,  0,  255, 120,  //
                                10,  20, 30, 180, 40, 50,  60, 240, 70, 80, 90,  255});
  }
  const Bgr pixels[6] = {{0, 0, 255},  {0, 255, 0},  {255, 0, 0},
                         {30, 20, 10}, {60, 50, 40}, {90, 80, 70}};
  const std::uint8_t alpha[6] = {0, 60, 120, 180, 240, 255};
  ruvo::testing::TempFolder folder;
  ImageManager manager;
};

TEST_F(ToolRoundTrip, PicturesFromMkcgLoadInEitherFormat) {
  for (const bool cg01 : {false, true}) {
    std::vector<std::string> args;
    if (cg01) args.push_back("--cg01");
    args.insert(args.end(), {(folder / "picture.png").string(), (folder / "picture.cg").string()});
    const tools::test::ToolRun run = RunToolProgram("ruvo-mkcg", args, folder);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ImageSurface s;
    ASSERT_TRUE(LoadImageFile(manager, s, folder / "picture.cg", 0, 0)) << "cg01 " << cg01;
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

TEST_F(ToolRoundTrip, MasksFromMkmaskLoad) {
  tools::test::WritePng(folder / "mask.png", 2, 3, 1, Bytes{0, 50, 100, 150, 200, 255});
  const tools::test::ToolRun run = RunToolProgram(
      "ruvo-mkmask", {(folder / "mask.png").string(), (folder / "mask.msk").string()}, folder);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  MaskImage mask;
  ASSERT_TRUE(LoadMsk0File(mask, folder / "mask.msk"));
  ASSERT_EQ(MaskImageWidth(mask), 2);
  ASSERT_EQ(MaskImageHeight(mask), 3);
  const int expected[6] = {0, 50, 100, 150, 200, 255};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(*GetMaskImageAddress(mask, i % 2, i / 2), expected[i]) << i;
}

}  // namespace
}  // namespace ruvo
