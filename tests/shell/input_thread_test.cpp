// The input thread's cycle over the raw key and mouse tables, one call per millisecond of
// mainClock.
#include "shell/input_thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/time.h"
#include "graphics/display_manager.h"
#include "platform/virtual_keys.h"
#include "script/window_requests.h"
#include "shell/worker_threads.h"
#include "support/fake_clock_source.h"
#include "support/shell_test_window.h"

namespace ruvo {
namespace {

using testing::ShellTestWindow;
namespace vk = platform::vk;

constexpr std::uint32_t kStartMs = 1000;

// Tests write the key table as the window's events would and then run cycles by hand, so that the
// time of each cycle is exact. rt is declared before shell_, so the window goes before the runtime
// it belongs to.
class InputThreadTest : public ::testing::Test {
 protected:
  testing::TestRuntime rt;

  // Runs `steps` on the thread of `shell`, a window of `rt`, with a new input cycle.
  static void WithCycle(Runtime& rt, ShellTestWindow& shell,
                        const std::function<void(InputCycle&)>& steps) {
    // The cycle lives only for this call. What it remembers between runs, such as a press it has
    // seen, starts afresh with the next WithCycle, while the key table and the rest of rt carry
    // over.
    shell.OnUi([&] {
      InputCycle cycle(rt, shell.window());
      steps(cycle);
    });
  }
  // The same on a new window of the fixture's runtime; the window stays for the checks.
  void WithCycle(const std::function<void(InputCycle&)>& steps) {
    // Calling this again in the same test replaces the window but keeps the runtime.
    shell_.emplace(rt);
    WithCycle(rt, *shell_, steps);
  }
  platform::WindowSystem& Window() { return shell_->window(); }

  // Empty until the second WithCycle fills it; tests that build their own runtime for each case
  // leave it so.
  std::optional<ShellTestWindow> shell_;

