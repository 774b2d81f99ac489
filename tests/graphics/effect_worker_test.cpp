/*
 * Checks the life of an effect worker: it is armed with parameters, waits for a commit, takes its
 * start time at the first composed frame and then writes progress from 0 to 255 into its record.
 * The first two tests cover the value arithmetic alone; the rest run real threads in EffectScene
 * against a clock that moves only through At. Results written by a worker are therefore awaited
 * with Eventually or AllEnded, while values settled by the first frame are read directly.
 */
#include "graphics/effect_worker.h"

#include <gtest/gtest.h>

#include "graphics/effect_scene.h"

namespace ruvo {
namespace {

using testing::Bgr;

// Mode 1 starts slowly and follows the square of the time: 0.25 * 0.25 * 100 = 6. Mode 2 starts
// fast and slows down; its rounded sum is still 99 at 100 ms, and only a time past the duration
// sets it to 100.
TEST(EasedValue, FollowsTheEasingOfItsModeAndStopsAtItsEnd) {
  struct Case {
    std::uint8_t mode;
    std::uint32_t atMs;
    std::int32_t value;
  };
  // A move from 0 to 100 over 100 ms; the easing modes gather their speed 1 ms at a time.
  const Case cases[] = {
      {0, 0, 0},     {0, 25, 25},   {0, 50, 50},   {0, 75, 75}, {0, 100, 100},
      {0, 400, 100}, {1, 0, 0},     {1, 25, 6},    {1, 50, 25}, {1, 75, 56},
      {1, 100, 100}, {1, 150, 100}, {2, 25, 43},   {2, 50, 74}, {2, 75, 93},
      {2, 100, 99},  {2, 101, 100}, {2, 900, 100}, {7, 50, 50},  // any other mode is linear
  };
  for (const Case& c : cases) {
    EasedValue value(0, 100, 100, c.mode);
    // The worker reads the value at every step; the easing does not depend on where they fall.
    for (std::uint32_t t = 0; t < c.atMs; t += 7) value.At(t);
    EXPECT_EQ(value.At(c.atMs), c.value) << "mode " << int{c.mode} << " at " << c.atMs;
  }
  EasedValue down(100, -20, 60, 0);
  EXPECT_EQ(down.At(30), 40);
  EXPECT_EQ(down.At(1000), -20) << "a falling value stops at its end too";
}

TEST(ProgressRamp, StartsFromTheMirroredProgressOfAnUnfinishedEffect) {
  EXPECT_EQ(StartProgress(255), 0);
  EXPECT_EQ(StartProgress(100), 155);
  EXPECT_EQ(StartProgress(40), 215);
  // The rate is 255 over the full duration wherever the ramp starts: after 100 ms it has gained
  // 25.5, so 155 becomes 180. Starting at 155, it passes 255 after about 392 ms instead of 1000.
  const ProgressRamp ramp(155, 1000);
  EXPECT_EQ(ramp.At(0), 155);
  EXPECT_EQ(ramp.At(100), 180);
  EXPECT_EQ(ProgressOf(ramp.At(1000)), 255) << "w passes 255; the progress stops there";
}

using EffectFramework = testing::EffectScene;

// Leaves starterProc alone, since the arming helpers set it before they call this.
void Fade(EffectParams& p, std::int32_t durationMs) {
  p.kind = EF_KIND_ALPHA;
  p.durationMs = durationMs;
}

TEST_F(EffectFramework, AnArmedWorkerWaitsForTheCommitAndStartsAtItsTime) {
  Load(1, {0, 0, 8, 8}, {0, 0, 255});
  At(40);
  ASSERT_TRUE(ArmObject(ObjTransitionWorkerKind::Alpha, 1, [](EffectParams& p) { Fade(p, 1000); }));
  EXPECT_EQ(m.frame.armedWorkerCount, 1);
  EXPECT_EQ(m.frame.effectParamsPending, 0) << "the worker copied its parameters";
  EXPECT_EQ(ProcEffectCount(m, 0), 0) << "armed is not running";
  At(300);  // time passing before the commit does not count
  EXPECT_EQ(m.objArray[1].effect.kind, EF_KIND_NONE);

  CommitAndCompose();
  EXPECT_EQ(m.frame.armedWorkerCount, 0) << "the frame waited for the worker's go";
  EXPECT_EQ(m.frame.effectStartMs, 300u);
  EXPECT_EQ(ProcEffectCount(m, 0), 1);
  EXPECT_EQ(m.objArray[1].effect.kind, EF_KIND_ALPHA);
  EXPECT_EQ(m.objArray[1].effect.progress, 0);
  // 500 ms after the start at 300: 500 * 0.255 = 127.5, cut to 127. Had the time since arming
  // counted, the progress would be higher.
  At(800);
  EXPECT_TRUE(
      Eventually([](const DisplayManager& d) { return d.objArray[1].effect.progress == 127; }));
}

TEST_F(EffectFramework, TwoEffectsReleasedByOneCommitStartOnTheSameFrame) {
  Load(1, {0, 0, 8, 8}, {0, 0, 255});
  Load(2, {8, 0, 16, 8}, {255, 0, 0});
  {
    // The lock is held from BeginArming through both hand-offs, so the two workers share one set
    // of parameters and wait for the same commit. It is released before the frame is composed.
    CountedLockHold hold(m.drawLock);
    BeginArming(m);
    Fade(m.effectParams, 1000);
    m.effectParams.starterProc = 0;
    for (int n : {1, 2}) {
      ASSERT_TRUE(
          HandOffEffectWorker(m, MakeObjTransitionWorker(m, ObjTransitionWorkerKind::Alpha, n)));
    }
  }
  CommitAndCompose();
  EXPECT_EQ(m.frame.runningEffectCount, 2);
  // The first frame shows both at their start: the objects are not there yet.
  EXPECT_EQ(FramePixel(2, 2), (Bgr{0, 0, 0}));
  EXPECT_EQ(FramePixel(10, 2), (Bgr{0, 0, 0}));
  At(500);
  EXPECT_TRUE(Eventually([](const DisplayManager& d) {
    return d.objArray[1].effect.progress == 127 && d.objArray[2].effect.progress == 127;
  }));
  At(1000);
  EXPECT_TRUE(AllEnded());
  EXPECT_EQ(ProcEffectCount(m, 0), 0);
}

TEST_F(EffectFramework, ANewerWorkerOnTheRecordEndsTheArmedOneBeforeItRuns) {
  Load(0, {0, 0, kWidth, kHeight}, {0, 0, 255});
  const auto fade = [](EffectParams& p) { Fade(p, 1000); };
  ASSERT_TRUE(ArmScreen(TransitionWorkerKind::Alpha, fade));
  ASSERT_TRUE(ArmScreen(TransitionWorkerKind::Alpha, fade));
  // The first worker leaves on its own thread, so the count falls back to 1 only after a while.
  EXPECT_TRUE(Eventually([](const DisplayManager& d) { return d.frame.armedWorkerCount == 1; }))
      << "the first left while armed";
  CommitAndCompose();
  EXPECT_EQ(m.frame.runningEffectCount, 1);
  EXPECT_EQ(m.screenEffect.runningWorkers, 1);
  EXPECT_TRUE(Eventually([this](const DisplayManager&) { return m.effectThreads.Running() == 1; }));
}

TEST_F(EffectFramework, ASupersededTransitionLeavesItsProgressAndTheNextStartsMirrored) {
  Load(0, {0, 0, kWidth, kHeight}, {0, 0, 255});
  const auto fade = [](EffectParams& p) { Fade(p, 1000); };
  ASSERT_TRUE(ArmScreen(TransitionWorkerKind::Alpha, fade));
  CommitAndCompose();
  At(400);  // w = trunc(400 * 0.255) = 102
  ASSERT_TRUE(Eventually([](const DisplayManager& d) { return d.screenEffect.progress == 102; }));
  // Arming on the same record is enough to end the running worker; no commit is needed. Progress
  // 102 must survive, as the new worker takes its start from it: 255 - 102 = 153.
  ASSERT_TRUE(ArmScreen(TransitionWorkerKind::Alpha, fade));
  EXPECT_TRUE(Eventually([](const DisplayManager& d) {
    return d.screenEffect.runningWorkers == 0;
  })) << "the first ended at its next step";
  EXPECT_EQ(m.screenEffect.progress, 102) << "without its end state";
  EXPECT_EQ(m.screenEffect.kind, EF_KIND_ALPHA);
  CommitAndCompose();
  EXPECT_EQ(m.screenEffect.progress, 153);
  // The second fade started at 400 with 153, and 400 ms more add 102, which makes exactly 255.
  At(800);
  EXPECT_TRUE(Eventually([](const DisplayManager& d) { return d.screenEffect.progress == 255; }));
  EXPECT_TRUE(AllEnded());
  EXPECT_EQ(m.transitionKind, kNoTransition);
}

TEST_F(EffectFramework, StoppedProcessesFinishTheirEffectsAtOnceAndCountNothingAfter) {
  Load(1, {0, 0, 8, 8}, {0, 0, 255});
  Load(2, {8, 0, 16, 8}, {255, 0, 0});
  // Lasts 100 seconds while the clock stands still, so only the stop can end these effects.
  const auto fade = [](EffectParams& p) { Fade(p, 100000); };
  ASSERT_TRUE(ArmObject(ObjTransitionWorkerKind::Alpha, 1, fade, 0));
  ASSERT_TRUE(ArmObject(ObjTransitionWorkerKind::Alpha, 2, fade, 5));
  CommitAndCompose();
  EXPECT_EQ(ProcEffectCount(m, 0), 1);
  EXPECT_EQ(ProcEffectCount(m, 5), 1);

  StopAllProcessEffects(m);
  EXPECT_TRUE(AllEnded());
  for (std::uint16_t p : {0, 5, 9}) {
    EXPECT_EQ(ProcEffectCount(m, p), 0) << p;
    EXPECT_EQ(m.procEffects.procEffectStop[p], p == 9 ? 1 : 0)
        << "a process keeps its stop flag until its count returns to 0 or a worker of it starts";
  }
  for (int n : {1, 2}) {
    EXPECT_EQ(m.objArray[n].effect.kind, EF_KIND_NONE) << n;
    EXPECT_EQ(m.objArray[n].effect.progress, 255) << n;
    EXPECT_EQ(m.objArray[n].effect.runningEffects, 0) << n;
  }
  // The workers ask for a frame when they finish; without it the end picture would not be shown.
  EXPECT_TRUE(TestFrameFlags(m, frame_flag::kFrameRequested));
  ASSERT_TRUE(Compose());
  EXPECT_EQ(FramePixel(2, 2), (Bgr{0, 0, 255})) << "the end picture";
}

TEST_F(EffectFramework, SkippingFinishesOnlyTheMainProcesssEffects) {
  const auto fade = [](EffectParams& p) { Fade(p, 100000); };
  ASSERT_TRUE(ArmObject(ObjTransitionWorkerKind::Alpha, 1, fade, 0));
  ASSERT_TRUE(ArmObject(ObjTransitionWorkerKind::Alpha, 2, fade, 3));
  CommitAndCompose();
  // Nothing else changes here, neither the clock nor a stop flag, so the skip alone ends the
  // effect of process 0. The other one runs until the fixture stops it.
  engine.input.skipActive = 1;
  EXPECT_TRUE(Eventually([](const DisplayManager& d) { return d.frame.runningEffectCount == 1; }));
  EXPECT_EQ(ProcEffectCount(m, 0), 0);
  EXPECT_EQ(ProcEffectCount(m, 3), 1) << "another process's effect keeps running";
}

TEST_F(EffectFramework, EffectsWithNothingToRunThroughEndAtOnceOnTheirEndState) {
  struct Case {
    const char* what;
    std::int32_t durationMs;
    std::uint32_t stepMs;
  };
  const Case cases[] = {
      {"duration 0", 0, kDefaultEffectStepMs},
      {"negative duration", -1, kDefaultEffectStepMs},
      {"step 0", 1000, 0},
      {"negative step", 1000, 0x80000000u},
  };
  for (const Case& c : cases) {
    engine.presentation.effectStepMs = c.stepMs;
    ASSERT_TRUE(
        ArmScreen(TransitionWorkerKind::Alpha, [&](EffectParams& p) { Fade(p, c.durationMs); }));
    CommitAndCompose();
    EXPECT_TRUE(AllEnded()) << c.what;
    EXPECT_EQ(m.screenEffect.progress, 255) << c.what;
    EXPECT_EQ(m.transitionKind, kNoTransition) << c.what;
    EXPECT_EQ(m.frame.screenEffectRunning, 0) << c.what;
  }
}

TEST_F(EffectFramework, ADurationOf1EndsAtTheFirstStepAMillisecondLater) {
  Load(0, {0, 0, kWidth, kHeight}, {0, 0, 255});
  ASSERT_TRUE(ArmScreen(TransitionWorkerKind::Alpha, [](EffectParams& p) { Fade(p, 1); }));
  CommitAndCompose();
  // A duration of 1 still starts as a running effect, unlike a duration of 0, which ends without
  // the clock moving.
  EXPECT_EQ(m.frame.runningEffectCount, 1);
  At(1);
  EXPECT_TRUE(AllEnded());
  EXPECT_EQ(m.screenEffect.progress, 255);
}

TEST_F(EffectFramework, AWorkerThatCannotStartArmsNothingAndWaitsForNothing) {
  // No thread may start, so the hand-off fails after arming has begun. The counters and the lock
  // must be back in their resting state, or the next frame would wait for a worker that does not
  // exist.
  m.effectThreads.threadLimit = 0;
  EXPECT_FALSE(ArmScreen(TransitionWorkerKind::Alpha, [](EffectParams& p) { Fade(p, 1000); }));
  EXPECT_EQ(pendingDispKind, kNoTransition) << "the commit shows its picture at once";
  EXPECT_EQ(m.frame.armedWorkerCount, 0);
  EXPECT_EQ(m.frame.effectParamsPending, 0);
  EXPECT_FALSE(m.drawLock.HeldByThisThread());
  Load(0, {0, 0, 32, 16}, {0, 255, 0});
  CommitAndCompose();
  EXPECT_EQ(FramePixel(5, 5), (Bgr{0, 255, 0}));
}

}  // namespace
}  // namespace ruvo
