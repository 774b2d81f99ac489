// The input thread's cycle over the raw key and mouse tables, one call per millisecond of
// mainClock.
#include "shell/input_thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphics/display_manager.h"
#include "platform/virtual_keys.h"
#include "shell/window_requests.h"
#include "support/shell_test_window.h"

namespace ruvo {
namespace {

using testing::ShellTestWindow;
namespace vk = platform::vk;

constexpr std::uint32_t kStartMs = 1000;

class InputThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ResetShellState(); }

  // Runs `steps` on a new window's thread with a new input cycle; the window stays for the checks.
  void WithCycle(const std::function<void(InputCycle&)>& steps) {
    shell_.emplace();
    shell_->OnUi([&] {
      InputCycle cycle(shell_->window());
      steps(cycle);
    });
  }
  platform::WindowSystem& Window() { return shell_->window(); }

  std::optional<ShellTestWindow> shell_;

  // Runs cycles from kStartMs for `cycles` milliseconds; the times (from kStartMs) a decide fired.
  static std::vector<std::uint32_t> DecideTimes(InputCycle& cycle, std::uint32_t cycles) {
    std::vector<std::uint32_t> fired;
    for (std::uint32_t t = 0; t < cycles; ++t) {
      cycle.Run(kStartMs + t);
      if (decideInput.load() != 0) fired.push_back(t);
      decideInput = 0;
    }
    return fired;
  }
};

struct RepeatCase {
  const char* name;
  int key;
  std::function<void()> setUp;
  std::vector<std::uint32_t> fired;
};

TEST_F(InputThreadTest, HeldDecideKeyFiresOnceThenRepeatsEveryCycle) {
  const std::vector<RepeatCase> cases = {
      {"normal speed", vk::kEnter, [] {}, {0, 800, 801, 802}},
      {"speed level 2", vk::kEnter, [] { gameSpeedLevel = 2; }, {0, 2400, 2401, 2402}},
      {"speed level 1", vk::kEnter, [] { gameSpeedLevel = 1; }, {0, 1600, 1601, 1602}},
      {"a choice is shown", vk::kEnter, [] { shownChoiceCount = 2; }, {0}},
      {"a chain button is hovered",
       vk::kEnter,
       [] {
         buttonChainCount = 3;
         hoveredButton = 1;
       },
       {0}},
      {"a chain without hovered button",
       vk::kEnter,
       [] { buttonChainCount = 3; },
       {0, 800, 801, 802}},
      {"mouse buttons do not repeat", vk::kLeftButton, [] {}, {0}},
  };
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetShellState();
    c.setUp();
    WithCycle([&](InputCycle& cycle) {
      keyDown[c.key] = kKeyPressed;
      const std::uint32_t last = c.fired.size() > 1 ? c.fired.back() : 2402;
      EXPECT_EQ(DecideTimes(cycle, last + 1), c.fired);
    });
  }
}

TEST_F(InputThreadTest, DecideRemembersItsSource) {
  WithCycle([&](InputCycle& cycle) {
    lastHitTestX = lastHitTestY = 5;
    keyDown[vk::kLeftButton] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_TRUE(decideByMouse.load());
    EXPECT_FALSE(decideByKey.load());
    EXPECT_EQ(lastHitTestX.load(), kNoHitTestPosition);
    EXPECT_EQ(keyState[vk::kLeftButton].load(), 1);
    keyDown[vk::kEnter] = kKeyPressed;
    cycle.Run(kStartMs + 1);
    EXPECT_TRUE(decideByKey.load());
    EXPECT_EQ(decideHoldState.load(), 1);
    keyDown[vk::kEnter] = kKeyReleased;
    cycle.Run(kStartMs + 2);
    EXPECT_EQ(keyDown[vk::kEnter].load(), kKeyUp);
    EXPECT_EQ(decideHoldState.load(), 2);
  });
}

TEST_F(InputThreadTest, DecideOnReleaseFiresOnlyAsTheKeyComesUp) {
  decideOnRelease = true;
  WithCycle([&](InputCycle& cycle) {
    keyDown[vk::kEnter] = kKeyPressed;
    EXPECT_TRUE(DecideTimes(cycle, 1000).empty());
    keyDown[vk::kEnter] = kKeyReleased;
    cycle.Run(kStartMs + 1000);
    EXPECT_EQ(decideInput.load(), 1);
    EXPECT_EQ(keyDown[vk::kEnter].load(), kKeyUp);
  });
}

