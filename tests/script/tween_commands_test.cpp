// The tween commands through assembled scripts, on the real clock: the tweens get durations far
// too long to end by themselves unless something ends them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "graphics/effect_worker.h"
#include "script/picture_command_fixture.h"

namespace ruvo {
namespace {

using platform::Rect;

// Keeps two shown objects ready. Tween workers change counts and states while a test runs, so
// checks that depend on a worker's end go through Eventually instead of a single look.
class TweenCommandsTest : public testing::PictureCommandFixture {
 protected:
  // Objects 0 and 1 show "red.cg" and "blue.cg", 8 x 8 at (0, 0) and (20, 20).
  TweenCommandsTest() {
    StartScaledClock(engine.effectClock);
    RunScript(
        "LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nLoadOBJ 1, \"blue.cg\"\nObjPosDest 1, 20, 20\n"
        "ShowOBJ 1, 1\nDisp");
  }
  // Runs before the base fixture is destroyed, so the workers stop while the display manager
  // behind m still exists.
  ~TweenCommandsTest() override { StopEffectWorkers(m); }

  // Returns true as soon as holds() does, and false if it still fails after about five seconds.
  // The deadline is tested after the predicate, so the predicate runs at least once.
  template <class Holds>
  bool Eventually(Holds holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      {
        // The inner block frees the draw lock before the sleep, so others can take it between two
        // looks.
        CountedLockHold hold(m.drawLock);
        if (holds()) return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // No worker runs and no state of the objects counts one.
  bool NothingRuns() {
    // The counts are read under one hold of the lock, so they must all be zero in the same look.
    // Numbers stop at 7 because 8 is already reported as out of range.
    return Eventually([&] {
      if (m.frame.runningEffectCount != 0 || m.frame.armedWorkerCount != 0) return false;
      for (int n = 0; n < 8; ++n) {
        const DisplayObject& o = Obj(n);
        if (o.effect.runningEffects != 0) return false;
        for (const ObjState* s : {&o.front, &o.back}) {
          if (s->tween.runningTweens != 0 || s->tween.alphaTweenCount != 0 ||
              s->tween.destTweenCount != 0)
            return false;
        }
      }
      return true;
    });
  }
  // Picks the back when it holds a picture or when neither state does, and the front only when it
  // alone holds one.
  const ObjState& Edited(int n) {
    return HoldsPicture(Obj(n).back) || !HoldsPicture(Obj(n).front) ? Obj(n).back : Obj(n).front;
  }

  DisplayManager& m = engine.displayManager;
};

TEST_F(TweenCommandsTest, ExchangingObjectsMidTweenLeavesNoCountWithoutItsWorker) {
  RunScript("EFSObjAlpha 0, 100000, 0\nEFSObjPosDest 0, 100000, 30, 0, 0\nDisp");
  // Both tweens must be counted before the exchange, or the checks below would pass without
  // anything to end.
  ASSERT_EQ(ProcEffectCount(m, 0), 2);
  RunScript("ChengeOBJ 0, 1\nDisp");
  EXPECT_TRUE(NothingRuns());
  EXPECT_EQ(Obj(1).front.alpha, 0) << "the tweened contents took their targets";
  EXPECT_EQ(Obj(1).front.destRect.left, 30);
  EXPECT_EQ(Obj(0).front.destRect.left, 20) << "the other contents are untouched";
  EXPECT_EQ(Obj(0).front.alpha, 255);
  // Both objects still commit their changes.
  RunScript("ObjPosDest 0, 5, 5\nObjPosDest 1, 6, 6\nDisp");
  EXPECT_EQ(Obj(0).front.destRect.left, 5);
  EXPECT_EQ(Obj(1).front.destRect.left, 6);
}

// Object 0 is copied in the middle of its alpha tween and object 1 is moved without one. Neither
// result may carry a running count, since the only worker belongs to object 0.
TEST_F(TweenCommandsTest, ACopyOfATweenedObjectDoesNotWaitForTheSourcesWorker) {
  RunScript("EFSObjAlpha 0, 100000, 0\nDisp\nCopyOBJ 3, 0\nMoveOBJ 4, 1\nDisp");
  EXPECT_EQ(ProcEffectCount(m, 0), 1) << "the source's tween runs on";
  for (int n : {3, 4}) {
    EXPECT_EQ(Obj(n).front.tween.runningTweens, 0) << n;
    EXPECT_EQ(Obj(n).effect.runningEffects, 0) << n;
  }
  EXPECT_EQ(Obj(3).front.alpha, 0) << "the copy shows where the tween heads";
  RunScript("ObjPosDest 3, 40, 0\nDisp");
  EXPECT_EQ(Obj(3).front.destRect.left, 40) << "the copy commits its changes";
  RunScript("ReleaseOBJ 0\nDisp");
  EXPECT_TRUE(NothingRuns());
}

// With skipActive set, each command writes its end value directly. The source rectangle {0, 0, 50,
// 50} moves to {4, 3, 54, 53}, and the offsets 1, 1, 2, 2 then make it {5, 4, 56, 55}.
TEST_F(TweenCommandsTest, WhileProcessZeroSkipsTheEndValuesComeAtOnce) {
  RunScript("ObjRectDest 0, 0, 0, 200, 100\nObjRectScr 0, 0, 0, 50, 50\nDisp");
  engine.input.skipActive = 1;
  RunScript("EFSObjPosScr 0, 100000, 4, 3, 0");
  EXPECT_EQ(Edited(0).srcRect, (Rect{4, 3, 54, 53})) << "the source rectangle keeps its size";
  RunScript("EFSObjRectScrOffset 0, 100000, 1, 1, 2, 2, 0\nEFSObjAlpha 0, 100000, 9");
  EXPECT_EQ(Edited(0).srcRect, (Rect{5, 4, 56, 55}));
  EXPECT_EQ(Edited(0).destRect, (Rect{0, 0, 200, 100}));
  EXPECT_EQ(Edited(0).alpha, 9);
  RunScript("EFSObjSpin 1, 100000, 90, 0\nEFSObjPosSpinDest 1, 100000, 180, 0, 20, 0");
  EXPECT_EQ(Edited(1).spinAngle, 90);
  // The left top corner (20, 20) lies 20 to the right of the centre, so 180 degrees put it 20 to
  // the left, at (-20, 20).
  EXPECT_EQ(Edited(1).destRect.top, 20) << "half a turn about (0, 20)";
  EXPECT_EQ(Edited(1).destRect.left, -20);
  EXPECT_EQ(ProcEffectCount(m, 0), 0) << "no worker was started";
  engine.input.skipActive = 0;
  RunScript("Disp");
  EXPECT_TRUE(NothingRuns());
}

TEST_F(TweenCommandsTest, ARangeTweensTheObjectsInUseAndChangesTheOthersAtOnce) {
  // Range 0 is objects 0 to 3: 0 and 1 hold pictures, 2 and 3 are empty.
  RunScript("EFASObjColor 1, 100000, 1, 2, 3, 4, 5, 6, 7, 8, 9\nDisp");
  EXPECT_EQ(ProcEffectCount(m, 0), 2);
  for (int n : {2, 3}) {
    EXPECT_EQ(Obj(n).back.lightR, 1) << n;
    EXPECT_EQ(Obj(n).back.saiB, 9) << n;
  }
  // 65536 has only bit 16 set and selects no objects, so the two color tweens remain the only ones
  // counted.
  RunScript("EFASObjPosDestOffset 65536, 100000, 5, 5, 0\nDisp");
  EXPECT_EQ(ProcEffectCount(m, 0), 2) << "a mask of no range starts nothing";
  RunScript("AllReleaseOBJ 1\nDisp");
  EXPECT_TRUE(NothingRuns()) << "emptied objects end their tweens";
}

// Speed is given in thousandths, so 500 becomes 0.5. A pause operand of 257 is stored as 1, and an
// object number of 65544, which is 65536 + 8, is reported as 8.
TEST_F(TweenCommandsTest, SpeedAndPauseGoToBothStatesAndBadNumbersAreReported) {
  RunScript("EFSObjXspeed 1, 500\nEFSObjPouse 1, 257");
  for (const ObjState* s : {&Obj(1).front, &Obj(1).back}) {
    EXPECT_EQ(s->tween.effectSpeed, 0.5);
    EXPECT_EQ(s->tween.effectPaused, 1);
  }
  const struct {
    const char* line;
    int number;
  } cases[] = {{"EFSObjAlpha 8, 10, 0", 8},
               {"EFSObjXspeed 9, 10", 9},
               {"EFSObjPouse 8, 1", 8},
               {"EFSObjPosSpinScr 65544, 10, 1, 2, 3, 0", 8},
               {"EFASObjColor 1, 10, 0, 0, 0, 0, 0, 0, 100, 100, 100", -1}};
  // A number of -1 marks a line that must add no box. The lists are compared whole, so an extra
  // box or a different order fails too.
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    RunScript(c.line);
    if (c.number >= 0)
      expected.push_back("指定レイヤー番号「" + std::to_string(c.number) + "」が範囲外です");
  }
  EXPECT_EQ(ErrorBoxes(), expected) << "a range has no bad numbers";
  // Object 1 is still paused and the last case gave it a range tween; releasing the objects must
  // end that as well.
  RunScript("ReleaseOBJ 0\nReleaseOBJ 1\nDisp");
  EXPECT_TRUE(NothingRuns());
}

}  // namespace
}  // namespace ruvo
