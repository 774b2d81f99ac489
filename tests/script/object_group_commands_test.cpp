// The object copy, move, exchange and range commands through assembled scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/surface_helpers.h"
#include "script/picture_command_fixture.h"

namespace ruvo {
namespace {

using platform::Rect;
using testing::kBlue;
using testing::kRed;

// Each test starts with the two pictures committed. Disp moves them to the front and leaves the
// backs without a picture, so tests can read Obj(0).front at once and tell a command's own edits
// by what appears in the back.
class ObjectGroupCommandsTest : public testing::PictureCommandFixture {
 protected:
  // Object 0 shows "red.cg" at (10, 10), object 1 "blue.cg" at (30, 20); both committed.
  ObjectGroupCommandsTest() {
    RunScript(
        "LoadOBJ 0, \"red.cg\"\nObjPosDest 0, 10, 10\nShowOBJ 0, 1\n"
        "LoadOBJ 1, \"blue.cg\"\nObjPosDest 1, 30, 20\nShowOBJ 1, 1\nDisp");
  }
  bool DrawPending() { return TestFrameFlags(engine.displayManager, frame_flag::kDrawPending); }
  // The state the commands edit: the back, unless only the front holds a picture.
  const ObjState& Edited(int n) {
    // The back wins when both states hold a picture. When neither does, the back is returned as
    // well, so an emptied object can still be asked for the rectangles and tone it kept.
    return HoldsPicture(Obj(n).back) || !HoldsPicture(Obj(n).front) ? Obj(n).back : Obj(n).front;
  }
};

TEST_F(ObjectGroupCommandsTest, AnObjectOntoItselfAndBadNumbersChangeNothing) {
  // Numbers count by their low 16 bits: 65536 becomes 0, which is valid, and 65545 becomes 9, so
  // that line reports the second number. Where both are bad, as in "CopyOBJ 8, 9", the first one
  // is named.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"CopyOBJ 0, 0", nullptr},
      {"MoveOBJ 0, 0", nullptr},
      {"ChengeOBJ 0, 0", nullptr},
      {"CopyOBJ 8, 9", "指定レイヤー番号「8」が範囲外です"},
      {"MoveOBJ 2, 9", "指定レイヤー番号「9」が範囲外です"},
      {"ChengeOBJ 65536, 65545", "指定レイヤー番号「9」が範囲外です"},
      {"BakToOBJ 8, 0", "指定レイヤー番号「8」が範囲外です"},
  };
  // The error boxes pile up over the loop, so one comparison at the end checks their texts, their
  // count and their order.
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    RunScript(c.line);
    if (c.error != nullptr) expected.push_back(c.error);
    EXPECT_FALSE(DrawPending()) << c.line;
  }
  EXPECT_EQ(ErrorBoxes(), expected);
  EXPECT_EQ(Obj(0).front.destRect, (Rect{10, 10, 18, 18}));
  EXPECT_EQ(Obj(1).front.destRect, (Rect{30, 20, 38, 28}));
}

TEST_F(ObjectGroupCommandsTest, ACopyHasPicturesOfItsOwnAndNoEffect) {
  // Object 2 shows buffer 2 through a link, which gives the copied picture two other holders, the
  // source object and the buffer.
  RunScript("LoadCGB 2, \"red.cg\"\nCGBLink 2, 2\nShowOBJ 2, 1\nDisp");
  Obj(2).effect.kind = EF_KIND_ALPHA;
  // Recolouring the copy to blue is what exposes sharing: if object 3 used the same pixels, object
  // 2 and buffer 2 would turn blue with it.
  RunScript("CopyOBJ 3, 2\nObjPosDest 3, 0, 30\nObjReColor 3, 0, 0, 255\nDisp");
  EXPECT_EQ(Obj(3).effect.kind, EF_KIND_NONE) << "the copy is drawn without the effect";
  EXPECT_NE(Edited(3).image, Edited(2).image);
  EXPECT_EQ(testing::PixelOf(*Edited(3).image, 0, 0), kBlue);
  EXPECT_EQ(testing::PixelOf(*Edited(2).image, 0, 0), kRed) << "the source keeps its picture";
  EXPECT_EQ(testing::PixelOf(Cgb(2).image, 0, 0), kRed) << "and so does the buffer";
  EXPECT_EQ(Obj(3).visibleNow, 1);
  // The copy is 8 x 8 at (0, 30), so (1, 31) lies inside it and away from the source object.
  EXPECT_EQ(FramePixel(1, 31), kBlue);
}