  // Runs cycles from kStartMs for `cycles` milliseconds; the times (from kStartMs) a decide fired.
  static std::vector<std::uint32_t> DecideTimes(Runtime& rt, InputCycle& cycle,
                                                std::uint32_t cycles) {
    std::vector<std::uint32_t> fired;
    for (std::uint32_t t = 0; t < cycles; ++t) {
      cycle.Run(kStartMs + t);
      // The decide is taken and cleared after each cycle, as the interpreter would do, so a time
      // is listed only if that very cycle fired.
      if (rt.input.decideInput.load() != 0) fired.push_back(t);
      rt.input.decideInput = 0;
    }
    return fired;
  }
};

struct RepeatCase {
  const char* name;
  int key;
  std::function<void(Runtime&)> setUp;
  std::vector<std::uint32_t> fired;
};

TEST_F(InputThreadTest, HeldDecideKeyFiresOnceThenRepeatsEveryCycle) {
  // The first decide comes at 0 and the repeats start after a wait of 800 ms, which grows to 1600
  // at speed level 1 and 2400 at level 2. From then on there is one in each cycle. A shown choice
  // or a hovered chain button stops the repeat, and so does using the mouse.
  const std::vector<RepeatCase> cases = {
      {"normal speed", vk::kEnter, [](Runtime&) {}, {0, 800, 801, 802}},
      {"speed level 2",
       vk::kEnter,
       [](Runtime& rt) { rt.clockSource.settings.gameSpeedLevel = 2; },
       {0, 2400, 2401, 2402}},
      {"speed level 1",
       vk::kEnter,
       [](Runtime& rt) { rt.clockSource.settings.gameSpeedLevel = 1; },
       {0, 1600, 1601, 1602}},
      {"a choice is shown", vk::kEnter, [](Runtime& rt) { rt.choices.shownChoiceCount = 2; }, {0}},
      {"a chain button is hovered",
       vk::kEnter,
       [](Runtime& rt) {
         rt.buttons.buttonChainCount = 3;
         rt.buttons.hoveredButton = 1;
       },
       {0}},
      {"a chain without hovered button",
       vk::kEnter,
       [](Runtime& rt) { rt.buttons.buttonChainCount = 3; },
       {0, 800, 801, 802}},
      {"mouse buttons do not repeat", vk::kLeftButton, [](Runtime&) {}, {0}},
  };
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestRuntime rt;
    c.setUp(rt);
    ShellTestWindow shell(rt);
    WithCycle(rt, shell, [&](InputCycle& cycle) {
      rt.input.keyDown[c.key] = kKeyPressed;
      // A case with a single decide runs up to 2402 ms, past the longest wait of 2400, so an
      // unwanted repeat would show. The others stop right after their last expected time.
      const std::uint32_t last = c.fired.size() > 1 ? c.fired.back() : 2402;
      EXPECT_EQ(DecideTimes(rt, cycle, last + 1), c.fired);
    });
  }
}

TEST_F(InputThreadTest, DecideRemembersItsSource) {
  WithCycle([&](InputCycle& cycle) {
    // Any position will do here; the decide by mouse has to replace it with kNoHitTestPosition.
    rt.buttons.lastHitTestX = rt.buttons.lastHitTestY = 5;
    rt.input.keyDown[vk::kLeftButton] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_TRUE(rt.input.decideByMouse.load());
    EXPECT_FALSE(rt.input.decideByKey.load());
    EXPECT_EQ(rt.buttons.lastHitTestX.load(), kNoHitTestPosition);
    EXPECT_EQ(rt.input.keyState[vk::kLeftButton].load(), 1);
    rt.input.keyDown[vk::kEnter] = kKeyPressed;
    cycle.Run(kStartMs + 1);
    EXPECT_TRUE(rt.input.decideByKey.load());
    // The hold state is 1 while the decide key is down and becomes 2 in the cycle that sees it
    // released.
    EXPECT_EQ(rt.input.decideHoldState.load(), 1);
    rt.input.keyDown[vk::kEnter] = kKeyReleased;
    cycle.Run(kStartMs + 2);
    // Events write kKeyPressed and kKeyReleased; it is the cycle that turns a release into kKeyUp
    // once it has dealt with it.
    EXPECT_EQ(rt.input.keyDown[vk::kEnter].load(), kKeyUp);
    EXPECT_EQ(rt.input.decideHoldState.load(), 2);
  });
}

// A click whose press and release both came since the last cycle still decides, and so does a key
// tapped as quickly; with the decide on release it fires once.
TEST_F(InputThreadTest, APressReleasedBeforeTheCycleSawItStillCounts) {
  for (const bool onRelease : {false, true}) {
    SCOPED_TRACE(onRelease);
    rt.input.decideOnRelease = onRelease;
    WithCycle([&](InputCycle& cycle) {
      for (const int key : {vk::kLeftButton, vk::kEnter}) {
        // The release has overwritten the press before a cycle ran, so kKeyReleased is all that
        // tells of the tap.
        rt.input.keyDown[key] = kKeyReleased;
        cycle.Run(kStartMs);
        EXPECT_EQ(rt.input.decideInput.load(), kDecideArrived);
        EXPECT_EQ(rt.input.keyDown[key].load(), kKeyUp);
        EXPECT_EQ(rt.input.keyState[key].load(), key_phase::kPressed);
        // Plays the interpreter's part: it takes the decide and the key, so the next cycle would
        // show a second decide if the tap were counted twice.
        rt.input.decideInput = 0;
        rt.input.keyState[key] = key_phase::kUp;
        cycle.Run(kStartMs + 1);
        EXPECT_EQ(rt.input.decideInput.load(), kDecideNone);
      }
    });
  }
}

// A tap whose press and release both come before a cycle (a touchpad tap, or both events in one
// delivery) still decides, once, whether the decide fires on the press or on the release.
TEST_F(InputThreadTest, APressReleasedBeforeAnyCycleSawItStillDecidesOnce) {
  for (const bool onRelease : {false, true}) {
    rt.input.decideOnRelease = onRelease;
    WithCycle([&](InputCycle& cycle) {
      rt.input.keyDown[vk::kLeftButton] = kKeyReleased;
      // Five cycles follow one tap, and only the first of them may decide, in either mode.
      EXPECT_EQ(DecideTimes(rt, cycle, 5), (std::vector<std::uint32_t>{0})) << onRelease;
      EXPECT_EQ(rt.input.keyDown[vk::kLeftButton].load(), kKeyUp);
    });
  }
}

TEST_F(InputThreadTest, DecideOnReleaseFiresOnlyAsTheKeyComesUp) {
  rt.input.decideOnRelease = true;
  WithCycle([&](InputCycle& cycle) {
    rt.input.keyDown[vk::kEnter] = kKeyPressed;
    // A thousand cycles go past the repeat wait of 800 ms, so neither the press nor the repeat
    // fires in this mode.
    EXPECT_TRUE(DecideTimes(rt, cycle, 1000).empty());
    rt.input.keyDown[vk::kEnter] = kKeyReleased;
    cycle.Run(kStartMs + 1000);
    EXPECT_EQ(rt.input.decideInput.load(), 1);
    EXPECT_EQ(rt.input.keyDown[vk::kEnter].load(), kKeyUp);
  });
}

TEST_F(InputThreadTest, SkipKeyLatchesWhileHeld) {
  WithCycle([&](InputCycle& cycle) {
    rt.input.keyDown[vk::kControl] = kKeyPressed;
    cycle.Run(kStartMs);
    // skipOn is the switch, skipActive is whether skipping takes place now, and the latch
    // remembers that the held key has already switched it on.
    EXPECT_TRUE(rt.input.skipOn != 0 && rt.input.skipKeyLatch != 0 && rt.input.skipActive != 0);
    rt.input.skipOn = false;  // switched off elsewhere: the held key does not switch it on again
    cycle.Run(kStartMs + 1);
    EXPECT_FALSE(rt.input.skipActive.load());
    // Switched on again by hand, so that the release has something to switch off; it must clear
    // all three values.
    rt.input.skipOn = true;
    rt.input.keyDown[vk::kControl] = kKeyReleased;
    cycle.Run(kStartMs + 2);
    EXPECT_FALSE(rt.input.skipOn != 0 || rt.input.skipKeyLatch != 0 || rt.input.skipActive != 0);
  });
}

TEST_F(InputThreadTest, SkipKeyForbiddenOrLocked) {
  WithCycle([&](InputCycle& cycle) {
    rt.input.skipForbidden = true;
    rt.input.keyDown[vk::kControl] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_FALSE(rt.input.skipOn.load());
    rt.input.skipForbidden = false;
    // The key goes up for one cycle, so that the press after it is a new one and not the press
    // made under the ban.
    rt.input.keyDown[vk::kControl] = kKeyUp;
    cycle.Run(kStartMs + 1);
    rt.input.keyDown[vk::kControl] = kKeyPressed;
    cycle.Run(kStartMs + 2);
    EXPECT_TRUE(rt.input.skipActive.load());
    // With a lock held, the release still sets skipOn to 0 but leaves skipActive on, so the two
    // differ here.
    rt.input.skipLockCount = 1;
    rt.input.keyDown[vk::kControl] = kKeyReleased;
    cycle.Run(kStartMs + 3);
    EXPECT_FALSE(rt.input.skipOn.load());
    EXPECT_TRUE(rt.input.skipActive.load()) << "a lock keeps skipping on";
  });
}

struct QuickPressCase {
  const char* name;
  int key;
  std::function<void(Runtime&)> setUp;
  bool decides;
  std::uint8_t keyState;  // what the interpreter is handed
};

// A quick press of a key hands the interpreter the key's press too; a press made while keys are
// dropped stays dropped when it is released later, and a press a cycle saw counts once.
TEST_F(InputThreadTest, AQuickPressReachesTheInterpreterUnlessKeysWereDropped) {
  const auto hidden = [](Runtime& rt) {
    rt.msgWnd.msgWndMode = 1;
    rt.msgWnd.msgWndState = kMsgWndHiddenByPlayer;
  };
  // The arrow key does not decide, yet its press must still reach the interpreter through
  // keyState. In the last two cases keys are being dropped, so neither a decide nor a press may
  // come through.
  const std::vector<QuickPressCase> cases = {
      {"the decide key", vk::kEnter, [](Runtime&) {}, true, key_phase::kPressed},
      {"an arrow key", vk::kDown, [](Runtime&) {}, false, key_phase::kPressed},
      {"the window hidden by the player", vk::kEnter, hidden, false, key_phase::kUp},
      {"a load locking the keys", vk::kEnter,
       [](Runtime& rt) { rt.input.loadInterruptLock[0] = 1; }, false, key_phase::kUp},
  };
  for (const QuickPressCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestRuntime rt;
    c.setUp(rt);
    ShellTestWindow shell(rt);
    WithCycle(rt, shell, [&](InputCycle& cycle) {
      rt.input.keyDown[c.key] = kKeyReleased;
      cycle.Run(kStartMs);
      // The window shown again and the load over: the dropped press stays dropped.
      rt.msgWnd.msgWndState = kMsgWndShown;
      rt.input.loadInterruptLock[0] = 0;
      cycle.Run(kStartMs + 1);
      EXPECT_EQ(rt.input.decideInput.load() != 0, c.decides);
      EXPECT_EQ(rt.input.keyState[c.key].load(), c.keyState);
      EXPECT_EQ(rt.input.keyDown[c.key].load(), kKeyUp);
    });
  }
  // The table holds the same kKeyReleased as after a quick tap. The cycle can tell them apart only
  // because it remembers the press it saw at kStartMs, which has decided already.
  WithCycle([&](InputCycle& cycle) {
    rt.input.keyDown[vk::kEnter] = kKeyPressed;
    cycle.Run(kStartMs);
    rt.input.decideInput = 0;
    rt.input.keyDown[vk::kEnter] = kKeyReleased;
    cycle.Run(kStartMs + 1);
    EXPECT_EQ(rt.input.decideInput.load(), 0) << "a press the cycle saw counts once";
  });
}

// The window states in the cases are 0 for no message window, 1 for hidden by the player and 2 for
// shown.
struct ToggleCase {
  const char* name;
  std::uint8_t mode;
  std::uint8_t stateBefore;
  int key;
  std::uint8_t stateAfter;
  bool decided;
};

bool FrameFlagSet(Runtime& rt, std::uint32_t flag) {
  return TestFrameFlags(rt.displayManager, flag);
}

// The toggle waits until the paint thread has taken its frame; without one, stopping workers end
// the wait at once.
class MessageWindowToggleTest : public InputThreadTest {
 protected:
  void SetUp() override {
    InputThreadTest::SetUp();
    rt.workers.Stop();
  }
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
    testing::TestRuntime rt;
    rt.workers.Stop();
    rt.msgWnd.msgWndMode = c.mode;
    rt.msgWnd.msgWndState = c.stateBefore;
    // Skipping is on beforehand, so the checks can see whether the toggle ended it.
    rt.input.skipOn = 1;
    ShellTestWindow shell(rt);
    WithCycle(rt, shell, [&](InputCycle& cycle) {
      rt.input.keyDown[c.key] = kKeyPressed;
      cycle.Run(kStartMs);
      // A pending frame would hold back a second toggle by itself. With the flag cleared, only the
      // rule that a held key toggles once keeps the state as it is.
      ClearFrameFlags(rt.displayManager, frame_flag::kDrawPending);
      cycle.Run(kStartMs + 1);  // a held key toggles once
    });
    EXPECT_EQ(rt.msgWnd.msgWndState.load(), c.stateAfter);
    EXPECT_EQ(rt.input.decideInput.load() != 0, c.decided);
    // The mode 0 case counts as toggled here: its state stays 2, yet a frame is requested and
    // skipping ends all the same.
    const bool toggled = c.stateBefore != 0 && c.key != vk::kEnter;
    EXPECT_EQ(FrameFlagSet(rt, frame_flag::kFrameRequested), toggled);
    EXPECT_EQ(rt.input.skipOn.load() != 0, !toggled);
  }
}