TEST_F(InputThreadTest, SkipKeyLatchesWhileHeld) {
  WithCycle([&](InputCycle& cycle) {
    keyDown[vk::kControl] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_TRUE(skipOn != 0 && skipKeyLatch != 0 && skipActive != 0);
    skipOn = false;  // switched off elsewhere: the held key does not switch it on again
    cycle.Run(kStartMs + 1);
    EXPECT_FALSE(skipActive.load());
    skipOn = true;
    keyDown[vk::kControl] = kKeyReleased;
    cycle.Run(kStartMs + 2);
    EXPECT_FALSE(skipOn != 0 || skipKeyLatch != 0 || skipActive != 0);
  });
}

TEST_F(InputThreadTest, SkipKeyForbiddenOrLocked) {
  WithCycle([&](InputCycle& cycle) {
    skipForbidden = true;
    keyDown[vk::kControl] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_FALSE(skipOn.load());
    skipForbidden = false;
    keyDown[vk::kControl] = kKeyUp;
    cycle.Run(kStartMs + 1);
    keyDown[vk::kControl] = kKeyPressed;
    cycle.Run(kStartMs + 2);
    EXPECT_TRUE(skipActive.load());
    skipLockCount = 1;
    keyDown[vk::kControl] = kKeyReleased;
    cycle.Run(kStartMs + 3);
    EXPECT_FALSE(skipOn.load());
    EXPECT_TRUE(skipActive.load()) << "a lock keeps skipping on";
  });
}

struct ToggleCase {
  const char* name;
  std::uint8_t mode;
  std::uint8_t stateBefore;
  int key;
  std::uint8_t stateAfter;
  bool decided;
};

bool FrameFlagSet(std::uint32_t flag) { return TestFrameFlags(displayManager, flag); }

// The toggle waits until the paint thread has taken its frame; without one, stopping workers end
// the wait at once.
class MessageWindowToggleTest : public InputThreadTest {
 protected:
  void SetUp() override {
    InputThreadTest::SetUp();
    stopWorkers = true;
  }
  void TearDown() override { stopWorkers = false; }
};

TEST_F(MessageWindowToggleTest, KeysAndStates) {
  const std::vector<ToggleCase> cases = {
      {"space hides the shown window", 1, 2, vk::kSpace, 1, false},
      {"space shows the hidden window", 1, 1, vk::kSpace, 2, false},
      {"no message window: nothing", 1, 0, vk::kSpace, 0, false},
      {"mode 0 never hides", 0, 2, vk::kSpace, 2, false},
      {"right click shows the hidden window", 1, 1, vk::kRightButton, 2, false},
      {"decide does nothing while hidden", 1, 1, vk::kEnter, 1, false},
      {"decide while shown", 1, 2, vk::kEnter, 2, true},
  };
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetShellState();
    stopWorkers = true;
    msgWndMode = c.mode;
    msgWndState = c.stateBefore;
    skipOn = 1;
    WithCycle([&](InputCycle& cycle) {
      keyDown[c.key] = kKeyPressed;
      cycle.Run(kStartMs);
      ClearFrameFlags(displayManager, frame_flag::kDrawPending);
      cycle.Run(kStartMs + 1);  // a held key toggles once
    });
    EXPECT_EQ(msgWndState.load(), c.stateAfter);
    EXPECT_EQ(decideInput.load() != 0, c.decided);
    const bool toggled = c.stateBefore != 0 && c.key != vk::kEnter;
    EXPECT_EQ(FrameFlagSet(frame_flag::kFrameRequested), toggled);
    EXPECT_EQ(skipOn.load() != 0, !toggled);
  }
}

TEST_F(MessageWindowToggleTest, WaitsForAPendingFrame) {
  msgWndState = 2;
  SetFrameFlags(displayManager, frame_flag::kDrawPending);
  WithCycle([&](InputCycle& cycle) {
    keyDown[vk::kSpace] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_EQ(msgWndState.load(), 2);
    ClearFrameFlags(displayManager, frame_flag::kDrawPending);
    cycle.Run(kStartMs + 1);
    EXPECT_EQ(msgWndState.load(), 1);
  });
}

