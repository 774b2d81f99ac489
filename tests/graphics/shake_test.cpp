/*
 * Checks screen and object shakes from the schedule up to the running worker. A ShakeSchedule
 * hands out steps, a ShakePath turns them into a position for a given time, and a worker applies
 * that position to the display as the test clock moves. The first tests use schedule and path
 * alone; the fixture tests arm a worker, commit, advance the clock and wait for the shared display
 * state to follow. However a shake ends, the picture or object must be back at rest.
 */
#include "graphics/shake.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/effect_scene.h"

namespace ruvo {
namespace {

// Takes the schedule by value, so the caller's copy is not advanced. The limit is what ends the
// loop for an endless schedule.
std::vector<ShakeStep> Played(ShakeSchedule s, std::size_t atMost = 100) {
  std::vector<ShakeStep> steps;
  while (steps.size() < atMost) {
    const std::optional<ShakeStep> step = s.Next();
    if (!step) break;
    steps.push_back(*step);
  }
  return steps;
}

TEST(ShakeSchedule, GeneratedStepsChangeEachAxisByItsPeriod) {
  // Steps hold positions, not differences, and a time since the previous step. In {1, 2, 1, 3, 6}
  // x changes at 2, 4 and 6 ms and y at 3 and 6 ms, which merge into steps of 2, 1, 1 and 2 ms. An
  // axis first goes to its amplitude, then swings between minus and plus twice that. Two zero
  // amplitudes, or a total shorter than the first period, give no steps.
  const struct {
    std::int32_t a;
    std::uint32_t p;
    std::int32_t c;
    std::uint32_t q, n;
    std::vector<ShakeStep> steps;
  } cases[] = {
      // The last 10 ms are not part of the schedule.
      {4, 30, 0, 0, 100, {{30, 4, 0}, {30, -8, 0}, {30, 8, 0}}},
      {1, 2, 1, 3, 6, {{2, 1, 0}, {1, 1, 1}, {1, -2, 1}, {2, 2, -2}}},
      {-3, 0, 0, 5, 3, {{1, -3, 0}, {1, 6, 0}, {1, -6, 0}}},  // a period of 0: every millisecond
      {0, 30, 0, 30, 1000, {}},
      {5, 30, 0, 0, 0, {}},
      {5, 30, 0, 0, 29, {}},
  };
  for (const auto& c : cases) {
    const ShakeSchedule s = ShakeSchedule::Generated(c.a, c.p, c.c, c.q, c.n);
    EXPECT_FALSE(s.Endless());
    EXPECT_EQ(Played(s), c.steps) << c.a << " " << c.p << " " << c.c << " " << c.q << " " << c.n;
  }
}

TEST(ShakeSchedule, ANegativeTotalNeverEndsAndCostsNothingUpFront) {
  // 0xFFFFFFFF is -1 when read as signed. Steps are made on request, so asking for 100000 of them
  // is all the work done.
  const ShakeSchedule s = ShakeSchedule::Generated(2, 1, 0, 0, 0xFFFFFFFF);
  EXPECT_TRUE(s.Endless());
  EXPECT_EQ(Played(s, 100000).size(), 100000u);
}

TEST(ShakePath, ReachesEachPointInItsTimeAndPassesStandingPointsAtOnce) {
  ShakePath path(ShakeSchedule::FromList({
      {10, 4, 0},
      {10, 4, 0},  // where it stands: no time
      {0, -3, 5},  // no time: reached at once, never divided by
      {20, -3, -5},
  }));
  path.Start();
  // Positions are cut to whole pixels: at 9 ms x is 4 * 9 / 10 = 3.6, so 3. At 10 ms the standing
  // point and the timeless one are both passed, which gives (-3, 5) at once.
  const struct {
    std::uint64_t ms;
    ShakePoint at;
    bool played;
  } times[] = {
      {0, {0, 0}, false},   {5, {2, 0}, false},    {9, {3, 0}, false},   {10, {-3, 5}, false},
      {20, {-3, 0}, false}, {29, {-3, -4}, false}, {30, {-3, -5}, true}, {500, {-3, -5}, true},
  };
  for (const auto& t : times) {
    EXPECT_EQ(path.At(t.ms), t.at) << t.ms;
    // Played() takes no time and is asked after At, for the moment At was just given.
    EXPECT_EQ(path.Played(), t.played) << t.ms;
  }
  ShakePath empty(ShakeSchedule::FromList({}));
  empty.Start();
  // Without steps the path is played as soon as it starts, before any At.
  EXPECT_TRUE(empty.Played());
  EXPECT_EQ(empty.At(7), (ShakePoint{0, 0}));
}

// Adds arming and an offset check to the shared scene. Workers react to the clock in their own
// time, so the offset is awaited through Eventually instead of being read once.
class ShakeWorkerTest : public testing::EffectScene {
 protected:
  bool Arm(std::unique_ptr<EffectWorker> worker, std::uint16_t process = 0) {
    return ArmEffectWorker(
        m, [&](EffectParams& p) { p.starterProc = process; }, std::move(worker));
  }
  bool OffsetIs(ShakePoint p) {
    return Eventually([&](const DisplayManager& d) {
      return d.pictureOffsetX == p.x && d.pictureOffsetY == p.y;
    });
  }
};

TEST_F(ShakeWorkerTest, TheScreenFollowsItsPointsOnTheClockAndEndsAtRest) {
  ASSERT_TRUE(Arm(
      MakeScreenShakeWorker(m, ShakeSchedule::FromList({{20, 6, -2}, {0, 6, -2}, {10, -4, 8}}))));
  // The clock moves between arming and commit, and the shake counts from the commit: at 105 it is
  // 5 ms in, so x is 6 * 5 / 20 = 1.5, cut to 1.
  At(100);
  CommitAndCompose();
  const struct {
    std::int64_t ms;
    ShakePoint at;
  } times[] = {{105, {1, 0}}, {110, {3, -1}}, {119, {5, -1}}, {125, {1, 3}}, {129, {-3, 7}}};
  // The first leg ends at 120 and the standing point takes no time, so 125 is halfway from (6, -2)
  // to (-4, 8), which is (1, 3).
  for (const auto& t : times) {
    At(t.ms);
    EXPECT_TRUE(OffsetIs(t.at)) << t.ms << ": at " << m.pictureOffsetX << ", " << m.pictureOffsetY;
    EXPECT_EQ(ProcEffectCount(m, 0), 1);
  }
  At(131);
  EXPECT_TRUE(AllEnded());
  EXPECT_TRUE(OffsetIs({0, 0}));
  EXPECT_EQ(m.screenEffect.runningWorkers, 0);
  EXPECT_EQ(ProcEffectCount(m, 0), 0);
}

// Shake and ShakeEx show the picture where the shift uncovers it, ShakeBC and ShakeBCEx the
// background colour: the presentation reads which with the offsets.
TEST_F(ShakeWorkerTest, TheScreenShakeSaysWhatItsUncoveredStripShows) {
  std::int64_t now = 0;
  // 1 comes first so that the second pass finds the flag set and has to clear it.
  for (const std::uint8_t brush : {1, 0}) {
    ASSERT_TRUE(ArmEffectWorker(
        m,
        [&](EffectParams& p) {
          p.starterProc = 0;
          p.shakeScreenBrush = brush;
        },
        MakeScreenShakeWorker(m, ShakeSchedule::FromList({{0, 4, 2}, {100000, 4, 3}}))));
    // `now` carries on over both passes, so the clock does not jump back for the second worker.
    At(now += 100);
    CommitAndCompose();
    At(now += 5);
    EXPECT_TRUE(OffsetIs({4, 2})) << int{brush};
    {
      CountedLockHold hold(m.drawLock);
      EXPECT_EQ(m.shakeShowsPicture, brush);
    }
    StopAllProcessEffects(m);
    EXPECT_TRUE(AllEnded());
    EXPECT_TRUE(OffsetIs({0, 0}));
  }
}

TEST_F(ShakeWorkerTest, AnEndlessShakeIsNotWaitedForAndEndsByStopOrReset) {
  for (const bool byStop : {true, false}) {
    ASSERT_TRUE(Arm(MakeScreenShakeWorker(m, ShakeSchedule::Generated(3, 5, 0, 0, 0xFFFFFFFF))));
    CommitAndCompose();
    At(clock.nowMs + 5);
    EXPECT_TRUE(OffsetIs({3, 0}));
    // Counting an endless shake would make a wait for the process's effects last forever.
    EXPECT_EQ(ProcEffectCount(m, 0), 0) << "no wait waits for an endless shake";
    EXPECT_EQ(m.frame.runningEffectCount.load(), 0);
    {
      CountedLockHold hold(m.drawLock);
      if (byStop) {
        StopAllProcessEffects(m);  // EffectEnd
      } else {
        ++m.screenEffect.shakeGen;  // what the reset of the game does
        // The clock stands still here, so the worker has to be woken to notice the changed
        // shakeGen.
        m.effectThreads.Notify();
      }
    }
    EXPECT_TRUE(Eventually([](const DisplayManager& d) {
      return d.screenEffect.runningWorkers == 0 && d.pictureOffsetX == 0;
    })) << byStop;
    ClearProcessEffects(m, 0);
  }
}

TEST_F(ShakeWorkerTest, AnObjectShakesItsBackRectangleAndComesBackToRest) {
  {
    CountedLockHold hold(m.drawLock);
    Load(1, {2, 2, 10, 10}, {1, 2, 3});
  }
  ASSERT_TRUE(Arm(MakeObjShakeWorker(m, 1, ShakeSchedule::FromList({{10, 4, 0}, {10, 4, -6}}))));
  CommitAndCompose();
  At(5);
  // Halfway through the first step x is shifted by 2 and the size stays the same.
  EXPECT_TRUE(Eventually([](const DisplayManager& d) {
    return d.objArray[1].front.destRect == platform::Rect{4, 2, 12, 10};
  })) << "the commit moved the back to the front: the shake follows the state it started on";
  {
    CountedLockHold hold(m.drawLock);
    EXPECT_EQ(m.objArray[1].front.tween.destTweenCount, 1);
    // The target remains the rest rectangle during the shake; only destRect carries the offset.
    EXPECT_EQ(m.objArray[1].front.tween.destTarget, (platform::Rect{2, 2, 10, 10}));
  }
  At(15);
  EXPECT_TRUE(Eventually([](const DisplayManager& d) {
    // At 15 ms the offset is (4, -3), halfway through the second step, so the top edge goes to -1
    // without being clamped.
    return d.objArray[1].front.destRect == platform::Rect{6, -1, 14, 7};
  }));
  At(25);
  EXPECT_TRUE(AllEnded());
  CountedLockHold hold(m.drawLock);
  const ObjState& s = m.objArray[1].front;
  EXPECT_EQ(s.destRect, (platform::Rect{2, 2, 10, 10}));
  EXPECT_EQ(s.tween.destTweenCount, 0);
  EXPECT_EQ(s.tween.runningTweens, 0);
  EXPECT_EQ(m.objArray[1].effect.runningEffects, 0);
}

TEST_F(ShakeWorkerTest, AnObjectWhoseLayerSwapsWereStoppedEndsAtOnceAtRest) {
  {
    CountedLockHold hold(m.drawLock);
    Load(1, {2, 2, 10, 10}, {1, 2, 3});
    // Set before arming, so the worker meets the stop from its start.
    m.objArray[1].effect.layerSwapStop = 1;
  }
  ASSERT_TRUE(Arm(MakeObjShakeWorker(m, 1, ShakeSchedule::FromList({{10, 4, 0}}))));
  CommitAndCompose();
  // Half of the only step's 10 ms: an obeyed shake would still be running, with the object shifted
  // by 2.
  At(5);
  EXPECT_TRUE(AllEnded());
  CountedLockHold hold(m.drawLock);
  EXPECT_EQ(m.objArray[1].front.destRect, (platform::Rect{2, 2, 10, 10}));
}

}  // namespace
}  // namespace ruvo