TEST_F(MessageWindowToggleTest, WaitsForAPendingFrame) {
  rt.msgWnd.msgWndState = 2;
  // Stands for a frame that the paint thread has not drawn yet.
  SetFrameFlags(rt.displayManager, frame_flag::kDrawPending);
  WithCycle([&](InputCycle& cycle) {
    rt.input.keyDown[vk::kSpace] = kKeyPressed;
    cycle.Run(kStartMs);
    // The press is not used up while the frame is pending: the key stays down, and the next cycle
    // hides the window without a new press.
    EXPECT_EQ(rt.msgWnd.msgWndState.load(), 2);
    ClearFrameFlags(rt.displayManager, frame_flag::kDrawPending);
    cycle.Run(kStartMs + 1);
    EXPECT_EQ(rt.msgWnd.msgWndState.load(), 1);
  });
}

// Objects 3..5 form the message-window range; of them 3 and 5 hold pictures, as does 7 outside it.
// The name objects are object 4, which holds none.
TEST_F(MessageWindowToggleTest, HidesAndShowsTheObjectsOfTheRange) {
  // The name objects are counted from the start of the range: 3 + 1 gives object 4.
  InitDisplayScene(rt.displayManager, nullptr, 64, 48, {1, 10, 1, 3, 6});
  SysObjNumbers& objects = rt.config.systemConfig.sysObjNumbers;
  objects.nameBgObj = objects.nameFrameObj = objects.nameTextObj = 1;
  for (int n : {3, 5, 7}) {
    auto picture = std::make_unique<ImageSurface>();
    ASSERT_TRUE(CreatePackedSurface(*picture, 4, 4, false));
    SetOwnedImage(rt.displayManager.objArray[n].front, std::move(picture));
    rt.displayManager.objArray[n].visibleNow = rt.displayManager.objArray[n].visibleRequested = 1;
  }
  rt.msgWnd.msgWndState = 2;
  auto visible = [&](int n) { return rt.displayManager.objArray[n].visibleNow != 0; };
  WithCycle([&](InputCycle& cycle) {
    rt.input.keyDown[vk::kSpace] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_FALSE(visible(3));
    EXPECT_FALSE(visible(5));
    EXPECT_TRUE(visible(7));
    // An object with a picture is marked dirty as it is hidden, so that its area is drawn again;
    // one without a picture is left alone.
    EXPECT_EQ(rt.displayManager.objArray[5].dirty, 1);
    EXPECT_EQ(rt.displayManager.objArray[4].dirty, 0) << "no picture";
    ClearFrameFlags(rt.displayManager, frame_flag::kDrawPending);
    // Reset so that showing the range has to set it. The expected 5 is the highest object shown
    // again, not object 7, which was visible all along.
    rt.displayManager.topObj = 0;
    // The key has to go up for a cycle first, since a held key toggles only once.
    rt.input.keyDown[vk::kSpace] = kKeyUp;
    cycle.Run(kStartMs + 1);
    rt.input.keyDown[vk::kSpace] = kKeyPressed;
    cycle.Run(kStartMs + 2);
    EXPECT_TRUE(visible(3));
    EXPECT_TRUE(visible(5));
    EXPECT_EQ(rt.displayManager.topObj, 5);
  });
}

