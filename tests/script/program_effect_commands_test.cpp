/*
 * Drives the program effect commands through scripts in the picture fixture's scene and checks the
 * counts, group links, settings and clocks they leave on the objects. An effect lives on one head
 * object, and linked members pass settings and the switch-off on to it. Scripts that finish
 * without waiting go through RunScript, those with a waiting instruction through RunWaiting.
 * Counts shared with the engine are read under the draw lock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "script/picture_command_fixture.h"
#include "script/program_effects.h"

namespace ruvo {
namespace {

class ProgramEffectCommandsTest : public testing::PictureCommandFixture {
 protected:
  ProgramEffectCommandsTest() { StartScaledClock(engine.effectClock); }
  // A snapshot that can be compared in one go: the first four counts belong to the engine as a
  // whole, head1 to object 1 alone.
  struct Counts {
    std::int32_t process, saveLoad, on, skipLock, head1;
    bool operator==(const Counts&) const = default;
  };
  Counts Now() {
    CountedLockHold hold(engine.drawLock);
    return {engine.displayManager.procEffects.procEffectCount[0].load(),
            engine.sched.saveLoadLockCount.load(),
            engine.displayManager.frame.progEffectOnCount.load(), engine.input.skipLockCount.load(),
            Obj(1).effect.runningEffects};
  }
  // Runs a script whose instructions may wait, until its end; fails after five seconds.
  void RunWaiting(std::string_view source) {
    // A waiting instruction keeps ip in place and is stepped again and again, so the limit is
    // time; the 1000 steps of RunScript could run out long before a wait is over.
    LoadScript(std::string(source) + "\nNOP");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Frame().ip != seen.size - 2 && std::chrono::steady_clock::now() < deadline) Run(1);
    ASSERT_EQ(Frame().ip, seen.size - 2) << "the script did not reach its end";
  }
};

TEST_F(ProgramEffectCommandsTest, EachEffectIsCountedOnceOnAndOnceOff) {
  // Two effects still give counts of one after one of them ends: with 1 and 4 on, the second
  // ProgEFOFF 1 must not take away what belongs to 4. A group from 3 to 1 covers object 2, whose
  // off ends all of it. An object that already has an effect gives it up on joining a group, so
  // ProgEFON 2 followed by a group of 1 to 3 counts once.
  const struct {
    const char* script;
    Counts counts;
  } cases[] = {
      {"ProgEFON 1", {1, 1, 1, 1, 1}},
      {"ProgEFON 1\nProgEFON 1", {1, 1, 1, 1, 1}},
      {"ProgEFON 1\nProgEFOFF 1", {0, 0, 0, 0, 0}},
      {"ProgEFON 1\nProgEFOFF 1\nProgEFOFF 1", {0, 0, 0, 0, 0}},
      {"ProgEFON 1\nProgEFON 4\nProgEFOFF 1\nProgEFOFF 1", {1, 1, 1, 1, 0}},
      {"ProgEFGroupON 3, 1\nProgEFOFF 2", {0, 0, 0, 0, 0}},
      {"ProgEFON 2\nProgEFGroupON 1, 3", {1, 1, 1, 1, 1}},
      {"ProgEFON 9", {0, 0, 0, 0, 0}},
      // The effect goes with moved contents and ends with replaced ones.
      {"ProgEFON 1\nProgEFON 2\nMoveOBJ 4, 1\nProgEFOFF 4\nProgEFOFF 1", {1, 1, 1, 1, 0}},
      {"ProgEFON 4\nProgEFON 1\nCopyOBJ 4, 1", {1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    RunScript(c.script);
    EXPECT_EQ(Now(), c.counts) << c.script;
    {
      CountedLockHold hold(engine.drawLock);
      EndAllProgramEffects(engine);  // what the reset of the game does
    }
    EXPECT_EQ(Now(), (Counts{0, 0, 0, 0, 0})) << c.script << ", then the reset";
    // The reset has to undo the links of members as well as the effects of heads, so all eight
    // objects are looked at.
    for (int n = 0; n < 8; ++n) {
      EXPECT_EQ(Obj(n).groupLinked, 0) << c.script << ": object " << n;
      EXPECT_NE(Obj(n).effect.kind, EF_KIND_PROG) << c.script << ": object " << n;
    }
  }
  // Of all the scripts only ProgEFON 9 may report something; a repeated on or off is silent.
  ASSERT_EQ(ErrorBoxes().size(), 1u);
  EXPECT_EQ(ErrorBoxes()[0], "指定レイヤー番号「9」が範囲外です");
}

TEST_F(ProgramEffectCommandsTest, AGroupIsDrawnThroughItsHeadUntilAMemberTurnsItOff) {
  // The range may be given from either end: 3, 1 makes object 1 the head and links 2 and 3 to it.
  RunScript("ProgEFGroupON 3, 1\nIsEffect DI[0]\nIsEffectALL DI[1]");
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(DI(1), 0) << "a program effect is no running worker";
  EXPECT_EQ(Obj(1).effect.kind, EF_KIND_PROG);
  EXPECT_EQ(Obj(1).effect.progress, 0);
  EXPECT_EQ(Obj(1).effect.maskNo, -1);
  EXPECT_EQ(Obj(2).groupLinked, 1);
  EXPECT_EQ(Obj(3).groupLinked, 1);
  EXPECT_TRUE(Obj(1).effect.progEFClock.Running());

  RunScript("ProgEFSetAlpha 3, 300\nProgEFSetMsk 2, -1, 5");  // members reach their head
  // Only the low byte of the alpha is kept, so 300 becomes 44.
  EXPECT_EQ(Obj(1).effect.progress, 300 & 0xFF);
  EXPECT_EQ(Obj(1).effect.maskSharpness, 5);
  EXPECT_FALSE(TestFrameFlags(engine.displayManager, frame_flag::kFrameRequested))
      << "before the commit the settings wait for it";

  // Turning off any member ends the effect on the head, unlinks the whole group and stops the
  // clock.
  RunScript("ProgEFOFF 3\nIsEffect DI[0]");
  EXPECT_EQ(DI(0), 0);
  EXPECT_EQ(Obj(1).effect.kind, EF_KIND_NONE);
  EXPECT_EQ(Obj(1).effect.progress, kEffectDone);
  EXPECT_EQ(Obj(2).groupLinked, 0);
  EXPECT_EQ(Obj(3).groupLinked, 0);
  EXPECT_FALSE(Obj(1).effect.progEFClock.Running());
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(ProgramEffectCommandsTest, SettingsOfAnObjectWithoutTheEffectAreRefused) {
  // ProgEFCount waits for the clock to reach 10, which is why this script needs RunWaiting. The
  // missing Disp is reported, yet the wait still comes to its end.
  RunWaiting(
      "ProgEFSetAlpha 2, 9\nProgEFON 1\nProgEFSetMsk 1, 8, 0\nProgEFCount 1, 10\n"
      "ProgEFSetMskPos 3, 1, 1");
  // The alpha and mask position commands share one text, which names ProgSetMsk in both cases.
  const std::vector<std::string> expected = {
      "「ProgSetMsk」 オブジェクト番号「2」はプログラムエフェクトに設定されていません ",
      "指定エフェクトマスク番号『8』が範囲外です",
      "「ProgEFCount」の前に「Disp」が必要です",
      "「ProgSetMsk」 オブジェクト番号「3」はプログラムエフェクトに設定されていません ",
  };
  EXPECT_EQ(ErrorBoxes(), expected) << "the Disp error comes once, not at every pass of the wait";
  EXPECT_EQ(Obj(2).effect.progress, kEffectDone);
  EXPECT_EQ(Obj(1).effect.maskNo, -1);
}

// Copies, moves and exchanges carry the program-effect clock's state (running, and its reading)
// to the destination; a moved effect is off on its source, and an exchange gives the source the
// destination's stopped clock.
TEST_F(ProgramEffectCommandsTest, CopiesMovesAndExchangesCarryTheEffectClock) {
  const struct {
    const char* line;
    int destination;
    bool sourceRuns;
  } cases[] = {
      {"CopyOBJ 3, 1", 3, true},
      {"MoveOBJ 4, 1", 4, false},
      {"ChengeOBJ 5, 1", 5, false},
  };
  for (const auto& c : cases) {
    // Releasing and loading object 1 again gives each case a fresh source, whatever the case
    // before moved away or exchanged.
    RunScript("ReleaseOBJ 1\nLoadOBJ 1, \"red.cg\"\nShowOBJ 1, 1\nProgEFON 1\nDisp");
    // A reading of 5000 tells a carried clock from one that was started anew. The upper bound of
    // 60000 leaves room for the time the script takes, but not for a meaningless value.
    SetClockValue(Obj(1).effect.progEFClock, 5000);
    RunScript(c.line);
    Clock& carried = Obj(c.destination).effect.progEFClock;
    EXPECT_TRUE(carried.Running()) << c.line;
    EXPECT_GE(ReadClock(carried), 5000u) << c.line;
    EXPECT_LT(ReadClock(carried), 60000u) << c.line;
    EXPECT_EQ(Obj(1).effect.progEFClock.Running(), c.sourceRuns) << c.line;
  }
  EXPECT_EQ(Obj(5).effect.kind, EF_KIND_PROG) << "the effect moved with the contents";
  RunScript("ProgEFOFF 5");
  EXPECT_FALSE(Obj(5).effect.progEFClock.Running());
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(ProgramEffectCommandsTest, AFadeRunsFromTheCommitAndTheWaitEndsWithIt) {
  // The alpha starts at 40 and must stand at 200 after ProgEFWait, with the mask at 9, -9. Both
  // changes have their workers gone by then; ProgEFCount afterwards holds the script until the
  // clock reads at least 20.
  RunWaiting(
      "LoadOBJ 1, \"red.cg\"\nShowOBJ 1, 1\nProgEFON 1\nDisp\nProgEFSetAlpha 1, 40\n"
      "ProgEFSetAlphaFade 1, 30, 200\nProgEFSetMskMove 1, 30, 9, -9, 2\nProgEFWait 1\n"
      "ProgEFCount 1, 20");
  EXPECT_EQ(Obj(1).effect.progress, 200);
  EXPECT_EQ(Obj(1).effect.maskX, 9);
  EXPECT_EQ(Obj(1).effect.maskY, -9);
  EXPECT_EQ(Obj(1).effect.progWorkers, 0);
  EXPECT_GE(ReadClock(Obj(1).effect.progEFClock), 20u);
  EXPECT_FALSE(engine.sched.mainProcWaiting);

  engine.input.skipActive = 1;
  // Lengths of 100000 and 50000 can pass through RunScript, which allows no long wait, only
  // because skipping ends the fade at once and puts the clock forward to the count.
  RunScript("ProgEFSetAlphaFade 1, 100000, 7\nProgEFCount 1, 50000");
  EXPECT_EQ(Obj(1).effect.progress, 7) << "while skipping the fade ends at once";
  EXPECT_EQ(Obj(1).effect.progWorkers, 0);
  EXPECT_GE(ReadClock(Obj(1).effect.progEFClock), 50000u);
  engine.input.skipActive = 0;
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(ProgramEffectCommandsTest, EffectEndFinishesARunningFadeAtItsTarget) {
  // The fade is far too long to finish by itself, so a progress of 250 can only come from
  // EffectEnd. If its worker were still running, ProgEFWait in the next script would hold until
  // the five seconds are up.
  RunScript("ProgEFON 1\nDisp\nProgEFSetAlphaFade 1, 1000000, 250\nEffectEnd");
  RunWaiting("ProgEFWait 1\nAllEFMode 256");
  EXPECT_EQ(Obj(1).effect.progress, 250);
  EXPECT_EQ(engine.displayManager.allEFMode, 0) << "the flag keeps its low byte";
}

}  // namespace
}  // namespace ruvo
