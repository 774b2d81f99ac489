/*
 * Checks the display manager's object records without composing a frame: start values, object
 * ranges, the dirty rectangle, screen rectangles, and who owns a state's picture. Each object has
 * a front state and a back state; changes go to the back through BeginObjectChange. A state either
 * owns its picture or borrows a CG buffer, and clearing or cloning it must respect the difference.
 * Most tests use a 64 x 48 scene with 30 objects, built anew for each test.
 */
#include "graphics/display_manager.h"

#include <gtest/gtest.h>

#include <climits>

#include "graphics/surface_helpers.h"
#include "script/engine.h"

namespace ruvo {
namespace {

using platform::Rect;
using testing::Bgr;
using testing::SolidPacked;

constexpr Bgr kRed{0, 0, 255};

std::unique_ptr<ImageSurface> Picture(int w, int h, Bgr colour) {
  return std::make_unique<ImageSurface>(SolidPacked(w, h, colour));
}

class Scene : public ::testing::Test {
 protected:
  void SetUp() override { InitDisplayScene(m_, nullptr, 64, 48, {8, 30, 4, 10, 20}); }

  // Object n holds a w x h picture of its own in `state`, drawn 1:1 at (x, y).
  ObjState& Place(ObjState& s, int x, int y, int w, int h) {
    SetOwnedImage(s, Picture(w, h, kRed));
    s.destRect = {x, y, x + w, y + h};
    s.srcRect = {0, 0, w, h};
    return s;
  }

