/*
 * These tests run short scripts that load, link, copy and release picture buffers, then check the
 * buffers, the object states and the composed frame. A linked object keeps only a buffer number,
 * so what it shows follows later loads and releases. Object changes reach the screen through Disp;
 * tests without one look at the back state the commands wrote.
 */
#include <gtest/gtest.h>

#include "base/field_text.h"
#include "graphics/surface_helpers.h"
#include "script/picture_command_fixture.h"

namespace ruvo {
namespace {

using testing::kBlack;
using testing::kBlue;
using testing::kRed;

using CgBufferCommandsTest = testing::PictureCommandFixture;

TEST_F(CgBufferCommandsTest, ALinkedObjectShowsWhatTheBufferHoldsNow) {
  RunScript("LoadCGB 2, \"red.cg\"\nCGBLink 0, 2\nShowOBJ 0, 1\nDisp");
  EXPECT_EQ(FramePixel(0, 0), kRed);
  EXPECT_EQ(Obj(0).front.imageLink, 2);
  EXPECT_EQ(FieldText(Cgb(2).name), "red.cg");

  RunScript("LoadCGB 2, \"blue.cg\"\nDisp");
  EXPECT_EQ(FramePixel(7, 7), kBlue) << "reloading re-links the object to the new picture";

  // The failed load empties the buffer but leaves the link, so object 0 draws nothing while the
  // name still reads blue.cg.
  RunScript("LoadCGB 2, \"missing.cg\"\nDisp");
  EXPECT_FALSE(IsLoaded(Cgb(2).image));
  EXPECT_EQ(FieldText(Cgb(2).name), "blue.cg") << "a failed load keeps the old name";
  EXPECT_EQ(FramePixel(0, 0), kBlack) << "an empty buffer shows nothing";
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"画像ファイルが読み込めません　『missing.cg』"});
}

TEST_F(CgBufferCommandsTest, ReleasingALinkedBufferEmptiesTheLinkedStatesAndHidesTheObject) {
  // Object 1 is linked but not shown, so the release has to find its users by their links and not
  // by visibility.
  RunScript("LoadCGB 2, \"red.cg\"\nCGBLink 0, 2\nCGBLink 1, 2\nShowOBJ 0, 1\nDisp");
  RunScript("ReleaseCGB 2\nGetShowOBJ 0, DI[0]\nDisp");
  EXPECT_EQ(DI(0), 0);
  for (const int n : {0, 1}) {
    EXPECT_FALSE(HoldsPicture(Obj(n).front) || HoldsPicture(Obj(n).back)) << n;
    EXPECT_EQ(Obj(n).front.imageLink, kOwnPicture) << n;
  }
  EXPECT_EQ(Obj(0).visibleNow, 0);
  EXPECT_EQ(FramePixel(0, 0), kBlack);
  EXPECT_FALSE(IsLoaded(Cgb(2).image));
  EXPECT_EQ(FieldText(Cgb(2).name), "");
}

TEST_F(CgBufferCommandsTest, ARangeReleaseStopsBeforeItsUpperEnd) {
  const struct {
    const char* line;
    std::vector<int> released;
  } cases[] = {{"ReleaseCGBRange 5, 3", {3, 4}},
               {"ReleaseCGBRange 3, 3", {}},
               {"ReleaseCGBRange 0, 2", {0, 1}}};
  // Both operand orders release the same half-open range: 5, 3 and 3, 5 would each cover 3 and 4.
  // All buffers are loaded again before each case, so an earlier release can't pass for this
  // one's.
  for (const auto& c : cases) {
    for (int n = 0; n < static_cast<int>(testing::kSceneBuffers); ++n) {
      RunScript("LoadCGB " + std::to_string(n) + ", \"red.cg\"");
    }
    RunScript(c.line);
    for (int n = 0; n < static_cast<int>(testing::kSceneBuffers); ++n) {
      const bool released = std::find(c.released.begin(), c.released.end(), n) != c.released.end();
      EXPECT_EQ(IsLoaded(Cgb(n).image), !released) << c.line << ": buffer " << n;
    }
  }
}

TEST_F(CgBufferCommandsTest, CopiesCarryThePictureAndTheNameItCameFrom) {
  // The destination comes first in these commands. The name travels from object 0 through buffers
  // 1 and 3 to object 4, then stops at object 5, which is only linked.
  RunScript(
      "LoadOBJ 0, \"red.cg\"\n"
      "OBJCopyToCGB 1, 0\n"
      "CGBCopyToCGB 3, 1\n"
      "CGBCopy 4, 3\n"
      "CGBLink 5, 3\n"
      "OBJCopyToCGB 6, 5\n"
      "CGBCopy 7, 6");
  EXPECT_EQ(FieldText(Cgb(1).name), "red.cg");
  EXPECT_EQ(FieldText(Cgb(3).name), "red.cg");
  EXPECT_NE(Cgb(3).image.pixels, Cgb(1).image.pixels) << "a copy of its own";
  EXPECT_EQ(testing::PictureOf(Cgb(3).image), testing::PictureOf(*Obj(0).back.image));
  EXPECT_EQ(Obj(4).back.imageLink, kOwnPicture) << "a copy of a named buffer is the file's picture";
  EXPECT_EQ(FieldText(Obj(4).back.fileName), "red.cg");
  EXPECT_EQ(FieldText(Cgb(6).name), "") << "a linked state names no file";
  EXPECT_EQ(Obj(7).back.imageLink, kOwnChangedPicture);
  EXPECT_EQ(FieldText(Obj(7).back.fileName), "");
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(CgBufferCommandsTest, CopyingOntoTheBufferAnObjectShowsLeavesThePictureIntact) {
  // Object 0 is linked to buffer 1, so the first copy reads the very picture it is about to
  // replace, and the second names one buffer as both source and destination.
  RunScript(
      "LoadCGB 1, \"red.cg\"\nCGBLink 0, 1\nOBJCopyToCGB 1, 0\nCGBCopyToCGB 1, 1\nShowOBJ 0, "
      "1\nDisp");
  ASSERT_TRUE(IsLoaded(Cgb(1).image));
  EXPECT_EQ(testing::PixelOf(Cgb(1).image, 7, 7), kRed);
  EXPECT_EQ(FramePixel(7, 7), kRed);
}

}  // namespace
}  // namespace ruvo