TEST_F(ObjectGroupCommandsTest, AMovedObjectLeavesItsSourceEmptyWithItsOtherFields) {
  RunScript("ObjLight 1, 5, 6, 7\nDisp");
  Obj(1).effect.kind = EF_KIND_PROG;
  RunScript("MoveOBJ 4, 1\nDisp");
  EXPECT_FALSE(HoldsPicture(Obj(1).front) || HoldsPicture(Obj(1).back));
  EXPECT_EQ(Obj(1).visibleNow, 0);
  EXPECT_EQ(Obj(1).visibleRequested, 0);
  // Neither state of object 1 holds a picture after the move, so Edited gives the back here.
  EXPECT_EQ(Edited(1).destRect, (Rect{30, 20, 38, 28})) << "the rectangles stay";
  EXPECT_EQ(Edited(1).lightR, 5) << "the tone stays";
  EXPECT_EQ(Obj(4).effect.kind, EF_KIND_PROG) << "the effect kind moves with the object";
  EXPECT_EQ(Edited(4).destRect, (Rect{30, 20, 38, 28}));
  EXPECT_EQ(Obj(4).visibleNow, 1);
  // The effect is taken off before the next frame, so the pixels below come from the plain drawing
  // of the moved picture.
  Obj(4).effect.kind = EF_KIND_NONE;
  RunScript("Disp");
  EXPECT_EQ(FramePixel(31, 21).b, 255);
  EXPECT_EQ(FramePixel(31, 21).g, 5) << "lit as before";
}

TEST_F(ObjectGroupCommandsTest, ExchangingTwiceRestoresBothObjects) {
  // The surface addresses are kept to show that the exchange hands over the pictures themselves
  // and makes no copies.
  const ImageSurface* red = Obj(0).front.image;
  const ImageSurface* blue = Obj(1).front.image;
  // The contents move with their rectangles: the screen shows the same, in the other order.
  RunScript("ObjPosDest 1, 14, 14\nDisp\nChengeOBJ 0, 1\nDisp");
  EXPECT_EQ(Obj(0).front.image, blue);
  EXPECT_EQ(Obj(1).front.image, red);
  EXPECT_EQ(Obj(0).front.destRect, (Rect{14, 14, 22, 22}));
  // (15, 15) lies in both (10, 10, 18, 18) and (14, 14, 22, 22), and object 1 is drawn above
  // object 0. The pixel therefore shows whichever picture object 1 holds: red after the first
  // exchange, blue again after the second.
  EXPECT_EQ(FramePixel(15, 15), kRed) << "red lies above blue now";
  RunScript("ChengeOBJ 0, 1\nDisp");
  EXPECT_EQ(Obj(0).front.image, red);
  EXPECT_EQ(Obj(1).front.image, blue);
  EXPECT_EQ(Obj(0).front.destRect, (Rect{10, 10, 18, 18}));
  EXPECT_EQ(FramePixel(15, 15), kBlue);
}

TEST_F(ObjectGroupCommandsTest, TakingTheFrontBackDropsUncommittedChangesUnlessAsked) {
  // Without a Disp the blue picture waits in the back while red stays in the front. A second
  // argument of 1 keeps a back that already holds a picture.
  RunScript("LoadOBJ 0, \"blue.cg\"\nBakToOBJ 0, 1");
  EXPECT_EQ(testing::PixelOf(*Obj(0).back.image, 0, 0), kBlue)
      << "the back held a picture: nothing changes";
  // With 0 the front replaces the back whatever it holds, and the commit then shows red again.
  RunScript("BakToOBJ 0, 0\nDisp");
  EXPECT_EQ(FramePixel(11, 11), kRed) << "the new picture was dropped";
  EXPECT_NE(Obj(0).front.image, nullptr);
  // An object without a front picture is left alone, without drawing flags.
  RunScript("Disp\nBakToOBJ 5, 0");
  // The Disp before BakToOBJ clears pending flags, so a flag found here could come only from the
  // command on the empty object 5.
  EXPECT_FALSE(DrawPending());
}

