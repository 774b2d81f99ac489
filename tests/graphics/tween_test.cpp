// The tween easing and the tween workers on the effect scene's fake clock.
#include "graphics/tween.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "graphics/effect_scene.h"
#include "graphics/tween_values.h"

namespace ruvo {
namespace {

using platform::Rect;

// The cases sit at the start, the half, the end and past the end of the duration, so both the
// curve and the hold at the target are checked. At t = 500, ease-in gives 500 * 500 / 1000 = 250
// and ease-out 500 * (2 - 0.5) = 750.
TEST(TweenEase, EachModeStartsPassesItsHalfAndEndsAsItsFormulaSays) {
  // From 0 to 1000 over 1000 ms, mean speed m = 1: linear t m, ease-in t^2 m / T, ease-out
  // t (2m - t m / T).
  const struct {
    std::uint8_t mode;
    std::uint32_t t;
    std::int64_t value;
  } cases[] = {
      {0, 0, 0},       {0, 500, 500},   {0, 1000, 1000}, {0, 5000, 1000}, {1, 0, 0},
      {1, 500, 250},   {1, 1000, 1000}, {1, 1001, 1000}, {2, 0, 0},       {2, 500, 750},
      {2, 1000, 1000}, {2, 3000, 1000}, {9, 500, 500},  // an unknown mode is linear
  };
  for (const auto& c : cases) {
    const TweenEase e = TweenEase::Make(0, 1000, 1000, c.mode);
    EXPECT_EQ(e.WholeAt(c.t), c.value) << "mode " << int{c.mode} << " at " << c.t;
  }
  // Falling values are cut toward zero and held at the target too.
  const TweenEase down = TweenEase::Make(255, 0, 1000, 0);
  // The cut applies to the distance travelled, not to the result: 255 * 250 / 1000 = 63.75 becomes
  // 63, and 255 - 63 = 192, where cutting 191.25 itself would give 191.
  EXPECT_EQ(down.WholeAt(250), 192);
  EXPECT_EQ(down.WholeAt(2000), 0);
  const TweenEase spin = TweenEase::Make(0, 90, 1000, 0);
  EXPECT_DOUBLE_EQ(spin.HeldAt(500), 45.0) << "a spin angle is not cut";
}

TEST(TweenEase, DurationsFollowTheMillisecondRule) {
  EXPECT_EQ(TweenMs(500.9), 500u);
  // Infinity and 1e12 both give 0x80000000, so a value too large is not reduced modulo 2^32, while
  // -1.0 keeps its 32-bit two's complement pattern.
  EXPECT_EQ(TweenMs(1.0 / 0.0), 0x80000000u);
  EXPECT_EQ(TweenMs(-1.0), 0xFFFFFFFFu);
  EXPECT_EQ(TweenMs(1e12), 0x80000000u);
}

TEST(OrbitShift, TurnsTheTopLeftCounterClockwiseOnTheScreen) {
  const struct {
    std::int32_t degrees;
    std::int32_t dx, dy;
  } cases[] = {{0, 0, 0}, {90, -10, -10}, {180, -20, 0}, {-90, -10, 10}, {360, 0, 0}};
  for (const auto& c : cases) {
    // The result is a shift, not a position. With y growing downwards, 90 degrees takes (10, 0)
    // around (0, 0) to (0, -10), a shift of (-10, -10).
    const OrbitShift d = OrbitShiftOf(10, 0, 0, 0, c.degrees);
    EXPECT_EQ(d.dx, c.dx) << c.degrees;
    EXPECT_EQ(d.dy, c.dy) << c.degrees;
  }
}

class TweenWorkers : public testing::EffectScene {
 protected:
  static constexpr int kObj = 2;

  TweenWorkers() { Load(kObj, {0, 0, 4, 4}, {0, 0, 255}); }