TEST_F(InputThreadTest, BoundKeysRaiseTheirInterrupt) {
  WithCycle([&](InputCycle& cycle) {
    SetKeyAction(rt.input.interruptKeyTable, vk::kEscape, KEY_ACTION_CALL);
    SetKeyAction(rt.input.interruptKeyTable, vk::kF1, KEY_ACTION_JUMP);
    // Raising the interrupt must leave the owner of the binding as it was.
    rt.input.interruptKeyTable.owner[vk::kEscape] = 3;
    rt.input.keyDown[vk::kEscape] = kKeyPressed;
    // A decide still waiting to be taken is dropped when the interrupt is raised, together with
    // its source.
    rt.input.decideInput = 1;
    rt.input.decideByKey = true;
    cycle.Run(kStartMs);
    EXPECT_EQ(rt.input.pendingInterrupt.load(), vk::kEscape);
    EXPECT_EQ(rt.input.interruptKeyTable.owner[vk::kEscape], 3);
    // The key is used up: it reads as up in both tables, so the interpreter does not also see it
    // as an ordinary press.
    EXPECT_EQ(rt.input.keyDown[vk::kEscape].load(), kKeyUp);
    EXPECT_EQ(rt.input.keyState[vk::kEscape].load(), kKeyUp);
    EXPECT_EQ(rt.input.decideInput.load(), 0);
    EXPECT_FALSE(rt.input.decideByKey.load());
    // Another bound key replaces the pending one ...
    rt.input.keyDown[vk::kF1] = kKeyPressed;
    cycle.Run(kStartMs + 1);
    EXPECT_EQ(rt.input.pendingInterrupt.load(), vk::kF1);
    // ... but not a close waiting for the script.
    for (const std::uint8_t close : {SYSREQ_EXIT_SCRIPT, SYSREQ_EXIT_PROMPT}) {
      // A request to end the script outranks a bound key, whose press must not overwrite it and
      // lose the close.
      rt.input.pendingInterrupt = close;
      rt.input.keyDown[vk::kEscape] = kKeyPressed;
      cycle.Run(kStartMs + 2);
      EXPECT_EQ(rt.input.pendingInterrupt.load(), close);
      rt.input.keyDown[vk::kEscape] = kKeyUp;
      cycle.Run(kStartMs + 3);
    }
  });
}

