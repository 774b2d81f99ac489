/*
 * Renders small one-colour pictures through a cut, a scaling and a turn, and checks the size, the
 * mask and what is left in the output. The source must stay unchanged unless it is also the
 * output, and a failure must clear whatever the output held before.
 */
#include "graphics/transformed_picture.h"

#include <gtest/gtest.h>

#include "graphics/surface_helpers.h"

namespace ruvo {
namespace {

ImageSurface DecodedPicture(int width, int height) {
  ImageSurface s;
  CreateGdipSurface(s, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                    false);
  FillSurfaceRect(s, {0, 0, width, height}, 0x0000FF);
  return s;
}

TEST(RenderTransformedPicture, ATurnMasksThePrivateCopyNotTheSource) {
  const ImageSurface source = DecodedPicture(8, 4);
  ImageSurface out;
  int w = 0, h = 0;
  // The size asked for is 6 x 3; a quarter turn swaps it to 3 x 6.
  ASSERT_TRUE(RenderTransformedPicture(source, {6, 3, 0, 0, 8, 4, 90, 2}, out, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 6);
  EXPECT_TRUE(HasMask(out));
  EXPECT_FALSE(HasMask(source));

  ASSERT_TRUE(RenderTransformedPicture(source, {6, 3, 0, 0, 8, 4, -360, 2}, out, w, h));
  EXPECT_FALSE(HasMask(out)) << "whole turns add no mask";
}

TEST(RenderTransformedPicture, MayReplaceItsOwnSource) {
  ImageSurface s = DecodedPicture(8, 4);
  int w = 0, h = 0;
  ASSERT_TRUE(RenderTransformedPicture(s, {2, 2, 0, 0, 8, 4, 0, 2}, s, w, h));
  EXPECT_EQ(StoredWidth(s), 2);
  EXPECT_EQ(testing::PixelOf(s, 1, 1), (testing::Bgr{255, 0, 0}));
}

TEST(RenderTransformedPicture, AFailedRenderingLeavesNothing) {
  const ImageSurface empty;
  ImageSurface out = DecodedPicture(4, 4);
  // Starts at 7 so that the zeros below prove the failure wrote them.
  int w = 7, h = 7;
  EXPECT_FALSE(RenderTransformedPicture(empty, {2, 2, 0, 0, 4, 4, 0, 2}, out, w, h));
  EXPECT_FALSE(IsLoaded(out));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

}  // namespace
}  // namespace ruvo