// The base constructor has run by then, so objects 0 and 1 are on the screen. Mask bit n selects
// the n-th pair: 5 has bits 0 and 2 and selects objects 0, 1 and 6. The check is an EXPECT because
// a fatal gtest assertion cannot be used in a constructor.
class ObjectRangeCommandsTest : public ObjectGroupCommandsTest {
 protected:
  // Ranges [0, 2), [3, 5), [6, 7): objects 2, 5 and 7 lie in none.
  ObjectRangeCommandsTest() { EXPECT_TRUE(SetObjRanges(engine.displayManager, 0, 2, 3, 5, 6, 7)); }
};

TEST_F(ObjectRangeCommandsTest, TheMaskSelectsItsRangesUpToTheEdgesOfTheObjects) {
  const struct {
    const char* mask;
    std::vector<int> moved;
  } cases[] = {
      {"7", {0, 1, 3, 4, 6}},
      {"1", {0, 1}},
      {"65540", {6}},  // the low 16 bits: range 2
      {"8", {}},       // no range has bit 3
      {"0", {}},
  };
  for (const auto& c : cases) {
    // Offsets add up from case to case, so the positions are read anew before each mask. Objects
    // without a picture are compared too, since their rectangles also move.
    std::vector<int> before;
    for (int n = 0; n < 8; ++n) before.push_back(Edited(n).destRect.left);
    RunScript(std::string("AllObjPosDestOffset ") + c.mask + ", 3, 0");
    for (int n = 0; n < 8; ++n) {
      const bool selected = std::find(c.moved.begin(), c.moved.end(), n) != c.moved.end();
      EXPECT_EQ(Edited(n).destRect.left, before[n] + (selected ? 3 : 0))
          << "mask " << c.mask << ", object " << n;
    }
  }
  // Opacity keeps the low 8 bits, so 300 becomes 44. Mask 2 has bit 1 alone and colours objects 3
  // and 4, leaving object 0 untouched.
  RunScript("AllObjAlpha 7, 300\nAllObjColor 2, 1, 2, 3, 4, 5, 6, 7, 8, 9");
  EXPECT_EQ(Edited(0).alpha, 44);
  EXPECT_EQ(Edited(2).alpha, 255);
  EXPECT_EQ(Edited(4).lightR, 1);
  EXPECT_EQ(Edited(0).lightR, 0);
}

TEST_F(ObjectRangeCommandsTest, ShowingAndReleasingByRange) {
  RunScript("LoadOBJ 3, \"red.cg\"\nLoadOBJ 6, \"red.cg\"\nShowOBJ 6, 1\nDisp");
  // Object 4 is empty: its request stays as it was.
  RunScript("AllShowOBJ 2, 1");
  EXPECT_EQ(Obj(3).visibleRequested, 1);
  EXPECT_EQ(Obj(4).visibleRequested, 0);
  // Object 1 is hidden, object 4 empty: only those two go; 0 and 3 are shown.
  RunScript("Disp\nShowOBJ 1, 0\nDisp\nAllHideReleaseOBJ 3");
  // Mask 3 covers objects 0, 1, 3 and 4. The first Disp carried out the show request of object 3,
  // which is why it counts as shown and keeps its picture.
  EXPECT_FALSE(HoldsPicture(Obj(1).front) || HoldsPicture(Obj(1).back));
  for (int n : {0, 3}) EXPECT_TRUE(HoldsPicture(Obj(n).front)) << n;
  EXPECT_FALSE(DrawPending()) << "nothing on the screen changes";
  // Mask 5 selects ranges 0 and 2. Unlike the hide-release form, this one also empties objects
  // that are on the screen.
  RunScript("AllReleaseOBJ 5");
  for (int n : {0, 6}) {
    EXPECT_FALSE(HoldsPicture(Obj(n).front)) << n;
    EXPECT_EQ(Obj(n).visibleNow, 0) << n;
  }
  EXPECT_TRUE(HoldsPicture(Obj(3).front)) << "range 1 was not selected";
  RunScript("Disp");
  EXPECT_NE(FramePixel(11, 11), kRed);
}

}  // namespace
}  // namespace ruvo