// Objects 3..5 form the message-window range; of them 3 and 5 hold pictures, as does 7 outside it.
TEST_F(MessageWindowToggleTest, HidesAndShowsTheObjectsOfTheRange) {
  InitDisplayScene(displayManager, nullptr, 64, 48, {1, 10, 1, 3, 6});
  for (int n : {3, 5, 7}) {
    auto picture = std::make_unique<ImageSurface>();
    ASSERT_TRUE(CreatePackedSurface(*picture, 4, 4, false));
    SetOwnedImage(displayManager.objArray[n].front, std::move(picture));
    displayManager.objArray[n].visibleNow = displayManager.objArray[n].visibleRequested = 1;
  }
  msgWndState = 2;
  auto visible = [](int n) { return displayManager.objArray[n].visibleNow != 0; };
  WithCycle([&](InputCycle& cycle) {
    keyDown[vk::kSpace] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_FALSE(visible(3));
    EXPECT_FALSE(visible(5));
    EXPECT_TRUE(visible(7));
    EXPECT_EQ(displayManager.objArray[5].dirty, 1);
    EXPECT_EQ(displayManager.objArray[4].dirty, 0) << "no picture";
    ClearFrameFlags(displayManager, frame_flag::kDrawPending);
    displayManager.topObj = 0;
    keyDown[vk::kSpace] = kKeyUp;
    cycle.Run(kStartMs + 1);
    keyDown[vk::kSpace] = kKeyPressed;
    cycle.Run(kStartMs + 2);
    EXPECT_TRUE(visible(3));
    EXPECT_TRUE(visible(5));
    EXPECT_EQ(displayManager.topObj, 5);
  });
}

TEST_F(InputThreadTest, BoundKeysRaiseTheirInterrupt) {
  WithCycle([&](InputCycle& cycle) {
    SetKeyAction(vk::kEscape, KEY_ACTION_CALL);
    SetKeyAction(vk::kF1, KEY_ACTION_JUMP);
    interruptKeyTable.owner[vk::kEscape] = 3;
    keyDown[vk::kEscape] = kKeyPressed;
    decideInput = 1;
    decideByKey = true;
    cycle.Run(kStartMs);
    EXPECT_EQ(pendingInterrupt.load(), vk::kEscape);
    EXPECT_EQ(interruptKeyTable.owner[vk::kEscape], 3);
    EXPECT_EQ(keyDown[vk::kEscape].load(), kKeyUp);
    EXPECT_EQ(keyState[vk::kEscape].load(), kKeyUp);
    EXPECT_EQ(decideInput.load(), 0);
    EXPECT_FALSE(decideByKey.load());
    // Another bound key replaces the pending one ...
    keyDown[vk::kF1] = kKeyPressed;
    cycle.Run(kStartMs + 1);
    EXPECT_EQ(pendingInterrupt.load(), vk::kF1);
    // ... but not a close waiting for the script.
    for (const std::uint8_t close : {SYSREQ_EXIT_SCRIPT, SYSREQ_EXIT_PROMPT}) {
      pendingInterrupt = close;
      keyDown[vk::kEscape] = kKeyPressed;
      cycle.Run(kStartMs + 2);
      EXPECT_EQ(pendingInterrupt.load(), close);
      keyDown[vk::kEscape] = kKeyUp;
      cycle.Run(kStartMs + 3);
    }
  });
}

TEST_F(InputThreadTest, BoundKeyActsOnReleaseWhenDecideWaitsForIt) {
  decideOnRelease = true;
  WithCycle([&](InputCycle& cycle) {
    SetKeyAction(vk::kEscape, KEY_ACTION_JUMP);
    keyDown[vk::kEscape] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_EQ(pendingInterrupt.load(), 0);
    keyDown[vk::kEscape] = kKeyReleased;
    cycle.Run(kStartMs + 1);
    EXPECT_EQ(pendingInterrupt.load(), vk::kEscape);
  });
}

TEST_F(InputThreadTest, KeysAreDroppedWhileLoadLocksInterrupts) {
  WithCycle([&](InputCycle& cycle) {
    keyDown[vk::kEnter] = kKeyPressed;
    cycle.Run(kStartMs);
    decideInput = 1;
    loadInterruptLock[0] = 1;
    cycle.Run(kStartMs + 1);
    EXPECT_EQ(keyDown[vk::kEnter].load(), kKeyUp);
    EXPECT_EQ(decideInput.load(), 0);
    keyDown[vk::kLeftButton] = kKeyPressed;
    loadInterruptLock[0] = 0;
    cycle.Run(kStartMs + 2);
    EXPECT_EQ(decideInput.load(), 0) << "a press held through the lock does not fire";
  });
}