// Bound keys follow the same setting as the decide: with decideOnRelease the press does nothing,
// and the interrupt comes in the cycle that sees the release.
TEST_F(InputThreadTest, BoundKeyActsOnReleaseWhenDecideWaitsForIt) {
  rt.input.decideOnRelease = true;
  WithCycle([&](InputCycle& cycle) {
    SetKeyAction(rt.input.interruptKeyTable, vk::kEscape, KEY_ACTION_JUMP);
    rt.input.keyDown[vk::kEscape] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_EQ(rt.input.pendingInterrupt.load(), 0);
    rt.input.keyDown[vk::kEscape] = kKeyReleased;
    cycle.Run(kStartMs + 1);
    EXPECT_EQ(rt.input.pendingInterrupt.load(), vk::kEscape);
  });
}

TEST_F(InputThreadTest, KeysAreDroppedWhileLoadLocksInterrupts) {
  WithCycle([&](InputCycle& cycle) {
    rt.input.keyDown[vk::kEnter] = kKeyPressed;
    cycle.Run(kStartMs);
    // A decide is waiting when the lock begins. The locked cycle has to drop both it and the held
    // Enter.
    rt.input.decideInput = 1;
    rt.input.loadInterruptLock[0] = 1;
    cycle.Run(kStartMs + 1);
    EXPECT_EQ(rt.input.keyDown[vk::kEnter].load(), kKeyUp);
    EXPECT_EQ(rt.input.decideInput.load(), 0);
    // No cycle runs between this press and the end of the lock, so the first cycle after the lock
    // still has to refuse a button it finds already down.
    rt.input.keyDown[vk::kLeftButton] = kKeyPressed;
    rt.input.loadInterruptLock[0] = 0;
    cycle.Run(kStartMs + 2);
    EXPECT_EQ(rt.input.decideInput.load(), 0) << "a press held through the lock does not fire";
  });
}