  // The engine must be declared before m_, because members are initialised in declaration order
  // and m_ refers into it.
  Engine engine;
  DisplayManager& m_ = engine.displayManager;
};

TEST_F(Scene, StartsWithTheDefaultsOfEveryObjectAndTheConfiguredRanges) {
  ASSERT_EQ(m_.objCount, 30);
  const DisplayObject& o = m_.objArray[29];
  for (const ObjState* s : {&o.front, &o.back}) {
    EXPECT_EQ(s->alpha, 255);
    EXPECT_EQ(s->imageLink, kOwnPicture);
    EXPECT_EQ(s->transformInterpolation, 2);
    EXPECT_EQ(s->saiG, 100);
    EXPECT_EQ(s->frameAnimation.aniSpeedFactor, 1.0);
    EXPECT_EQ(s->tween.effectSpeed, 1.0);
    EXPECT_FALSE(HoldsPicture(*s));
  }
  // Progress 255 means finished, so a fresh object has no transition to run.
  EXPECT_EQ(o.effect.progress, 255);
  EXPECT_EQ(o.effect.maskNo, -1);
  EXPECT_EQ(m_.screenEffect.progress, 255);
  // The configured bounds 10 and 20 split the 30 objects into ranges whose end is one past the
  // last object: 0 to 9, 10 to 19, 20 to 29.
  EXPECT_EQ(m_.objRanges[0].end, 10);
  EXPECT_EQ(m_.objRanges[1].first, 10);
  EXPECT_EQ(m_.objRanges[2].end, 30);
  EXPECT_EQ(m_.allEFMode, 1);
  EXPECT_EQ(m_.dispIntervalMs, 16u);
  EXPECT_FALSE(TestFrameFlags(m_, frame_flag::kFrameRequested))
      << "the first frame is composed at once";
  EXPECT_EQ(StoredWidth(*m_.frameSurface), 64);
  EXPECT_EQ(StoredHeight(m_.snapshotSurface), 48);
}

TEST_F(Scene, RangeBoundsOutsideTheObjectsStayInsideThem) {
  Engine engine;
  DisplayManager& m = engine.displayManager;
  // With 5 objects, the bound 40 is lowered to 5. The bound 3 would end the second range before
  // its start, so it is raised to 5 and the last two ranges are empty.
  InitDisplayScene(m, nullptr, 8, 8, {1, 5, 1, 40, 3});
  EXPECT_EQ(m.objRanges[0].end, 5);
  EXPECT_EQ(m.objRanges[1].first, 5);
  EXPECT_EQ(m.objRanges[1].end, 5);
  EXPECT_EQ(m.objRanges[2].end, 5);
}

TEST_F(Scene, InvalidateAddsRectanglesThatMeetTheScreenWhole) {
  struct Case {
    Rect r;
    Rect dirty;
  };
  const Case cases[] = {
      {{70, 0, 90, 10}, {}},                 // wholly right of the screen
      {{-20, -20, 0, 5}, {}},                // touching the left edge from outside
      {{10, 10, 10, 30}, {}},                // empty
      {{60, 40, 80, 50}, {60, 40, 80, 50}},  // over the corner: added whole
  };
  for (const Case& c : cases) {
    // Without this, the union with the previous case's rectangle would hide a wrong result.
    ClearDirtyRect(m_);
    InvalidateScreenRect(m_, c.r);
    EXPECT_EQ(m_.dirtyRect, c.dirty) << c.r.left << "," << c.r.top;
  }
  InvalidateScreenRect(m_, {0, 0, 2, 2});
  EXPECT_EQ(m_.dirtyRect, (Rect{0, 0, 80, 50})) << "the union with what was dirty";
}

TEST_F(Scene, ScreenRectOfAPictureCoversItsStoredBlockAtTheOriginPlusAPixel) {
  ObjState s;
  Place(s, 0, 0, 100, 50);
  s.image->header->originX = 10;
  s.image->header->originY = 5;
  Rect r;
  EXPECT_FALSE(GetObjScreenRect(r, s));
  // The stored block spans 10 to 110 and 5 to 55, and one pixel is added on each side. The return
  // value tells whether the picture is scaled or rotated; here it is drawn 1:1.
  EXPECT_EQ(r, (Rect{9, 4, 111, 56}));

  // Scaled twice over with an overhang of 3, 2: Dest grown by 6, 4 and a pixel.
  s.destRect = {0, 0, 200, 100};
  s.image->header->overhangX = 3;
  s.image->header->overhangY = 2;
  EXPECT_TRUE(GetObjScreenRect(r, s));
  // The overhang is scaled with the picture: 3 * 2 + 1 = 7 pixels to the left and right, 2 * 2 + 1
  // = 5 above and below.
  EXPECT_EQ(r, (Rect{-7, -5, 207, 105}));

  s.destRect = {0, 0, 100, 50};
  s.spinAngle = 30;
  EXPECT_TRUE(GetObjScreenRect(r, s)) << "rotated";

  ObjState empty;
  EXPECT_FALSE(GetObjScreenRect(r, empty));
  EXPECT_EQ(r, Rect{});
}

// Script rectangles anywhere in the 32-bit range: sizes are compared in 64 bits and the result is
// held inside the int range, never wrapped.
TEST_F(Scene, ScreenRectOfExtremeRectanglesStaysInsideTheIntRange) {
  constexpr int kMin = INT_MIN, kMax = INT_MAX;
  // In the third case the scale is 2^31, so an overhang of 3 would grow the rectangle by far more
  // than an int holds; the growth is held at 2^24. The first case already fills the range, and
  // growing it must not wrap.
  const struct {
    Rect dest, src;
    bool scaled;
    Rect screen;
  } cases[] = {
      // 2^32 - 1 wide, drawn from an 8 x 8 rectangle
      {{kMin, kMin, kMax, kMax}, {0, 0, 8, 8}, true, {kMin, kMin, kMax, kMax}},
      // the same 2^32 - 1 width on both sides: drawn 1:1 from the left edge
      {{kMin, 0, kMax, 8}, {kMin, 0, kMax, 8}, false, {kMin + 6, 9, kMin + 22, 19}},
      // INT_MIN wide from -1 wide (the quotient of two ints would trap)
      {{0, 0, kMin, 8}, {0, 0, -1, 8}, true, {-(1 << 24) - 1, -1, kMin + (1 << 24) + 1, 9}},
      // 1:1 at the right edge: everything beyond it is clipped to it
      {{kMax - 2, kMax - 2, kMax, kMax}, {0, 0, 2, 2}, false, {kMax, kMax, kMax, kMax}},
  };
  for (const auto& c : cases) {
    ObjState s;
    Place(s, 0, 0, 8, 8);
    s.image->header->overhangX = 3;
    s.destRect = c.dest;
    s.srcRect = c.src;
    // Drawn 1:1, the 8-pixel block starts at the left edge + 10. Less 3 of overhang and 1 pixel
    // that is kMin + 6, and the right side is 18 + 3 + 1 = kMin + 22.
    if (!c.scaled) s.image->header->originX = s.image->header->originY = 10;
    Rect r;
    EXPECT_EQ(GetObjScreenRect(r, s), c.scaled) << c.dest.left << "," << c.dest.right;
    EXPECT_EQ(r, c.screen) << c.dest.left << "," << c.dest.right;
  }
}

// A width set at a left edge the script put near the end of the range stops at the range's end.
TEST(ObjStateWidth, RightEdgesStayInsideTheIntRange) {
  const struct {
    int left, width, right;
  } cases[] = {{10, 40, 50}, {INT_MAX - 5, 40, INT_MAX}, {INT_MIN, -1, INT_MIN}};
  for (const auto& c : cases) {
    ObjState s;
    s.destRect.left = s.srcRect.left = c.left;
    // One call sets the right edge of both rectangles. Signed overflow is undefined in C++, so the
    // sum has to be limited rather than wrapped and corrected.
    SetStateWidth(s, c.width);
    EXPECT_EQ(s.destRect.right, c.right) << c.left;
    EXPECT_EQ(s.srcRect.right, c.right) << c.left;
  }
}

TEST_F(Scene, ObjectRangesMustBeOrderedApartAndBelowTheLastObject) {
  struct Case {
    int objects;
    std::array<int, 6> bounds;
    bool accepted;
  };
  // The bounds are first and last objects, so neighbouring ranges may not share a number and the
  // last must be below the object count: 29 passes with 30 objects but not with 29. The fourth
  // case ends a range before its start.
  const Case cases[] = {
      {30, {0, 10, 10, 20, 20, 30}, false},  // the shape of the default ranges
      {30, {0, 9, 10, 19, 20, 29}, true},
      {29, {0, 9, 10, 19, 20, 29}, false},
      {30, {5, 4, 10, 19, 20, 29}, false},
  };
  for (const Case& c : cases) {
    Engine engine;
    DisplayManager& m = engine.displayManager;
    InitDisplayScene(m, nullptr, 8, 8, {1, static_cast<std::uint32_t>(c.objects), 1, 1, 2});
    const auto& b = c.bounds;
    EXPECT_EQ(SetObjRanges(m, b[0], b[1], b[2], b[3], b[4], b[5]), c.accepted)
        << c.objects << " " << b[1];
    EXPECT_EQ(m.objRanges[2].end, c.accepted ? 29 : c.objects) << "a refusal keeps the ranges";
  }
}

TEST_F(Scene, MoveFrontToBackMovesThePictureOnlyWhenTheBackIsEmpty) {
  DisplayObject& o = m_.objArray[3];
  Place(o.front, 4, 4, 8, 8).alpha = 77;
  ImageSurface* picture = o.front.image;
  ClearDirtyRect(m_);
  MoveFrontToBack(m_, 3);
  EXPECT_EQ(o.back.image, picture);
  EXPECT_EQ(o.back.alpha, 77);
  EXPECT_FALSE(HoldsPicture(o.front));
  // The picture covered 4 to 12; moving it dirties that area plus a pixel on each side.
  EXPECT_EQ(m_.dirtyRect, (Rect{3, 3, 13, 13}));

  Place(o.front, 0, 0, 2, 2);
  ImageSurface* second = o.front.image;
  MoveFrontToBack(m_, 3);
  EXPECT_EQ(o.front.image, second) << "the back held a picture: nothing changes";
  EXPECT_EQ(o.back.image, picture);
}

TEST_F(Scene, ClearingAStateThatBorrowsACgBufferLeavesTheBufferIntact) {
  ImageSurface& cgb = m_.cgbArray[3].image;
  cgb = SolidPacked(4, 4, kRed);
  ObjState& s = m_.objArray[0].front;
  BorrowImage(s, cgb, 3);
  const std::uint8_t generation = s.tween.alphaGen;
  ClearObjState(s);
  EXPECT_TRUE(IsLoaded(cgb));
  EXPECT_EQ(testing::PixelOf(cgb, 3, 3), kRed);
  // A borrowed picture is only let go, never freed: the buffer belongs to cgbArray.
  EXPECT_EQ(s.image, nullptr);
  EXPECT_EQ(s.imageLink, kOwnPicture);
  EXPECT_EQ(s.tween.alphaGen, generation + 1) << "tweens on the state end";
}

TEST_F(Scene, ACloneOwnsIndependentCopiesOfThePictures) {
  ObjState& from = Place(m_.objArray[0].front, 0, 0, 2, 2);
  ObjState to;
  CloneObjState(to, from);
  ASSERT_TRUE(HoldsPicture(to));
  EXPECT_NE(to.image, from.image);
  // Painting the clone would show in the source if the two shared pixels.
  testing::SetPixel(*to.image, 0, 0, Bgr{1, 2, 3});
  EXPECT_EQ(testing::PixelOf(*from.image, 0, 0), kRed);
}

TEST_F(Scene, ACloneOfALinkedStateOwnsAPictureNoFileBringsBack) {
  ImageSurface& cgb = m_.cgbArray[3].image;
  cgb = SolidPacked(4, 4, kRed);
  // A clone never borrows. A copy taken from a CG buffer is marked as changed, while a copy of an
  // owned picture keeps the plain own mark.
  const struct {
    bool linked;
    std::int16_t cloneLink;
  } cases[] = {{true, kOwnChangedPicture}, {false, kOwnPicture}};
  for (const auto& c : cases) {
    ObjState from;
    if (c.linked) {
      BorrowImage(from, cgb, 3);
    } else {
      SetOwnedImage(from, std::make_unique<ImageSurface>(SolidPacked(2, 2, kRed)));
    }
    ObjState to;
    CloneObjState(to, from);
    EXPECT_EQ(to.imageLink, c.cloneLink) << c.linked;
    EXPECT_NE(to.image, &cgb) << c.linked;
    ClearObjState(from);
    ClearObjState(to);
  }
}

TEST_F(Scene, AnObjectChangeCancelsAnUntakenFrameRequest) {
  SetFrameFlags(m_, frame_flag::kFrameRequested);
  ObjState* back = BeginObjectChange(m_, 5);
  // The change goes to the back state and leaves a pending draw in place of the request. An index
  // outside the 30 objects gets a null pointer, so callers must check it.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back, &m_.objArray[5].back);
  EXPECT_TRUE(m_.objArray[5].dirty);
  EXPECT_TRUE(TestFrameFlags(m_, frame_flag::kDrawPending));
  EXPECT_FALSE(TestFrameFlags(m_, frame_flag::kFrameRequested));
  EXPECT_TRUE(engine.displayManager.frame.drawChangePending);
  EXPECT_EQ(BeginObjectChange(m_, 30), nullptr);
  EXPECT_EQ(BeginObjectChange(m_, -1), nullptr);
}

}  // namespace
}  // namespace ruvo