TEST_F(InputThreadTest, LoadLockBeforeAnyDecideKeepsTheKeys) {
  WithCycle([&](InputCycle& cycle) {
    loadInterruptLock[0] = 1;
    keyDown[vk::kEnter] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_EQ(keyDown[vk::kEnter].load(), kKeyPressed);
    EXPECT_EQ(decideInput.load(), 0);
  });
}

struct PointerCase {
  const char* name;
  platform::Point client;
  std::function<void()> setUp;
  bool displaced;
  bool released;  // the capture ends and the mouse buttons are let go
  bool buttonsCleared;
};

TEST_F(InputThreadTest, PointerPositionAndTheGameArea) {
  const std::vector<PointerCase> cases = {
      {"inside", {639, 479}, [] {}, false, false, false},
      {"right edge is outside", {640, 10}, [] {}, true, true, true},
      {"bottom edge is outside", {10, 480}, [] {}, true, true, true},
      {"left of the picture", {-1, 10}, [] {}, true, true, true},
      {"inactive window", {10, 10}, [] { windowActive = false; }, true, false, false},
      {"captured by the script", {700, 10}, [] { mouseCaptured = true; }, false, false, false},
      {"hidden cursor inside", {10, 10}, [] { cursorShown = false; }, true, false, false},
      {"hidden cursor outside", {700, 10}, [] { cursorShown = false; }, true, true, false},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetShellState();
    c.setUp();
    WithCycle([&](InputCycle& cycle) {
      RequestCaptureMouse();
      keyDown[vk::kLeftButton] = kKeyPressed;
      Window().WarpPointer(c.client);
      cycle.Run(kStartMs);
    });
    const int offset = c.displaced ? kNoPosition : 0;
    EXPECT_EQ(mouseX.load(), c.client.x + offset);
    EXPECT_EQ(mouseY.load(), c.client.y + offset);
    EXPECT_EQ(mouseTrail[0].load(), c.client) << "the trail keeps the position itself";
    EXPECT_EQ(shell_->Logged("mouse released"), c.released);
    EXPECT_EQ(keyDown[vk::kLeftButton].load() == kKeyUp, c.buttonsCleared);
  }
}

TEST_F(InputThreadTest, TrailIsARingOfTheLastHundredPositions) {
  WithCycle([&](InputCycle& cycle) {
    for (int i = 0; i < kMouseTrailLength + 1; ++i) {
      Window().WarpPointer({i, 1});
      cycle.Run(kStartMs + i);
    }
  });
  EXPECT_EQ(mouseTrailPos.load(), 1);
  EXPECT_EQ(mouseTrail[0].load(), (platform::Point{kMouseTrailLength, 1}));
  EXPECT_EQ(mouseTrail[1].load(), (platform::Point{1, 1}));
}

TEST_F(InputThreadTest, MuteCountsDownOnePerCycle) {
  inputMuteCount = 2;
  WithCycle([&](InputCycle& cycle) {
    cycle.Run(kStartMs);
    EXPECT_EQ(inputMuteCount.load(), 1);
    cycle.Run(kStartMs + 1);
    cycle.Run(kStartMs + 2);
  });
  EXPECT_EQ(inputMuteCount.load(), 0);
}

TEST(ClientPointToGameTest, MapsThroughThePictureRectangle) {
  struct Case {
    PictureRect picture;
    platform::Point client;
    platform::Point game;
  };
  testing::ResetShellState();
  for (const Case& c :
       {Case{{0, 0, 640, 480}, {639, 479}, {639, 479}},
        Case{{100, 50, 320, 240}, {260, 170}, {320, 240}}, Case{{0, 0, 0, 0}, {0, 0}, {-1, -1}},
        Case{{0, 0, 640, 0}, {5, 5}, {-1, -1}}}) {
    SetPictureRect(c.picture);
    EXPECT_EQ(ClientPointToGame(c.client), c.game);
  }
}

}  // namespace
}  // namespace ruvo
