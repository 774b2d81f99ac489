/*
 * Checks when screen and layer shakes start, which waits they hold up and how they end. Scripts
 * run through the picture fixture, and the tests then read the display manager's worker counts.
 * Shakes run beside the script, so their end is polled for and not expected at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "script/picture_command_fixture.h"

namespace ruvo {
namespace {

class ShakeCommandsTest : public testing::PictureCommandFixture {
 protected:
  ShakeCommandsTest() { StartScaledClock(engine.effectClock); }
  std::int32_t ArmedWorkers() { return engine.displayManager.frame.armedWorkerCount.load(); }
  // Looks at the shared state under the draw lock and gives up after two seconds. The lock is
  // released before each sleep, so the shakes can take it and finish.
  bool NoShakeRuns() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
      {
        CountedLockHold hold(engine.drawLock);
        if (engine.displayManager.screenEffect.runningWorkers == 0 &&
            engine.displayManager.pictureOffsetX == 0)
          return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

TEST_F(ShakeCommandsTest, WhoMayStartAShakeWhileProcessZeroSkips) {
  engine.input.skipActive = 1;
  RunScript(
      "Shake 10, 2, 0, 10, -2, 0\nShakeBC 10, 2, 0\nObjShake 1, 10, 2, 0\n"
      "ShakeEx 1, 1, 1, 1, 100\nObjShakeEx 1, 1, 1, 1, 1, 100\nDI[0] = 5");
  EXPECT_EQ(DI(0), 5) << "every list was read to its end";
  EXPECT_EQ(ArmedWorkers(), 0);
  engine.input.skipActive = 0;

  // Both layer numbers are out of range and arm nothing, so the one worker belongs to the last
  // command.
  RunScript("ObjShake 9, 10, 2, 0\nObjShakeEx 8, 1, 1, 1, 1, 100\nShakeEx 2, 5, 0, 0, 100");
  EXPECT_EQ(ArmedWorkers(), 1);
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{"指定レイヤー番号「9」が範囲外です",
                                                    "指定レイヤー番号「8」が範囲外です"}));
  RunScript("EffectEnd\nDisp");
  EXPECT_TRUE(NoShakeRuns());
}

TEST_F(ShakeCommandsTest, AnEndlessShakeNeverHoldsAWaitAndEndsOnEffectEnd) {
  RunScript("ShakeEx 3, 5, 0, 0, -1\nDisp\nWaitEffect\nIsEffect DI[0]\nIsEffectALL DI[1]");
  EXPECT_EQ(DI(0), 0);
  EXPECT_EQ(DI(1), 0);
  EXPECT_EQ(engine.displayManager.screenEffect.runningWorkers, 1);
  RunScript("EffectEnd");
  EXPECT_TRUE(NoShakeRuns());
}

}  // namespace
}  // namespace ruvo