// Unlike in the test above, no decide has been made when the lock begins. The held key then stays
// in the table, and only its decide is held back.
TEST_F(InputThreadTest, LoadLockBeforeAnyDecideKeepsTheKeys) {
  WithCycle([&](InputCycle& cycle) {
    rt.input.loadInterruptLock[0] = 1;
    rt.input.keyDown[vk::kEnter] = kKeyPressed;
    cycle.Run(kStartMs);
    EXPECT_EQ(rt.input.keyDown[vk::kEnter].load(), kKeyPressed);
    EXPECT_EQ(rt.input.decideInput.load(), 0);
  });
}

// The expected values are separate because they do not go together: a displaced position need not
// end the capture, and the end of the capture need not clear the buttons.
struct PointerCase {
  const char* name;
  platform::Point client;
  std::function<void(Runtime&)> setUp;
  bool displaced;
  bool released;  // the capture ends and the mouse buttons are let go
  bool buttonsCleared;
};

TEST_F(InputThreadTest, PointerPositionAndTheGameArea) {
  // The picture is 640 by 480, so 639 and 479 are the last positions inside. Capture by the script
  // lifts the limit, so 700 is accepted as it is. With a hidden cursor the position is displaced
  // even inside the picture; outside it the capture ends too, but the buttons keep their state.
  const std::vector<PointerCase> cases = {
      {"inside", {639, 479}, [](Runtime&) {}, false, false, false},
      {"right edge is outside", {640, 10}, [](Runtime&) {}, true, true, true},
      {"bottom edge is outside", {10, 480}, [](Runtime&) {}, true, true, true},
      {"left of the picture", {-1, 10}, [](Runtime&) {}, true, true, true},
      {"inactive window",
       {10, 10},
       [](Runtime& rt) { rt.input.windowActive = false; },
       true,
       false,
       false},
      {"captured by the script",
       {700, 10},
       [](Runtime& rt) { rt.input.mouseCaptured = true; },
       false,
       false,
       false},
      {"hidden cursor inside",
       {10, 10},
       [](Runtime& rt) { rt.input.cursorShown = false; },
       true,
       false,
       false},
      {"hidden cursor outside",
       {700, 10},
       [](Runtime& rt) { rt.input.cursorShown = false; },
       true,
       true,
       false},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestRuntime rt;
    c.setUp(rt);
    ShellTestWindow shell(rt);
    WithCycle(rt, shell, [&](InputCycle& cycle) {
      // The capture has to be held first, or there would be no release to find in the log.
      rt.requests.CaptureMouse();
      rt.input.keyDown[vk::kLeftButton] = kKeyPressed;
      shell.window().WarpPointer(c.client);
      cycle.Run(kStartMs);
    });
    // kNoPosition is added to the real position and does not replace it: at (640, 10), mouseX
    // reads 640 + kNoPosition and mouseY reads 10 + kNoPosition.
    const int offset = c.displaced ? kNoPosition : 0;
    EXPECT_EQ(rt.input.mouseX.load(), c.client.x + offset);
    EXPECT_EQ(rt.input.mouseY.load(), c.client.y + offset);
    EXPECT_EQ(rt.input.mouseTrail[0].load(), c.client) << "the trail keeps the position itself";
    EXPECT_EQ(shell.Logged("mouse released"), c.released);
    EXPECT_EQ(rt.input.keyDown[vk::kLeftButton].load() == kKeyUp, c.buttonsCleared);
  }
}

