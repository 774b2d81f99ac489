/*
 * Checks which of an object's two states a newly loaded picture goes into, and how that state is
 * reset. ChooseLoadState decides from the visibility now and before and from whether the back
 * holds a picture. SelectLoadState then empties the chosen state and marks what its picture
 * covered as dirty, and ResetLoadedState gives a state its starting values.
 */
#include "graphics/load_state.h"

#include <gtest/gtest.h>

#include "graphics/surface_helpers.h"
#include "platform/frame_pixels.h"
#include "script/engine.h"

namespace ruvo {
namespace {

using testing::Bgr;
using testing::SolidPacked;

class LoadStateTest : public ::testing::Test {
 protected:
  void SetUp() override { InitDisplayScene(m_, nullptr, 64, 48, {2, 4, 1, 2, 3}); }

  static void GivePicture(ObjState& s) {
    // The state takes ownership of the picture; the rectangle at (5, 5) gives it an area on screen
    // that can become dirty.
    SetOwnedImage(s, std::make_unique<ImageSurface>(SolidPacked(10, 10, Bgr{1, 2, 3})));
    s.destRect = {5, 5, 15, 15};
    s.srcRect = {0, 0, 10, 10};
  }

  Engine engine;
  // The reference is bound to a member of engine, so engine has to be declared first.
  DisplayManager& m_ = engine.displayManager;
};

TEST_F(LoadStateTest, TheFrontIsReplacedOnlyRightAfterAVisibilityChangeWithAnEmptyBack) {
  struct Case {
    const char* what;
    std::uint8_t visibleNow, visibleBefore;
    bool backHolds;
    bool keepFront;
    LoadTarget target;
    bool frontKept;  // the other state's picture after the selection (front target: the back's)
  };
  // The front is chosen when visibility has just changed and the back is empty. A filled back
  // takes precedence, and an object that was already visible loads into its back.
  const Case cases[] = {
      {"never shown", 0, 0, true, false, LoadTarget::Back, false},
      {"never shown, text object", 0, 0, true, true, LoadTarget::Back, true},
      {"appearing, back empty", 1, 0, false, false, LoadTarget::Front, false},
      {"appearing, back filled", 1, 0, true, false, LoadTarget::Back, false},
      {"shown before", 1, 1, false, false, LoadTarget::Back, true},
      {"disappearing", 0, 1, false, false, LoadTarget::Front, false},
  };
  for (const Case& c : cases) {
    DisplayObject& o = m_.objArray[0];
    // All cases use the same object, so both states are emptied before the next setup.
    ClearObjState(o.front);
    ClearObjState(o.back);
    GivePicture(o.front);
    if (c.backHolds) GivePicture(o.back);
    o.visibleNow = c.visibleNow;
    o.visibleBefore = c.visibleBefore;
    // Giving and clearing pictures may leave a dirty area behind; it is reset so that the last
    // check sees just what SelectLoadState adds.
    ClearDirtyRect(m_);

    // The choice has to be read before SelectLoadState, which empties states and so changes what
    // the choice depends on.
    EXPECT_EQ(ChooseLoadState(o), c.target) << c.what;
    ObjState& target = SelectLoadState(m_, o, c.keepFront);
    EXPECT_EQ(&target, c.target == LoadTarget::Front ? &o.front : &o.back) << c.what;
    EXPECT_FALSE(HoldsPicture(target)) << c.what;
    if (c.target == LoadTarget::Back) {
      EXPECT_EQ(HoldsPicture(o.front), c.frontKept) << c.what;
    }
    // The front was given a picture in all cases, the back only where backHolds is set. Emptying a
    // state that held nothing leaves the dirty rectangle empty.
    const bool targetHeld = c.target == LoadTarget::Front || c.backHolds;
    EXPECT_EQ(!platform::IsEmptyRect(m_.dirtyRect), targetHeld)
        << c.what << ": what the replaced picture covered";
  }
}

TEST_F(LoadStateTest, AFilledStateStartsOverWithTheRenderedTransform) {
  ObjState s;
  // The fields start away from their defaults, so a value that the reset skipped would show up
  // below.
  s.alpha = 10;
  s.lightG = 40;
  s.saiB = 7;
  s.smoothZoom = 1;
  s.pattern.patMode = 2;
  s.frameAnimation.aniMode = 1;
  s.frameAnimation.aniSpeedFactor = 3;
  s.transformChanged = 1;
  s.tween.alphaTweenCount = 2;
  s.tween.transformTweenCount = 1;
  s.tween.effectPaused = 1;
  const SurfaceTransform rendered{30, 20, 1, 2, 8, 4, 90, 5};
  ResetLoadedState(s, 20, 30, &rendered);

  EXPECT_EQ(s.destRect, (platform::Rect{0, 0, 20, 30}));
  EXPECT_EQ(s.srcRect, s.destRect);
  EXPECT_EQ(s.alpha, 255);
  EXPECT_EQ(s.lightG, 0);
  // Neutral is not zero for all fields: saiB goes back to 100, alpha to 255 and the animation
  // speed to 1.
  EXPECT_EQ(s.saiB, 100);
  EXPECT_EQ(s.smoothZoom, 0);
  EXPECT_EQ(s.pattern.patMode, 0);
  EXPECT_EQ(s.frameAnimation.aniMode, 0);
  EXPECT_EQ(s.frameAnimation.aniSpeedFactor, 1.0);
  EXPECT_EQ(s.transformChanged, 0);
  EXPECT_EQ(s.tween.effectPaused, 0);
  EXPECT_EQ(s.tween.alphaTweenCount + s.tween.transformTweenCount, 0);
  EXPECT_EQ(s.transformSrcX, 1);
  EXPECT_EQ(s.transformSrcH, 4);
  EXPECT_EQ(s.transformAngle, 90);
  EXPECT_EQ(s.transformInterpolation, 5);
  // The tween targets must match the reset values, or they would still describe the previous
  // picture.
  EXPECT_EQ(s.tween.destTarget, s.destRect);
  EXPECT_EQ(s.tween.alphaTarget, 255);
  EXPECT_EQ(s.tween.toneTarget[8], 100);
  EXPECT_EQ(s.tween.transformTarget.w, 8);

  // Without a rendered transform, the whole 20 x 30 picture is shown unrotated with interpolation
  // 2, and nothing of the earlier transform remains.
  ResetLoadedState(s, 20, 30, nullptr);
  EXPECT_EQ(s.transformSrcW, 20);
  EXPECT_EQ(s.transformSrcH, 30);
  EXPECT_EQ(s.transformAngle, 0);
  EXPECT_EQ(s.transformInterpolation, 2);
}

}  // namespace
}  // namespace ruvo