  // The defaults are set before fill runs, so a test can override them, as the position test does
  // with accelMode. Process 0 as the starter is what the tests' ProcEffectCount(m, 0) counts.
  bool Arm(TweenKind kind, const std::function<void(EffectParams&)>& fill, int n = kObj) {
    return ArmEffectWorker(
        m,
        [&](EffectParams& p) {
          p.starterProc = 0;
          p.accelMode = 0;
          fill(p);
        },
        MakeTweenWorker(m, kind, n));
  }
  ObjState& Shown() { return TweenedState(m.objArray[kObj]); }
  template <class Read>
  bool Shows(Read read, std::int64_t value) {
    // Shown() is called anew at each evaluation, so the state is picked again instead of being
    // held from before the wait.
    return Eventually([&](const DisplayManager&) { return read(Shown()) == value; });
  }
  static std::int64_t Left(const ObjState& s) { return s.destRect.left; }
  static std::int64_t Alpha(const ObjState& s) { return s.alpha; }
  // The worker has stepped at least once more at the present clock.
  void LetStep() { std::this_thread::sleep_for(std::chrono::milliseconds(40)); }
  // Both the front and the back state are written under one hold of the lock, so the setting holds
  // whichever of them the tween works on.
  void SetControl(double speed, std::uint8_t paused) {
    CountedLockHold hold(m.drawLock);
    for (ObjState* s : {&m.objArray[kObj].front, &m.objArray[kObj].back}) {
      s->tween.effectSpeed = speed;
      s->tween.effectPaused = paused;
    }
  }
  // Covers the counts at every level the workers touch here: both states of the object, the object
  // itself and the whole frame.
  bool CountsAreZero() {
    return Eventually([](const DisplayManager& d) {
      for (const ObjState* s : {&d.objArray[kObj].front, &d.objArray[kObj].back}) {
        if (s->tween.runningTweens != 0 || s->tween.destTweenCount != 0 ||
            s->tween.alphaTweenCount != 0)
          return false;
      }
      return d.objArray[kObj].effect.runningEffects == 0 && d.frame.runningEffectCount == 0;
    });
  }
};

TEST_F(TweenWorkers, APositionMovesByItsEasingAndEndsAtItsTarget) {
  const struct {
    std::uint8_t accel;
    std::int64_t atHalf;
  } cases[] = {{0, 50}, {1, 25}, {2, 75}};
  // The clock runs on through the rounds, so each one measures from where the last ended: 0, 1000,
  // then 2000.
  std::int64_t now = 0;
  for (const auto& c : cases) {
    {
      CountedLockHold hold(m.drawLock);
      // The round before left the rectangle at 100; without this the next tween would have no
      // distance to cover.
      MoveObjRectTo(Shown(), ObjRectKind::Dest, 0, 0);
    }
    ASSERT_TRUE(Arm(TweenKind::PosDest, [&](EffectParams& p) {
      p.durationMs = 1000;
      p.destRect = {100, 0, 104, 4};
      p.accelMode = c.accel;
    }));
    CommitAndCompose();
    EXPECT_EQ(Shown().tween.destTarget, (Rect{100, 0, 104, 4})) << "the target copy";
    At(now + 500);
    EXPECT_TRUE(Shows(Left, c.atHalf)) << "accel " << int{c.accel};
    At(now + 1000);
    EXPECT_TRUE(Shows(Left, 100)) << "accel " << int{c.accel};
    EXPECT_EQ(Shown().destRect.Width(), 4) << "the size stays";
    EXPECT_TRUE(CountsAreZero());
    now += 1000;
  }
}

TEST_F(TweenWorkers, APausedTweenHoldsStillAndTakesItsRemainingTimeAfterwards) {
  ASSERT_TRUE(Arm(TweenKind::Alpha, [](EffectParams& p) {
    p.durationMs = 1000;
    p.targetAlpha = 0;
  }));
  CommitAndCompose();
  At(250);
  ASSERT_TRUE(Shows(Alpha, 192));
  SetControl(1.0, 1);
  // The worker has to see the pause while the clock still reads 250, or the jump to 2250 could
  // count as running time.
  LetStep();
  At(2250);
  LetStep();
  EXPECT_EQ(Shown().alpha, 192) << "held still for two seconds";
  SetControl(1.0, 0);
  // The resume too must be seen before the clock moves. By 2500 the tween has then run 250 + 250
  // ms, and 255 - 127 = 128; its last 750 ms end at 3000, before the check at 3250.
  LetStep();
  At(2500);
  EXPECT_TRUE(Shows(Alpha, 128)) << "half way after 500 ms of running";
  EXPECT_EQ(ProcEffectCount(m, 0), 1);
  At(3250);
  EXPECT_TRUE(Shows(Alpha, 0));
  EXPECT_TRUE(CountsAreZero());
}

TEST_F(TweenWorkers, TheSpeedFactorScalesTheTimeThatIsLeft) {
  // Set before arming, so that the tween runs at factor 2 from its start and needs 1000 / 2 = 500
  // ms in all.
  SetControl(2.0, 0);
  ASSERT_TRUE(Arm(TweenKind::Alpha, [](EffectParams& p) {
    p.durationMs = 1000;
    p.targetAlpha = 0;
  }));
  CommitAndCompose();
  At(250);
  ASSERT_TRUE(Shows(Alpha, 128)) << "half of 500 ms";
  SetControl(1.0, 0);
  // Lets the worker take up the new factor at 250, with half the way left. At 500 three quarters
  // are done: 255 - 191 = 64.
  LetStep();
  At(500);
  EXPECT_TRUE(Shows(Alpha, 64)) << "the rest takes 500 ms";
  At(750);
  EXPECT_TRUE(Shows(Alpha, 0));
  EXPECT_TRUE(CountsAreZero());
}

TEST_F(TweenWorkers, NoDurationOrNoPositiveFactorEndsAtTheTargetAtOnce) {
  const struct {
    std::int32_t durationMs;
    double factor;
  } cases[] = {{0, 1.0}, {-5, 1.0}, {1000, 0.0}, {1000, -1.0}};
  for (const auto& c : cases) {
    {
      CountedLockHold hold(m.drawLock);
      // Restores a value other than the target, since the round before ended at 7 and the check
      // would pass without any tween.
      SetObjAlpha(Shown(), 255);
    }
    SetControl(c.factor, 0);
    ASSERT_TRUE(Arm(TweenKind::Alpha, [&](EffectParams& p) {
      p.durationMs = c.durationMs;
      p.targetAlpha = 7;
    }));
    CommitAndCompose();
    // The clock is not moved in this test, so the target can't be reached by time running out.
    EXPECT_TRUE(Shows(Alpha, 7)) << c.durationMs << " ms, factor " << c.factor;
    EXPECT_TRUE(CountsAreZero()) << c.durationMs << " ms, factor " << c.factor;
  }
}

TEST_F(TweenWorkers, ANewerTweenOfTheSamePropertyEndsTheOlderOne) {
  // Both tweens are armed before the commit. The targets differ so that the final alpha tells
  // which one survived.
  for (std::uint8_t target : {0, 200}) {
    ASSERT_TRUE(Arm(TweenKind::Alpha, [&](EffectParams& p) {
      p.durationMs = 1000;
      p.targetAlpha = target;
    }));
  }
  CommitAndCompose();
  EXPECT_TRUE(Eventually([](const DisplayManager& d) { return ProcEffectCount(d, 0) == 1; }));
  At(1000);
  EXPECT_TRUE(Shows(Alpha, 200));
  EXPECT_TRUE(CountsAreZero());
}

TEST_F(TweenWorkers, AnOrbitCarriesTheRectangleAroundItsCentreWithoutTurningIt) {
  {
    CountedLockHold hold(m.drawLock);
    MoveObjRectTo(Shown(), ObjRectKind::Dest, 10, 0);
  }
  ASSERT_TRUE(Arm(TweenKind::PosSpinDest, [](EffectParams& p) {
    p.durationMs = 1000;
    p.spinAngle = 180;
    p.orbitX = 0;
    p.orbitY = 0;
  }));
  CommitAndCompose();
  EXPECT_EQ(Shown().tween.destTarget, (Rect{-10, 0, -6, 4}));
  At(500);
  // Compares all four edges: a quarter turn moves the top left from (10, 0) to (0, -10), and the
  // rectangle stays 4 by 4.
  EXPECT_TRUE(Eventually([&](const DisplayManager&) {
    return Shown().destRect == Rect{0, -10, 4, -6};
  }));
  At(1000);
  EXPECT_TRUE(Shows(Left, -10));
  EXPECT_TRUE(CountsAreZero());
}

// An object's running count set back without its workers (its contents were copied, moved or
// exchanged) is lowered only by workers that raised it since: an older object transition that
// ends after a newer tween went leaves the tween counted.
TEST_F(TweenWorkers, AWorkerFromBeforeTheCountWasSetBackLowersNothing) {
  const auto fade = [](EffectParams& p) {
    p.kind = EF_KIND_ALPHA;
    // Far longer than the test's clock ever runs, so a worker ends here only by being superseded.
    p.durationMs = 100000;
  };
  ASSERT_TRUE(ArmObject(ObjTransitionWorkerKind::Alpha, kObj, fade));
  CommitAndCompose();
  {
    CountedLockHold hold(m.drawLock);
    ObjEffectState& e = m.objArray[kObj].effect;
    ASSERT_EQ(e.runningEffects, 1);
    // What a copy, move or exchange does to the count of the contents.
    e.runningEffects = 0;
    // Raised under the same lock hold as the reset, this marks the older worker's raise as
    // belonging to an earlier count.
    ++e.countEpoch;
  }
  ASSERT_TRUE(Arm(TweenKind::Alpha, [](EffectParams& p) {
    p.durationMs = 100000;
    p.targetAlpha = 0;
  }));
  CommitAndCompose();
  ASSERT_TRUE(Eventually([](const DisplayManager& d) {
    // The frame still counts both workers, while the object's count, started again from zero,
    // holds the tween alone.
    return d.frame.runningEffectCount == 2 && d.objArray[kObj].effect.runningEffects == 1;
  }));
  // A newer transition, only armed, supersedes the older one, which ends.
  ASSERT_TRUE(ArmObject(ObjTransitionWorkerKind::Alpha, kObj, fade));
  // The frame's count falling to 1 shows that the older worker has gone; only then does the
  // object's count prove anything, as a wrong lowering would have left it at 0.
  ASSERT_TRUE(Eventually([](const DisplayManager& d) { return d.frame.runningEffectCount == 1; }));
  CountedLockHold hold(m.drawLock);
  EXPECT_EQ(m.objArray[kObj].effect.runningEffects, 1) << "the tween is still counted";
}

}  // namespace
}  // namespace ruvo