TEST_F(InputThreadTest, TrailIsARingOfTheLastHundredPositions) {
  WithCycle([&](InputCycle& cycle) {
    // One cycle more than the ring has slots. The last position wraps into slot 0 over the first
    // one, slot 1 then holds the oldest, and mouseTrailPos names the slot to be written next.
    for (int i = 0; i < kMouseTrailLength + 1; ++i) {
      Window().WarpPointer({i, 1});
      cycle.Run(kStartMs + i);
    }
  });
  EXPECT_EQ(rt.input.mouseTrailPos.load(), 1);
  EXPECT_EQ(rt.input.mouseTrail[0].load(), (platform::Point{kMouseTrailLength, 1}));
  EXPECT_EQ(rt.input.mouseTrail[1].load(), (platform::Point{1, 1}));
}

TEST_F(InputThreadTest, MuteCountsDownOnePerCycle) {
  rt.input.inputMuteCount = 2;
  WithCycle([&](InputCycle& cycle) {
    cycle.Run(kStartMs);
    EXPECT_EQ(rt.input.inputMuteCount.load(), 1);
    cycle.Run(kStartMs + 1);
    // The count is already 0 before this third cycle and must stay there, not go below it.
    cycle.Run(kStartMs + 2);
  });
  EXPECT_EQ(rt.input.inputMuteCount.load(), 0);
}

// Cycles on a clock that moves a millisecond a cycle, with the mouse-speed window of 500 ms.
class InputSettleTest : public ::testing::Test {
 protected:
  InputSettleTest() { StartClock(rt.mouseSpeedClock, 500); }
  ~InputSettleTest() override { StopClock(rt.mouseSpeedClock); }

  // Runs cycles until the cycle settles; how many it took (0 when it did not within `limit`).
  int CyclesToSettle(InputCycle& cycle, int limit = 1500) {
    for (int n = 1; n <= limit; ++n) {
      // The clock moves before the cycle runs, so the result is also the number of milliseconds
      // that passed.
      clock.nowMs += 1;
      cycle.Run(static_cast<std::uint32_t>(clock.nowMs.load()));
      if (cycle.Settled()) return n;
    }
    return 0;
  }
  // The window stays the same through the test; only the cycle is new.
  void WithCycle(const std::function<void(InputCycle&)>& steps) {
    shell.OnUi([&] {
      InputCycle cycle(rt, shell.window());
      steps(cycle);
    });
  }

  // The runtime is built on the clock and the window on the runtime, so they are declared in that
  // order and destroyed in reverse.
  testing::FakeClockSource clock;
  testing::TestRuntime rt{1, clock};
  ShellTestWindow shell{rt};
};

TEST_F(InputSettleTest, ACycleSettlesOnceThePointerHasStoodStillForAWholeTrail) {
  WithCycle([&](InputCycle& cycle) {
    const int first = CyclesToSettle(cycle);
    // A new cycle settles once the whole trail holds one position, about one cycle for each slot;
    // the range allows one more or less.
    EXPECT_GE(first, kMouseTrailLength - 1);
    EXPECT_LE(first, kMouseTrailLength + 1);
    shell.window().WarpPointer({600, 400});
    // The travel counts in the next speed window, and the one after it finds the pointer still.
    const int afterMove = CyclesToSettle(cycle);
    // The move falls somewhere in a 500 ms speed window. Up to 500 ms pass until that window ends
    // and counts the travel, and another 500 until the next one finds none. That gives more than
    // 500 cycles and at most about 1000.
    EXPECT_GT(afterMove, 500);
    EXPECT_LE(afterMove, 1001);
    EXPECT_EQ(rt.input.mouseTravelX.load(), 0);
  });
}

struct UnsettleCase {
  const char* name;
  std::function<void(Runtime&, platform::WindowSystem&)> change;
};

