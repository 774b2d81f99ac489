/*
 * Scripts load, show and commit pictures, and the tests compare what the objects report with what
 * the composed frame shows. LoadOBJ fills an object's back and ShowOBJ changes its requested
 * visibility; the frame follows only with Disp or DispWait, provided the display is not locked.
 * Read-back commands therefore answer from the requested state, ahead of the pixels.
 */
#include <gtest/gtest.h>

#include "graphics/frame_cycle.h"
#include "script/picture_command_fixture.h"

namespace ruvo {
namespace {

using testing::kBlack;
using testing::kRed;
using testing::Solid;

using DisplayCommandsTest = testing::PictureCommandFixture;

TEST_F(DisplayCommandsTest, ALoadedAndShownPictureAppearsAtTheOriginWithTheCommitOnly) {
  RunScript("LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nGetShowOBJ 0, DI[0]");
  EXPECT_EQ(DI(0), 1) << "the requested visibility counts before the commit";
  EXPECT_EQ(FramePixel(0, 0), kBlack);

  RunScript("Disp");
  EXPECT_EQ(FramePixel(0, 0), kRed);
  // Red up to (7, 7) and black from 8 on fix the picture's place and its size of 8 by 8.
  EXPECT_EQ(FramePixel(7, 7), kRed);
  EXPECT_EQ(FramePixel(8, 0), kBlack);
  EXPECT_EQ(FramePixel(0, 8), kBlack);

  RunScript("ShowOBJ 0, 0\nDispWait");
  EXPECT_EQ(FramePixel(0, 0), kBlack);
  EXPECT_EQ(Frame().dispWaitActive, 0);
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(DisplayCommandsTest, ShowObjOnAnObjectWithoutPictureChangesNothing) {
  RunScript("ShowOBJ 3, 1\nGetShowOBJ 3, DI[0]");
  // ShowOBJ needs a picture loaded before it; without one neither the request nor the need to draw
  // is recorded.
  EXPECT_EQ(Obj(3).visibleRequested, 0);
  EXPECT_EQ(DI(0), 0);
  EXPECT_FALSE(TestFrameFlags(engine.displayManager, frame_flag::kDrawPending));
}

TEST_F(DisplayCommandsTest, NothingIsComposedWhileTheDisplayIsLocked) {
  RunScript("DISPLock 1\nLoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp");
  EXPECT_EQ(FramePixel(0, 0), kBlack);
  EXPECT_TRUE(TestFrameFlags(engine.displayManager, frame_flag::kFrameRequested))
      << "the commit waits for the unlock";

  RunScript("DISPLock 0");
  // The unlock lets the kept request go through, but the frame has to be taken before its pixel
  // can be read.
  WaitFrameTaken(engine.displayManager);
  EXPECT_EQ(FramePixel(0, 0), kRed);
}

TEST_F(DisplayCommandsTest, ReadBacksLookAtTheBackWhileItHoldsAPictureElseAtTheFront) {
  WriteCg00("bg.01.png", Solid(20, 10, kRed));
  RunScript(
      "LoadOBJ 1, \"bg.01.png\"\n"
      "GetObjSize 1, DI[0], DI[1]\n"
      "GetObjFileName 1, SI[0]\n"
      "GetObjFileNameEx 1, SI[1]\n"
      "GetObjRect 1, DI[2], DI[3], DI[4], DI[5]");
  EXPECT_EQ(DI(0), 20);
  EXPECT_EQ(DI(1), 10);
  EXPECT_EQ(SI(0), "bg.01.png");
  EXPECT_EQ(SI(1), "bg.01");
  EXPECT_EQ(DI(2), 0);
  EXPECT_EQ(DI(3), 0);
  EXPECT_EQ(DI(4), 20);
  EXPECT_EQ(DI(5), 10);

  RunScript("ShowOBJ 1, 1\nDisp\nGetObjFileName 1, SI[2]\nGetObjSize 1, DI[0], DI[1]");
  // The commit has emptied the back, so the name and size read just now came from the front.
  EXPECT_FALSE(HoldsPicture(Obj(1).back));
  EXPECT_EQ(SI(2), "bg.01.png");
  EXPECT_EQ(DI(0), 20);

  RunScript("GetObjSize 2, DI[0], DI[1]\nGetObjFileName 2, SI[0]");
  EXPECT_EQ(DI(0), 0) << "an object without picture";
  EXPECT_EQ(DI(1), 0);
  EXPECT_EQ(SI(0), "");
}

// With "bg.01.png" a cut at the first dot would leave "bg"; the expected "bg.01" needs the last
// one. Every case loads into object 0 and so replaces the picture before it.
TEST_F(DisplayCommandsTest, FileNameWithoutExtensionEndsAtTheLastDot) {
  const struct {
    std::string_view file;
    std::string_view expected;
  } cases[] = {{"bg01.png", "bg01"}, {"bg.01.png", "bg.01"}, {"plain", ""}};
  for (const auto& c : cases) {
    WriteCg00(c.file, Solid(2, 2, kRed));
    RunScript("LoadOBJ 0, \"" + std::string(c.file) + "\"\nGetObjFileNameEx 0, SI[0]");
    EXPECT_EQ(SI(0), c.expected) << c.file;
  }
  EXPECT_TRUE(ErrorBoxes().empty());
}

}  // namespace
}  // namespace ruvo
