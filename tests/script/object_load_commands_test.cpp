/*
 * Runs the commands that load, render, copy and release pictures and then reads the object states,
 * CG buffers and frame pixels. A load or rendering into an object fills its back, and Disp commits
 * that to the front and draws it. Results before a Disp are therefore read from the back, later
 * ones from the front or the frame. The scene starts without pictures, so each test loads what it
 * needs.
 */
#include <gtest/gtest.h>

#include "base/field_text.h"
#include "script/picture_command_fixture.h"

namespace ruvo {
namespace {

using testing::kBlack;
using testing::kBlue;

using ObjectLoadCommandsTest = testing::PictureCommandFixture;

// Every rendering form at 0, 90 and 360 degrees: 6 x 3 output, turned by 90 it is 3 x 6. Buffer 1
// and object 2 hold the decoded 8 x 4 source; object 0 and buffer 3 receive the rendering.
TEST_F(ObjectLoadCommandsTest, RenderingFormsGiveTheTurnedSizeAndLeaveSharedSourcesAlone) {
  // ANGLE is a placeholder that the inner loop replaces with the number of degrees before the line
  // is assembled.
  const char* const forms[] = {
      "LoadOBJTrans 0, \"wide.cg\", 6, 3, 0, 0, 8, 4, ANGLE, 2",
      "CGBCopyTrans 0, 1, 6, 3, 0, 0, 8, 4, ANGLE, 2",
      "OBJTransCopy 0, 2, 6, 3, 0, 0, 8, 4, ANGLE, 2",
      "OBJCopyToCGB 3, 2, 6, 3, 0, 0, 8, 4, ANGLE, 2",
      "CGBCopyToCGB 3, 1, 6, 3, 0, 0, 8, 4, ANGLE, 2",
  };
  const struct { int angle, width, height; } angles[] = {{0, 6, 3}, {90, 3, 6}, {360, 6, 3}};
  RunScript("LoadCGB 1, \"wide.cg\"\nCGBLink 2, 1\nShowOBJ 2, 1\nDisp");
  for (const char* form : forms) {
    for (const auto& a : angles) {
      std::string line = form;
      line.replace(line.find("ANGLE"), 5, std::to_string(a.angle));
      // Both targets are released before each form, so a picture left by the previous run cannot
      // pass for a new result.
      RunScript("ReleaseOBJ 0\nReleaseCGB 3\n" + line + "\nGetObjSize 0, DI[0], DI[1]");
      // "ToCGB" occurs just in the two forms that write to buffer 3; the other three write to
      // object 0.
      const bool intoBuffer = line.find("ToCGB") != std::string::npos;
      const ImageSurface* made = intoBuffer ? &Cgb(3).image : Obj(0).back.image;
      ASSERT_TRUE(made != nullptr && IsLoaded(*made)) << line;
      EXPECT_EQ(StoredWidth(*made), a.width) << line;
      EXPECT_EQ(StoredHeight(*made), a.height) << line;
      EXPECT_EQ(HasMask(*made), a.angle == 90) << line << ": the turn uncovers transparent corners";
      if (!intoBuffer) {
        EXPECT_EQ(DI(0), a.width) << line;
        EXPECT_EQ(DI(1), a.height) << line;
        EXPECT_EQ(Obj(0).back.destRect, (platform::Rect{0, 0, a.width, a.height})) << line;
        EXPECT_EQ(Obj(0).back.imageLink, kOwnChangedPicture) << line;
        EXPECT_EQ(Obj(0).back.transformSrcW, 8) << line;
        EXPECT_EQ(Obj(0).back.transformAngle, a.angle) << line;
      }
      EXPECT_FALSE(HasMask(Cgb(1).image)) << line << ": the shared source keeps its own form";
    }
  }
  // The last form run copies buffer 1 into buffer 3, and the file name comes along with the
  // picture.
  EXPECT_EQ(FieldText(Cgb(3).name), "wide.cg");
  // The angle is kept as given: 360 is not reduced to 0, although it renders without a turn.
  EXPECT_EQ(Obj(2).front.transformAngle, 360)
      << "the object copied into a buffer remembers the transform";
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(ObjectLoadCommandsTest, ReleasingAHiddenObjectEmptiesItWithoutAFrame) {
  // Object 1 is loaded but not shown, and the last Disp clears the pending flag that the test
  // looks at next.
  RunScript("LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp\nLoadOBJ 1, \"red.cg\"\nDisp");
  RunScript("ReleaseOBJ 1");
  EXPECT_FALSE(HoldsPicture(Obj(1).front) || HoldsPicture(Obj(1).back));
  EXPECT_FALSE(TestFrameFlags(engine.displayManager, frame_flag::kDrawPending));

  RunScript("ReleaseOBJ 0");
  EXPECT_EQ(Obj(0).visibleNow, 0);
  EXPECT_EQ(Obj(0).visibleRequested, 0);
  // Object 0 was on the screen, so its release has to ask for a new frame.
  EXPECT_TRUE(TestFrameFlags(engine.displayManager, frame_flag::kDrawPending));
  RunScript("Disp");
  EXPECT_EQ(FramePixel(0, 0), kBlack);
}

TEST_F(ObjectLoadCommandsTest, ALoadReplacesTheWholeStateOfTheObject) {
  RunScript("LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp\nLoadOBJ 0, \"wide.cg\"\nDisp");
  EXPECT_EQ(FramePixel(0, 0), kBlue);
  // "red.cg" is 8 x 8 and "wide.cg" 8 x 4, so row 5 was covered by the old picture alone.
  EXPECT_EQ(FramePixel(7, 5), kBlack) << "nothing of the old picture is left";
  EXPECT_EQ(FieldText(Obj(0).front.fileName), "wide.cg");
  EXPECT_EQ(Obj(0).front.imageLink, kOwnPicture);
}

}  // namespace
}  // namespace ruvo
