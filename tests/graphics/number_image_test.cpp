/*
 * Draws numbers from small synthetic digit strips and reads the result back, as a glyph string
 * where layout matters and as single pixels and mask values where copying matters. Glyphs are two
 * pixels wide, and the expected colours put digit d at blue d + 1, so a cell taken from the wrong
 * place shows as a wrong colour. Further cases cover refused values, a strip whose stored pixels
 * are offset inside its logical size, and a strip held in a decoded surface.
 */
#include "graphics/number_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "graphics/digit_strip.h"
#include "graphics/surface_helpers.h"

namespace ruvo {
namespace {

using testing::Bgr;
using testing::Picture;

Picture Strip(int glyphs, bool holes) { return testing::DigitStrip(glyphs, holes); }
std::string Glyphs(const ImageSurface& s) { return testing::DigitGlyphs(s); }

// Types 1 and 2 put one sign cell before the digit cells, so 3 digits give 4 glyphs; type 0 has no
// such cell and draws -42 as 42. Without zero fill the sign stands right before the first digit
// ("..-5"), with it at the far left ("-005"). Zero gets no plus, even in type 2.
TEST(DrawNumberImage, LaysOutDigitsAndSigns) {
  const struct {
    int type;
    bool zeroFill;
    int digits, value;
    const char* glyphs;
  } cases[] = {
      {1, false, 3, -5, "..-5"},
      {1, true, 3, -5, "-005"},
      {1, false, 3, 5, "...5"},
      {2, false, 2, 7, ".+7"},
      {2, true, 2, 0, ".00"},
      {1, false, 2, 0, "..0"},
      {0, false, 3, 42, ".42"},
      {0, false, 3, -42, ".42"},
      {0, true, 4, 305, "0305"},
      {1, false, 10, INT_MIN, "-2147483648"},
      {2, true, 12, INT_MAX, "+002147483647"},
      {0, false, 1, 0, "0"},
  };
  for (const auto& c : cases) {
    const ImageSurface strip = testing::PackedOf(Strip(c.type == 0   ? 10
                                                       : c.type == 1 ? 11
                                                                     : 12,
                                                       false));
    ImageSurface number;
    ASSERT_TRUE(DrawNumberImage(number, strip, c.type, c.zeroFill, c.digits, c.value)) << c.glyphs;
    EXPECT_EQ(Glyphs(number), c.glyphs);
  }
}

TEST(DrawNumberImage, RefusesValuesWithTooManyDigits) {
  const ImageSurface strip = testing::PackedOf(Strip(11, false));
  // The limit counts digits without the sign: -1000 needs four, and INT_MIN needs ten, so 9
  // refuses it.
  const struct {
    int digits, value;
  } cases[] = {{3, 1000}, {3, -1000}, {1, 10}, {0, -10}, {9, INT_MIN}, {-1, 0}};
  for (const auto& c : cases) {
    // A known pixel in the target shows that a refused call leaves the old picture alone.
    ImageSurface number = testing::SolidPacked(1, 1, {9, 9, 9});
    EXPECT_FALSE(DrawNumberImage(number, strip, 1, false, c.digits, c.value))
        << c.digits << " " << c.value;
    EXPECT_EQ(testing::PixelOf(number, 0, 0), (Bgr{9, 9, 9}));
  }
  ImageSurface number;
  EXPECT_TRUE(DrawNumberImage(number, strip, 1, false, 3, 999));
  EXPECT_FALSE(DrawNumberImage(number, strip, 1, false, 100000, 1));  // far too wide
}

TEST(DrawNumberImage, CopiesGlyphPixelsWhereTheStripIsNotTransparent) {
  const ImageSurface strip = testing::PackedOf(Strip(10, true));
  ImageSurface number;
  // The 3 fills columns 0 and 1, the 7 columns 2 and 3, hence blue 8 at column 2.
  ASSERT_TRUE(DrawNumberImage(number, strip, 0, false, 2, 37));
  ASSERT_TRUE(HasMask(number));
  EXPECT_EQ(GetMaskValue(number, 0, 0), 200);
  EXPECT_EQ(GetMaskValue(number, 1, 0), 0);
  EXPECT_EQ(testing::PixelOf(number, 1, 0), Bgr{});
  EXPECT_EQ(testing::PixelOf(number, 2, 0), (Bgr{8, 0, 0}));
}

// The cells divide the strip's logical picture, whose stored pixels sit at the header's origin: a
// cell takes the stored pixels under it, and its parts outside them stay empty.
TEST(DrawNumberImage, TakesTheCellsFromTheLogicalStripAtItsOrigin) {
  ImageSurface strip = testing::PackedOf(Strip(10, false));  // 20 x 1 stored
  // Ten cells over 22 logical columns are 2 wide, the remainder being dropped. Cell 3 spans
  // logical columns 6 and 7, which are stored columns 4 and 5 once the origin of 2 is taken off.
  strip.header->width = 22;
  strip.header->originX = 2;
  strip.header->height = 2;
  strip.header->originY = 1;
  ImageSurface number;
  ASSERT_TRUE(DrawNumberImage(number, strip, 0, false, 2, 30));
  ASSERT_EQ(StoredWidth(number), 4);
  ASSERT_EQ(StoredHeight(number), 2);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetMaskValue(number, x, 0), 0) << "above the stored rows";
  // Cell 3 lies over the stored pixels of glyph 2; cell 0 lies left of them.
  EXPECT_EQ(testing::PixelOf(number, 0, 1), (Bgr{3, 0, 0}));
  EXPECT_EQ(GetMaskValue(number, 1, 1), 255);
  EXPECT_EQ(GetMaskValue(number, 2, 1), 0);
  EXPECT_EQ(GetMaskValue(number, 3, 1), 0);
}

TEST(DrawNumberImage, MakesAPictureOfTheStripsKind) {
  ImageSurface decodedStrip;
  ASSERT_TRUE(CreateGdipSurface(decodedStrip, 20, 1, false));
  testing::PaintPicture(decodedStrip, Strip(10, false));
  ImageSurface number;
  ASSERT_TRUE(DrawNumberImage(number, decodedStrip, 0, false, 2, 5));
  EXPECT_TRUE(IsDecodedSurface(number));
  EXPECT_EQ(Glyphs(number), ".5");
  EXPECT_EQ(GetMaskValue(number, 3, 0), 255);
}

}  // namespace
}  // namespace ruvo