// Each of these keeps the cycle going every millisecond, as it still has something to do; once it
// is over the cycle settles again.
TEST_F(InputSettleTest, WhatKeepsTheCycleGoing) {
  const std::vector<UnsettleCase> cases = {
      {"a held key", [](Runtime& rt, auto&) { rt.input.keyDown[vk::kEnter] = kKeyPressed; }},
      {"a key the interpreter has not seen go up",
       [](Runtime& rt, auto&) { rt.input.keyState[vk::kSpace] = key_phase::kSeen; }},
      {"a decide the interpreter has not taken",
       [](Runtime& rt, auto&) { rt.input.decideInput = kDecideArrived; }},
      {"muted presses", [](Runtime& rt, auto&) { rt.input.inputMuteCount = 3; }},
      {"skipping held back by a drawing change",
       [](Runtime& rt, auto&) {
         // Both values are needed: the skip is on but waits for the drawing change, so the cycle
         // has to keep looking for the end of it.
         rt.input.skipOn = 1;
         rt.displayManager.frame.drawChangePending = 1;
       }},
      {"a capture with the pointer outside", [](Runtime& rt, auto&) { rt.input.captureCount = 1; }},
      {"the pointer moved",
       [](Runtime&, auto& window) {
         window.WarpPointer({20, 30});
       }},
  };
  WithCycle([&](InputCycle& cycle) {
    // The pointer starts outside the picture, as the case with the capture needs.
    shell.window().WarpPointer({-5, -5});
    for (const UnsettleCase& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_NE(CyclesToSettle(cycle), 0);
      c.change(rt, shell.window());
      // The clock does not move for this cycle, so it is the change alone that unsettles it.
      cycle.Run(static_cast<std::uint32_t>(clock.nowMs.load()));
      EXPECT_FALSE(cycle.Settled());
      // Puts back what a cycle does not end by itself. The mute counts down, the capture is let go
      // because the pointer is outside, and a moved pointer is still again soon enough.
      rt.input.keyDown[vk::kEnter] = kKeyUp;
      for (int key : {vk::kSpace, vk::kEnter}) rt.input.keyState[key] = key_phase::kUp;
      rt.input.decideInput = kDecideNone;
      rt.input.decideByKey = 0;
      rt.input.skipOn = 0;
      rt.displayManager.frame.drawChangePending = 0;
      EXPECT_NE(CyclesToSettle(cycle), 0);
    }
  });
}

// Asleep, the thread does not look at the keys; any event of the window wakes it, and it takes the
// press at once.
TEST_F(InputThreadTest, TheSettledThreadSleepsUntilWoken) {
  // The window has to exist before the thread starts, as the thread works on it from its first
  // cycle.
  shell_.emplace(rt);
  std::thread input(InputThread, std::ref(rt));
  // Settled, the thread writes no more trail: the trail stands still for 200 ms on end.
  std::int32_t trailPos = -1;
  int stillFor = 0;
  // A working thread writes the trail in each cycle, so ten equal readings 20 ms apart mean that
  // it sleeps. The loop gives up after about 20 seconds.
  for (int i = 0; i < 1000 && stillFor < 10; ++i) {
    const std::int32_t now = rt.input.mouseTrailPos.load();
    stillFor = now == trailPos ? stillFor + 1 : 0;
    trailPos = now;
    SleepMs(20);
  }
  ASSERT_EQ(stillFor, 10) << "the thread settles";
  // The key is written straight into the table without an event, so nothing wakes the thread, and
  // 50 ms later there is still no decide.
  rt.input.keyDown[vk::kEnter] = kKeyPressed;
  SleepMs(50);
  EXPECT_EQ(rt.input.decideInput.load(), kDecideNone);
  // The event has nothing to do with Enter. It only wakes the thread, which then finds the key
  // down in the table.
  shell_->Feed({.kind = platform::EventKind::MouseMove, .pos = {0, 0}});
  for (int i = 0; i < 2000 && rt.input.decideInput.load() == kDecideNone; ++i) SleepMs(1);
  EXPECT_EQ(rt.input.decideInput.load(), kDecideArrived);
  // The thread runs until the workers are stopped, so join would wait for good without this.
  rt.workers.Stop();
  input.join();
}

// A client point is taken relative to the picture and scaled to the game's 640 by 480. For the
// picture at (100, 50) of 320 by 240, (260, 170) gives (260 - 100) * 640 / 320 = 320 and (170 -
// 50) * 480 / 240 = 240. A picture without width or height cannot be divided by and gives (-1,
// -1).
TEST(ClientPointToGameTest, MapsThroughThePictureRectangle) {
  struct Case {
    PictureRect picture;
    platform::Point client;
    platform::Point game;
  };
  testing::TestRuntime rt;
  for (const Case& c :
       {Case{{0, 0, 640, 480}, {639, 479}, {639, 479}},
        Case{{100, 50, 320, 240}, {260, 170}, {320, 240}}, Case{{0, 0, 0, 0}, {0, 0}, {-1, -1}},
        Case{{0, 0, 640, 0}, {5, 5}, {-1, -1}}}) {
    {
      // The picture rectangle is written under the layout's mutex, and the inner block gives the
      // lock up before the mapping is called.
      std::lock_guard lock(rt.layout.mutex);
      rt.layout.pictureRect = c.picture;
    }
    EXPECT_EQ(ClientPointToGame(rt, c.client), c.game);
  }
}

}  // namespace
}  // namespace ruvo
