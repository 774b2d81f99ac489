/*
 * Runs layer swap effects on one object and checks its front state halfway, at the end, when
 * stopped and without a picture. Arm hands the targets and an optional source picture to a worker,
 * CommitAndCompose makes the armed state current, and At moves the clock. A pan changes the
 * transform inside a fixed place, while a resize also changes the place and size of the picture.
 * The test and the worker share the display manager, so direct access to its states mostly happens
 * under drawLock.
 */
#include "graphics/layer_swap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "graphics/effect_scene.h"

namespace ruvo {
namespace {

using testing::SolidPacked;

class LayerSwapTest : public testing::EffectScene {
 protected:
  // Object 1 shows an 8 x 4 picture at (2, 2), rendered whole.
  LayerSwapTest() {
    CountedLockHold hold(m.drawLock);
    Load(1, {2, 2, 10, 6}, {1, 2, 3});
    ObjState& s = m.objArray[1].back;
    s.transformSrcW = 8;
    s.transformSrcH = 4;
  }
  // Passing false for withSource hands the worker no picture, which stands for a file that could
  // not be loaded.
  bool Arm(LayerSwapKind kind, EffectParams targets, bool withSource = true) {
    return ArmEffectWorker(
        m,
        [&](EffectParams& p) {
          targets.starterProc = 0;
          // The assignment replaces the whole struct, so starterProc has to be set in targets
          // beforehand.
          p = targets;
        },
        MakeLayerSwapWorker(
            m, 1, kind,
            withSource ? std::make_unique<ImageSurface>(SolidPacked(8, 4, {9, 9, 9})) : nullptr));
  }
  static EffectParams Targets(int x, int y, int w, int h, double angle) {
    EffectParams p;
    // The effects last 100 ms, so At(50) is the halfway point.
    p.durationMs = 100;
    p.transformX = x, p.transformY = y, p.transformW = w, p.transformH = h;
    p.transformAngle = angle;
    return p;
  }
  const ObjState& Front() { return m.objArray[1].front; }
};

TEST_F(LayerSwapTest, APanAtHalfTimeShowsTheHalfwayTransform) {
  ASSERT_TRUE(Arm(LayerSwapKind::Image, Targets(4, 2, 2, 1, 90)));
  CommitAndCompose();
  At(50);
  EXPECT_TRUE(Eventually([](const DisplayManager& d) {
    const ObjState& s = d.objArray[1].front;
    // The start is 0, 0, 8 x 4 at angle 0. Halfway to 4, 2, 2 x 1 at 90, the width is (8 + 2) / 2
    // = 5, the height 2.5 is rounded to 3 and the angle is 45.
    return s.transformSrcX == 2 && s.transformSrcY == 1 && s.transformSrcW == 5 &&
           s.transformSrcH == 3 && std::abs(s.transformAngle - 45) < 1e-9;
  })) << Front().transformSrcX
      << " " << Front().transformSrcY << " " << Front().transformSrcW << " "
      << Front().transformSrcH << " " << Front().transformAngle;
  {
    // The lock keeps the worker from changing the state between these related checks.
    CountedLockHold hold(m.drawLock);
    ASSERT_TRUE(HoldsPicture(Front()));
    EXPECT_EQ(Front().imageLink, kOwnChangedPicture);
    EXPECT_EQ(Front().tween.transformTweenCount, 1);
    EXPECT_EQ(Front().tween.transformTarget.angle, 90);
    EXPECT_EQ(Front().destRect, (platform::Rect{2, 2, 10, 6})) << "a pan keeps the place";
    m.objArray[1].dirty = 0;  // composed
  }
  At(100);
  EXPECT_TRUE(AllEnded());
  CountedLockHold hold(m.drawLock);
  EXPECT_EQ(Front().transformSrcX, 4);
  EXPECT_EQ(Front().transformAngle, 90);
  // The tween and effect counters must drop back to zero at the end, or the object would still
  // count as moving.
  EXPECT_EQ(Front().tween.transformTweenCount, 0);
  EXPECT_EQ(Front().tween.runningTweens, 0);
  EXPECT_EQ(m.objArray[1].effect.runningEffects, 0);
}

TEST_F(LayerSwapTest, AResizeAtHalfTimeMovesAndScalesThePicture) {
  ASSERT_TRUE(Arm(LayerSwapKind::ReSize, Targets(12, 2, 16, 2, 0)));
  CommitAndCompose();
  At(50);
  EXPECT_TRUE(Eventually([](const DisplayManager& d) {
    const ObjState& s = d.objArray[1].front;
    // A resize starts from the place on screen: x is (2 + 12) / 2 = 7, the width (8 + 16) / 2 = 12
    // and the height (4 + 2) / 2 = 3, so the right edge is 19 and the bottom 5. The picture itself
    // is rendered again at 12 x 3.
    return s.destRect == platform::Rect{7, 2, 19, 5} && HoldsPicture(s) &&
           StoredWidth(*s.image) == 12 && StoredHeight(*s.image) == 3;
  }));
}

TEST_F(LayerSwapTest, StoppedOrWithoutPictureTheValuesStillEnd) {
  ASSERT_TRUE(Arm(LayerSwapKind::Image, Targets(1, 1, 4, 2, 0), false));
  CommitAndCompose();
  At(100);
  EXPECT_TRUE(AllEnded());
  {
    CountedLockHold hold(m.drawLock);
    EXPECT_EQ(Front().transformSrcW, 4) << "a file that cannot be loaded: the values move";
    m.objArray[1].effect.layerSwapStop = 1;
  }
  // This second effect aims for a width of 8, so a width that is still 4 afterwards shows that the
  // stop flag kept the targets from being applied.
  ASSERT_TRUE(Arm(LayerSwapKind::Image, Targets(0, 0, 8, 4, 0)));
  CommitAndCompose();
  At(150);
  EXPECT_TRUE(AllEnded());
  CountedLockHold hold(m.drawLock);
  EXPECT_EQ(Front().transformSrcW, 4) << "StopEffectLS ends it where it stands";
}

TEST_F(LayerSwapTest, SizesOfZeroOrLessGiveAnEmptyPicture) {
  const ImageSurface source = SolidPacked(8, 4, {9, 9, 9});
  for (const auto& [w, h] : {std::pair{0, 4}, {8, 0}, {-3, -3}}) {
    CountedLockHold hold(m.drawLock);
    ObjState& s = m.objArray[1].back;
    ApplyLayerSwapEnd(m, s, LayerSwapKind::ReSize, Targets(3, 3, w, h, 30), &source);
    EXPECT_FALSE(HoldsPicture(s)) << w << " x " << h;
    // The requested size is stored as given, even when it is negative and no picture can be made
    // from it.
    EXPECT_EQ(s.transformSrcW, w);
    // A valid size afterwards brings the picture back, since it is rendered from the source and
    // not from the emptied state. The place becomes 3 + 6 = 9 and 3 + 2 = 5.
    ApplyLayerSwapEnd(m, s, LayerSwapKind::ReSize, Targets(3, 3, 6, 2, 0), &source);
    ASSERT_TRUE(HoldsPicture(s));
    EXPECT_EQ(s.destRect, (platform::Rect{3, 3, 9, 5}));
  }
}

}  // namespace
}  // namespace ruvo
