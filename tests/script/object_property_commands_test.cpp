// The object property commands through assembled scripts on the picture-command scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/surface_helpers.h"
#include "script/picture_command_fixture.h"

namespace ruvo {
namespace {

using platform::Rect;
using testing::kBlue;
using testing::kRed;

// The destination (20 x 30) and the source (8 x 8) differ in size, so a command that mixes up the
// two rectangles is noticed. The closing Disp leaves the picture in the front, and the first
// property command of a test has to take it to the back.
class ObjectPropertyCommandsTest : public testing::PictureCommandFixture {
 protected:
  // Object 0 shows "red.cg" (8 x 8) with destRect (10, 10, 30, 40) and srcRect (0, 0, 8, 8).
  ObjectPropertyCommandsTest() {
    RunScript("LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nObjRectDest 0, 10, 10, 30, 40\nDisp");
  }
  // The state the commands edit: the back when it holds a picture, else the front.
  const ObjState& Edited(int n) { return HoldsPicture(Obj(n).back) ? Obj(n).back : Obj(n).front; }
};

TEST_F(ObjectPropertyCommandsTest, RectangleSettersChangeTheRectangleAndItsTargetCopy) {
  // Each row gives both rectangles after its line, starting from destination (10, 10, 30, 40) and
  // source (0, 0, 8, 8). "ObjSizScrOffset 0, 2, -20" makes the right edge 8 + 2 = 10 and the
  // bottom 8 - 20 = -12, which is raised to 0. "ObjRectScrOffset" stops the same bottom at the new
  // top, 1. In the last row 10 + 2147483647 wraps to -2147483639.
  const struct {
    const char* line;
    Rect dest;
    Rect src;
  } cases[] = {
      {"ObjPosDest 0, 100, 50", {100, 50, 120, 80}, {0, 0, 8, 8}},
      {"ObjPosDestOffset 0, -5, 5", {5, 15, 25, 45}, {0, 0, 8, 8}},
      {"ObjPosScr 0, 2, 3", {10, 10, 30, 40}, {2, 3, 10, 11}},
      {"ObjPosScrOffset 0, 1, -1", {10, 10, 30, 40}, {1, -1, 9, 7}},
      {"ObjSizDest 0, 4, -6", {10, 10, 14, 4}, {0, 0, 8, 8}},
      // right stops at 0, not at left
      {"ObjSizDestOffset 0, -50, 0", {10, 10, 0, 40}, {0, 0, 8, 8}},
      {"ObjSizScr 0, 3, 2", {10, 10, 30, 40}, {0, 0, 3, 2}},
      {"ObjSizScrOffset 0, 2, -20", {10, 10, 30, 40}, {0, 0, 10, 0}},
      {"ObjSiz 0, 5, 6", {10, 10, 15, 16}, {0, 0, 5, 6}},
      {"ObjSizOffset 0, -1, 1", {10, 10, 29, 41}, {0, 0, 7, 9}},
      {"ObjRectDest 0, 1, 2, 3, 4", {1, 2, 3, 4}, {0, 0, 8, 8}},
      // right stops at left
      {"ObjRectDestOffset 0, 0, 0, -50, 0", {10, 10, 10, 40}, {0, 0, 8, 8}},
      {"ObjRectScr 0, 4, 3, 2, 1", {10, 10, 30, 40}, {4, 3, 2, 1}},
      {"ObjRectScrOffset 0, 1, 1, 1, -20", {10, 10, 30, 40}, {1, 1, 9, 1}},
      {"ObjRect 0, 2, 2, 10, 10", {2, 2, 10, 10}, {2, 2, 10, 10}},
      {"ObjRectOffset 0, 1, 2, 3, 4", {11, 12, 33, 44}, {1, 2, 11, 12}},
      // 32-bit numbers wrap instead of overflowing
      {"ObjPosDestOffset 0, 2147483647, 0", {-2147483639, 10, -2147483619, 40}, {0, 0, 8, 8}},
  };
  for (const auto& c : cases) {
    // The rectangles are set back and committed before each case, so the line under test starts
    // from a known front and a back without a picture.
    RunScript(std::string("ObjRectDest 0, 10, 10, 30, 40\nObjRectScr 0, 0, 0, 8, 8\nDisp\n") +
              c.line);
    const ObjState& s = Obj(0).back;
    ASSERT_TRUE(HoldsPicture(s)) << c.line << ": the front's picture moved to the back";
    EXPECT_EQ(s.destRect, c.dest) << c.line;
    EXPECT_EQ(s.srcRect, c.src) << c.line;
    // The tween targets must follow a direct edit, so they are compared with the same expected
    // rectangles.
    EXPECT_EQ(s.tween.destTarget, c.dest) << c.line;
    EXPECT_EQ(s.tween.srcTarget, c.src) << c.line;
  }
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(ObjectPropertyCommandsTest, OpacityToneAndZoomTakeTheirLowBitsAndKeepTheOtherValues) {
  // The values are cut to the width of their fields: 300 keeps 8 bits and gives 44, 257 gives 1,
  // and 65636 keeps 16 bits and gives 100.
  RunScript("ObjAlpha 0, 300\nObjZoomMode 0, 257\nObjColor 0, 1, 2, 3, 4, 5, 6, 7, 8, 65636");
  const ObjState& s = Edited(0);
  EXPECT_EQ(s.alpha, 44);
  EXPECT_EQ(s.tween.alphaTarget, 44);
  EXPECT_EQ(s.smoothZoom, 1);
  EXPECT_EQ(ToneOf(s), (Tone{1, 2, 3, 4, 5, 6, 7, 8, 100}));
  // ObjLight replaces the first three tone values and ObjSai the last three. The middle three keep
  // 4, 5, 6 from ObjColor until ObjValue sets them.
  RunScript("ObjLight 0, -1, -2, -3\nObjSai 0, 50, 60, 70");
  EXPECT_EQ(ToneOf(Edited(0)), (Tone{-1, -2, -3, 4, 5, 6, 50, 60, 70}));
  RunScript("ObjValue 0, 9, 9, 9");
  EXPECT_EQ(ToneOf(Edited(0)), (Tone{-1, -2, -3, 9, 9, 9, 50, 60, 70}));
  // The tween target holds the full set of nine values, although the last commands each changed
  // three of them.
  const std::array<std::int16_t, 9> target{-1, -2, -3, 9, 9, 9, 50, 60, 70};
  EXPECT_EQ(Edited(0).tween.toneTarget, target);
}

TEST_F(ObjectPropertyCommandsTest, RecolouringNeverChangesTheCgBufferOrAnotherObjectShowingIt) {
  // Objects 1 and 2 both link to buffer 1 and stand at (40, 0) and (40, 20), so one frame shows
  // them side by side for the pixel checks.
  RunScript(
      "LoadCGB 1, \"red.cg\"\nCGBLink 1, 1\nCGBLink 2, 1\nObjPosDest 1, 40, 0\n"
      "ObjPosDest 2, 40, 20\nShowOBJ 1, 1\nShowOBJ 2, 1\nDisp");
  ASSERT_EQ(FramePixel(41, 1), kRed);
  RunScript("ObjReColor 1, 0, 0, 255\nDisp");
  EXPECT_EQ(FramePixel(41, 1), kBlue) << "the recoloured object";
  EXPECT_EQ(FramePixel(41, 21), kRed) << "the other object showing the buffer";
  EXPECT_EQ(testing::PixelOf(Cgb(1).image, 0, 0), kRed) << "the buffer itself";
  // Recolouring gives object 1 a picture of its own, so its link kind changes and later edits no
  // longer concern the buffer.
  EXPECT_EQ(Edited(1).imageLink, kOwnChangedPicture);
  // The buffer's picture is still there for new links.
  RunScript("CGBLink 3, 1\nShowOBJ 3, 1\nDisp");
  // Object 3 has not been positioned and sits at (0, 0), clear of object 0, which starts at (10,
  // 10).
  EXPECT_EQ(FramePixel(1, 1), kRed);
}

TEST_F(ObjectPropertyCommandsTest, RecolouringPaintsOnlyInsideTheSourceRectangle) {
  // The source rectangle is narrowed to columns 0 to 3, so x = 1 lies inside it and x = 6 outside.
  RunScript("ObjRect 0, 0, 0, 8, 8\nObjRectScr 0, 0, 0, 4, 8\nObjReColor 0, 0, 0, 255");
  const ImageSurface& picture = *Edited(0).image;
  EXPECT_EQ(testing::PixelOf(picture, 1, 1), kBlue);
  EXPECT_EQ(testing::PixelOf(picture, 6, 1), kRed);
  // Without a picture nothing happens and nothing is reported.
  RunScript("ObjReColor 5, 0, 0, 255");
  EXPECT_FALSE(HoldsPicture(Obj(5).back));
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(ObjectPropertyCommandsTest, RotationsStartFromTheUnrotatedPictureAndZeroBringsItBack) {
  // A gradient is used because its pixels depend on their position; a picture of one colour would
  // hide a wrong angle in its interior.
  WriteCg00("grad.cg", testing::Gradient(8, 6, false));
  RunScript("LoadOBJ 1, \"grad.cg\"\nLoadOBJ 2, \"grad.cg\"\nShowOBJ 1, 1\nDisp");
  // The pixels are copied out before the turns, since the object's surface is replaced or redrawn
  // by them.
  const testing::Picture unrotated = testing::PictureOf(*Obj(1).front.image);
  // Object 1 is turned twice and object 2 once, both ending at 60. Equal pixels show that the
  // angle is absolute and that the second turn does not resample the first.
  RunScript("ObjSpin 1, 30\nObjSpin 1, 60\nObjSpin 2, 60");
  EXPECT_EQ(testing::PictureOf(*Obj(1).back.image), testing::PictureOf(*Obj(2).back.image))
      << "turned by 60 degrees, not 90";
  EXPECT_EQ(Obj(1).back.spinAngle, 60);
  EXPECT_EQ(Obj(1).back.tween.spinTarget, 60);
  RunScript("ObjSpin 1, 0");
  EXPECT_EQ(testing::PictureOf(*Obj(1).back.image), unrotated);
  // A separate unrotated picture is needed only while the object is turned; at angle 0 the image
  // itself is that picture again.
  EXPECT_EQ(Obj(1).back.sourceImage, nullptr);
  // Turning an object without a picture is reported, while recolouring one is silent.
  RunScript("ObjSpin 6, 10");
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{
                              "画像の設定されていないレイヤー「6」に対して回転処理を実行しました"});
}

TEST_F(ObjectPropertyCommandsTest, RenderingsFromTheFileClampTheirSizeAndResizeTheRectangles) {
  // The source width 0 and height -5 are both raised to 1 instead of failing the command.
  RunScript("ObjTrans 0, 0, 0, 0, -5, 0, 2");
  EXPECT_EQ(Edited(0).transformSrcW, 1);
  EXPECT_EQ(Edited(0).transformSrcH, 1);
  EXPECT_EQ(Edited(0).imageLink, kOwnChangedPicture);
  EXPECT_EQ(Edited(0).destRect, (Rect{10, 10, 30, 40})) << "ObjTrans keeps the rectangles";
  // The resizing form keeps the left top corner of the destination and takes the new size: 10 + 4
  // = 14 and 10 + 2 = 12. The source starts at (0, 0) again.
  RunScript("ObjTransReSize 0, 4, 2, 0, 2");
  const ObjState& s = Edited(0);
  EXPECT_EQ(StoredWidth(*s.image), 4);
  EXPECT_EQ(StoredHeight(*s.image), 2);
  EXPECT_EQ(s.srcRect, (Rect{0, 0, 4, 2}));
  EXPECT_EQ(s.destRect, (Rect{10, 10, 14, 12}));
  // A size no picture can have leaves the picture as it was.
  RunScript("ObjTransReSize 0, 100000, 2, 0, 2");
  EXPECT_EQ(StoredWidth(*Edited(0).image), 4);
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(ObjectPropertyCommandsTest, GetObjPosReadsTheFrontUntilAPropertyCommandMovesItBack) {
  RunScript("GetObjPos 0, DI[0], DI[1]");
  EXPECT_EQ(DI(0), 10);
  EXPECT_EQ(DI(1), 10);
  // ObjPosDest puts the picture in the back without a Disp, so GetObjPos must already return the
  // uncommitted position.
  RunScript("ObjPosDest 0, 3, 4\nGetObjPos 0, DI[0], DI[1]");
  EXPECT_EQ(DI(0), 3);
  EXPECT_EQ(DI(1), 4);
}

TEST_F(ObjectPropertyCommandsTest, AnObjectNumberOutsideTheObjectsIsReportedOnceAndChangesNothing) {
  // The number in each row is the one the message shows, after the cut to 16 bits: 65545 is
  // reported as 9.
  const struct {
    const char* line;
    int number;
  } cases[] = {{"ObjPosDest 8, 1, 1", 8},
               {"ObjRectOffset 65545, 1, 1, 1, 1", 9},
               {"ObjColor 9, 1, 1, 1, 1, 1, 1, 1, 1, 1", 9},
               {"ObjAlpha 8, 0", 8},
               {"ObjReColor 8, 1, 2, 3", 8},
               {"ObjTrans 8, 0, 0, 1, 1, 0, 2", 8},
               {"ObjTransReSize 8, 1, 1, 0, 2", 8},
               {"ObjSpin 8, 10", 8},
               {"GetObjPos 8, DI[0], DI[1]", 8}};
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    // The marker value is set again for each line, so a GetObjPos that wrote its result despite
    // the bad number would be noticed.
    DI(0) = -5;
    RunScript(c.line);
    expected.push_back("指定レイヤー番号「" + std::to_string(c.number) + "」が範囲外です");
    EXPECT_EQ(DI(0), -5) << c.line;
  }
  EXPECT_EQ(ErrorBoxes(), expected);
  EXPECT_FALSE(TestFrameFlags(engine.displayManager, frame_flag::kDrawPending));
  EXPECT_EQ(Obj(0).front.destRect, (Rect{10, 10, 30, 40}));
  // An empty back shows that no line fetched the front's picture for editing before its number was
  // refused.
  EXPECT_FALSE(HoldsPicture(Obj(0).back));
}

}  // namespace
}  // namespace ruvo
