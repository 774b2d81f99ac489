// The main window's procedure fed with window events on a headless window.
#include "shell/main_window_proc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/virtual_keys.h"
#include "script/text_box_list.h"
#include "script/window_requests.h"
#include "support/shell_test_window.h"

namespace ruvo {
namespace {

using platform::EventKind;
using platform::MessageBoxAnswer;
using platform::WindowEvent;
using testing::ShellTestWindow;
namespace vk = platform::vk;

// Counts as a point over the game: the menu cases below set it against a point with a negative x.
// Press and Release use it unless a test passes a position of its own.
constexpr platform::Point kInGame{100, 50};

// The button code travels in the event's key field, so the same number later serves as the index
// into rt.input.keyDown when a test checks the result.
WindowEvent Press(int button, platform::Point pos = kInGame) {
  return {.kind = EventKind::MouseDown, .key = button, .pos = pos};
}
WindowEvent Release(int button, platform::Point pos = kInGame) {
  return {.kind = EventKind::MouseUp, .key = button, .pos = pos};
}
WindowEvent KeyDown(int key, bool systemKey = false) {
  return {.kind = EventKind::KeyDown, .key = key, .systemKey = systemKey};
}
WindowEvent KeyUp(int key) { return {.kind = EventKind::KeyUp, .key = key}; }

class MainWindowProcTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so this starts fresh each time. Tests that loop
  // over cases declare a local rt that hides it, because counts and key states would otherwise
  // carry over from one case to the next.
  testing::TestRuntime rt;

  // A click that is recorded leaves the key at kKeyReleased, not kKeyUp, so a test that clicks
  // twice has to reset the key in between to tell the two clicks apart.
  void Click(ShellTestWindow& shell, int button) {
    shell.Feed(Press(button));
    shell.Feed(Release(button));
  }
};

// Which presses after a menu or an activation count as game clicks.
struct SwallowCase {
  const char* name;
  // Fed in this order before the press under test; the order matters for the frame press, which
  // has to come ahead of the activation it accompanies.
  std::vector<WindowEvent> before;
  int button;
  // Decides both the key states expected for the first click and the total number of clicks at the
  // end.
  bool counts;
};

TEST_F(MainWindowProcTest, ClicksAfterActivationOrMenuClose) {
  const platform::Point outside{-5, 20};
  // A MenuClosed event names the closing button in its key: 1 for left, 2 for right, 4 for middle,
  // and nothing when no button was involved. Only a left or right press inside the game is
  // swallowed. An activation by click swallows the next press of either of those buttons, unless a
  // press on the window frame came just before it.
  const std::vector<SwallowCase> cases = {
      {"activating click",
       {{.kind = EventKind::Activate, .byClick = true}},
       vk::kLeftButton,
       false},
      {"activating right click",
       {{.kind = EventKind::Activate, .byClick = true}},
       vk::kRightButton,
       false},
      {"keyboard activation", {{.kind = EventKind::Activate}}, vk::kLeftButton, true},
      {"after a frame press",
       {{.kind = EventKind::NonClientPress, .key = 1},
        {.kind = EventKind::Activate, .byClick = true}},
       vk::kLeftButton,
       true},
      {"menu closed by a left click",
       {{.kind = EventKind::MenuClosed, .key = 1, .pos = kInGame}},
       vk::kLeftButton,
       false},
      {"menu closed by a right click",
       {{.kind = EventKind::MenuClosed, .key = 2, .pos = kInGame}},
       vk::kRightButton,
       false},
      {"menu closed by a middle click",
       {{.kind = EventKind::MenuClosed, .key = 4, .pos = kInGame}},
       vk::kMiddleButton,
       true},
      {"menu closed without a button",
       {{.kind = EventKind::MenuClosed, .pos = kInGame}},
       vk::kLeftButton,
       true},
      {"menu closed by a click outside",
       {{.kind = EventKind::MenuClosed, .key = 1, .pos = outside}},
       vk::kLeftButton,
       true},
  };
  for (const SwallowCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestRuntime rt;
    ShellTestWindow shell(rt);
    shell.OnUi([&] {
      for (const WindowEvent& event : c.before) shell.Feed(event);
      shell.Feed(Press(c.button));
      // A swallowed press must leave no trace, and neither may its release: a key going to
      // kKeyReleased without having been pressed would still look like a click.
      EXPECT_EQ(rt.input.keyDown[c.button].load(), c.counts ? kKeyPressed : kKeyUp);
      shell.Feed(Release(c.button));
      EXPECT_EQ(rt.input.keyDown[c.button].load(), c.counts ? kKeyReleased : kKeyUp);
      // Clears the state left by the first click, so that the kKeyReleased checked below can only
      // come from the second one.
      rt.input.keyDown[c.button] = kKeyUp;
      // The next click always counts.
      Click(shell, c.button);
      EXPECT_EQ(rt.input.keyDown[c.button].load(), kKeyReleased);
    });
    // Only one button is clicked in a case, so the sum over all three is that button's count. The
    // second click adds one, and the first adds another only when it counts: 2 or 1.
    EXPECT_EQ(rt.input.clickCountL + rt.input.clickCountR + rt.input.clickCountM, c.counts ? 2 : 1);
  }
}

TEST_F(MainWindowProcTest, PressRecordsGamePositionsUnlessTheCursorIsHidden) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    shell.Feed(Press(vk::kLeftButton, {10, 20}));
    EXPECT_EQ(rt.input.mouseDownPos.load(), (platform::Point{10, 20}));
    EXPECT_EQ(rt.input.mousePushButton.load(), vk::kLeftButton);
    shell.Feed(Release(vk::kLeftButton, {30, 40}));
    EXPECT_EQ(rt.input.mouseUpPos.load(), (platform::Point{30, 40}));
    EXPECT_EQ(rt.input.mouseX.load(), 30);
    // With the cursor hidden, the press at {50, 60} must not reveal where the mouse is: the
    // positions become kNoPosition, while the button itself is still recorded.
    rt.input.cursorShown = false;
    shell.Feed(Press(vk::kRightButton, {50, 60}));
    EXPECT_EQ(rt.input.mouseDownPos.load(), (platform::Point{kNoPosition, kNoPosition}));
    EXPECT_EQ(rt.input.mouseY.load(), kNoPosition);
    EXPECT_EQ(rt.input.mousePushButton.load(), vk::kRightButton);
  });
}

TEST_F(MainWindowProcTest, MutedOrLoadLockedPressesAreCountedButNotRecorded) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    // The mute is a count, not a flag, so a value above 1 has to mute as well.
    rt.input.inputMuteCount = 3;
    Click(shell, vk::kLeftButton);
    shell.Feed(KeyDown(vk::kEnter));
    // The mute is lifted before the load lock is set, so that each of the two is shown to block
    // the recording by itself. One click under each gives the count of 2 below.
    rt.input.inputMuteCount = 0;
    rt.input.loadInputLock = true;
    Click(shell, vk::kLeftButton);
    shell.Feed(KeyDown(vk::kSpace));
  });
  EXPECT_EQ(rt.input.clickCountL.load(), 2);
  EXPECT_EQ(rt.input.keyDown[vk::kLeftButton].load(), kKeyUp);
  EXPECT_EQ(rt.input.keyDown[vk::kEnter].load(), kKeyUp);
  EXPECT_EQ(rt.input.keyDown[vk::kSpace].load(), kKeyUp);
}

// The reverse of the muted case: here the key state is recorded as usual, and only the click count
// stays at 0. The middle click shows that the exception depends on the button being bound, not
// merely on the mouse being over it.
TEST_F(MainWindowProcTest, PressOverABoundButtonIsNotCounted) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    rt.buttons.mouseOverButton = true;
    Click(shell, vk::kLeftButton);    // decide: bound
    Click(shell, vk::kMiddleButton);  // not bound
  });
  EXPECT_EQ(rt.input.clickCountL.load(), 0);
  EXPECT_EQ(rt.input.clickCountM.load(), 1);
  EXPECT_EQ(rt.input.keyDown[vk::kLeftButton].load(), kKeyReleased);
}

TEST_F(MainWindowProcTest, ButtonLockMakesAPressCountOnce) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    shell.Feed(KeyDown(vk::kEnter));
    shell.Feed(Press(vk::kLeftButton));
    // Set between the presses and the releases. Under the lock a release takes the key straight to
    // kKeyUp instead of kKeyReleased, so a press already acted on is not seen a second time as a
    // release.
    rt.buttons.buttonInputOneLock = true;
    shell.Feed(KeyUp(vk::kEnter));
    shell.Feed(Release(vk::kLeftButton));
  });
  EXPECT_EQ(rt.input.keyDown[vk::kEnter].load(), kKeyUp);
  EXPECT_EQ(rt.input.keyDown[vk::kLeftButton].load(), kKeyUp);
  EXPECT_EQ(rt.input.mousePushButton.load(), 0);
}

// The systemKey flag makes the difference: the two flagged keys stay at kKeyUp, while F1 without
// it is recorded.
TEST_F(MainWindowProcTest, SystemKeysAreLeftToTheMenu) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    shell.Feed(KeyDown(vk::kAlt, true));
    shell.Feed(KeyDown(vk::kF10, true));
    shell.Feed(KeyDown(vk::kF1));
  });
  EXPECT_EQ(rt.input.keyDown[vk::kAlt].load(), kKeyUp);
  EXPECT_EQ(rt.input.keyDown[vk::kF10].load(), kKeyUp);
  EXPECT_EQ(rt.input.keyDown[vk::kF1].load(), kKeyPressed);
}

// Each input is used up by turning the mode off: the key stays up and the wheel count stays 0, so
// the same key press or turn does not also act on the game.
TEST_F(MainWindowProcTest, InputTurnsOffAutoEnterWithoutCounting) {
  for (const WindowEvent& input : {KeyDown(vk::kEnter), Press(vk::kLeftButton),
                                   WindowEvent{.kind = EventKind::Wheel, .delta = 1}}) {
    testing::TestRuntime rt;
    rt.debug.debugMode = true;
    ShellTestWindow shell(rt);
    shell.OnUi([&] {
      shell.Feed({.kind = EventKind::MenuCommand, .id = menu_id::kAutoEnterFastText});
      // A failing ASSERT returns from the lambda only, so the checks after OnUi would still run.
      ASSERT_EQ(rt.input.autoEnterMode.load(), 2);
      ASSERT_TRUE(rt.systemMenu.ItemChecked(menu_id::kAutoEnterFastText));
      shell.Feed(input);
    });
    EXPECT_EQ(rt.input.autoEnterMode.load(), 0);
    EXPECT_FALSE(rt.systemMenu.ItemChecked(menu_id::kAutoEnterFastText));
    EXPECT_EQ(rt.input.keyDown[input.key].load(), kKeyUp);
    EXPECT_EQ(rt.input.wheelCount.load(), 0);
  }
}

TEST_F(MainWindowProcTest, WheelCountsTurns) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    shell.Feed({.kind = EventKind::Wheel, .delta = -1, .pos = {7, 8}});
    shell.Feed({.kind = EventKind::Wheel, .delta = -3, .pos = {7, 8}});
    // Each event counts as one turn in the direction of its sign, whatever its size: -1 and then
    // -3 give -2, and the +2 that follows brings it to -1.
    EXPECT_EQ(rt.input.wheelCount.load(), -2);
    shell.Feed({.kind = EventKind::Wheel, .delta = 2, .pos = {9, 10}});
    EXPECT_EQ(rt.input.wheelCount.load(), -1);
    EXPECT_EQ(rt.input.wheelX.load(), 9);
    EXPECT_EQ(rt.input.wheelY.load(), 10);
  });
}

// A decide or skip key held as the focus goes: its effect is cancelled, every key reads as up, and
// a request waiting for the script stays.
TEST_F(MainWindowProcTest, FocusLossCancelsHeldDecideAndSkipKeys) {
  // The first value is pending before the focus goes, the second is expected afterwards. Only 27
  // is dropped to 0; the SYSREQ values must survive.
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> pendingBeforeAndAfter = {
      {27, 0},
      {SYSREQ_MENU_FULLSCREEN_SCRIPT, SYSREQ_MENU_FULLSCREEN_SCRIPT},
      {SYSREQ_SCREEN_SWITCH_SCRIPT, SYSREQ_SCREEN_SWITCH_SCRIPT},
      {SYSREQ_EXIT_PROMPT, SYSREQ_EXIT_PROMPT},
      {SYSREQ_EXIT_SCRIPT, SYSREQ_EXIT_SCRIPT},
  };
  for (const auto& beforeAndAfter : pendingBeforeAndAfter) {
    const std::uint8_t before = beforeAndAfter.first, after = beforeAndAfter.second;
    SCOPED_TRACE(static_cast<int>(before));
    testing::TestRuntime rt;
    ShellTestWindow shell(rt);
    shell.OnUi([&] {
      shell.Feed(KeyDown(vk::kControl));
      shell.Feed(KeyDown(vk::kLetterA));
      // Set by hand after the keys are fed, so that handling those keys cannot change the values
      // before the focus goes.
      rt.input.skipOn = rt.input.skipKeyLatch = rt.input.skipThroughChoices = true;
      rt.input.decideInput = 1;
      rt.input.decideHoldState = 1;
      rt.input.pendingInterrupt = before;
      shell.Feed({.kind = EventKind::Deactivate});
    });
    EXPECT_FALSE(rt.input.windowActive.load());
    EXPECT_FALSE(rt.input.skipOn != 0 || rt.input.skipKeyLatch != 0 ||
                 rt.input.skipThroughChoices != 0);
    EXPECT_EQ(rt.input.decideInput.load(), 0);
    EXPECT_EQ(rt.input.decideHoldState.load(), 0);
    EXPECT_EQ(rt.input.pendingInterrupt.load(), after);
    EXPECT_EQ(rt.input.keyDown[vk::kControl].load(), kKeyUp);
    EXPECT_EQ(rt.input.keyDown[vk::kLetterA].load(), kKeyUp);
  }
}

// Only the letter A is held here, without Control. The skip state and the pending 27 therefore
// stay, yet the key itself still reads as up.
TEST_F(MainWindowProcTest, FocusLossWithoutHeldDecideKeyKeepsTheInput) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    shell.Feed(KeyDown(vk::kLetterA));
    rt.input.skipOn = true;
    rt.input.pendingInterrupt = 27;
    shell.Feed({.kind = EventKind::Deactivate});
  });
  EXPECT_TRUE(rt.input.skipOn.load());
  EXPECT_EQ(rt.input.pendingInterrupt.load(), 27);
  EXPECT_EQ(rt.input.keyDown[vk::kLetterA].load(), kKeyUp);
}

struct ForcedExitCase {
  std::uint8_t language;
  MessageBoxAnswer answer;
  const char* question;
};

TEST_F(MainWindowProcTest, ShiftAndEscAskTheForcedExitQuestion) {
  const std::vector<ForcedExitCase> cases = {
      {1, MessageBoxAnswer::Yes, "Would you like to force exit?"},
      {1, MessageBoxAnswer::No, "Would you like to force exit?"},
      {0, MessageBoxAnswer::Yes, "強制終了しますか？"},
  };
  for (const ForcedExitCase& c : cases) {
    testing::TestRuntime rt(c.language);
    platform::HeadlessScript script;
    // The answer must be queued before the script is moved into the window, since the local script
    // is no longer of use after the move.
    script.answers.push_back(c.answer);
    ShellTestWindow shell(rt, std::move(script));
    shell.OnUi([&] {
      shell.Feed(KeyDown(vk::kShift));
      shell.Feed(KeyDown(vk::kEscape));
    });
    const bool yes = c.answer == MessageBoxAnswer::Yes;
    EXPECT_TRUE(shell.Logged(std::string("messagebox Test Game | ") + c.question + " | Yes/No -> " +
                             (yes ? "Yes" : "No")));
    EXPECT_TRUE(shell.Logged("request REQ_SHOW_CURSOR"));
    // The cursor is shown for the question in both cases, but hidden again only after No, when the
    // game goes on.
    EXPECT_EQ(shell.Logged("request REQ_HIDE_CURSOR"), !yes);
    EXPECT_EQ(rt.exit.exitMode.load(), yes ? kExitForced : kExitByPlayer);
    // No key release was fed: both keys must read as up after the question regardless, or they
    // would seem held from then on.
    EXPECT_EQ(rt.input.keyDown[vk::kShift].load(), kKeyUp);
    EXPECT_EQ(rt.input.keyDown[vk::kEscape].load(), kKeyUp);
  }
}

// Shift has to be down at the moment Esc arrives; having been pressed earlier is not enough.
TEST_F(MainWindowProcTest, EscWithoutShiftAsksNothing) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    shell.Feed(KeyDown(vk::kShift));
    shell.Feed(KeyUp(vk::kShift));
    shell.Feed(KeyDown(vk::kEscape));
  });
  for (const std::string& line : shell.Log())
    EXPECT_EQ(line.find("messagebox"), std::string::npos) << line;
}

TEST_F(MainWindowProcTest, NestedCaptureRequestsNeedAsManyReleases) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    EXPECT_TRUE(rt.requests.CaptureMouse());
    EXPECT_TRUE(rt.requests.CaptureMouse());
    EXPECT_TRUE(rt.requests.ReleaseMouse());
    // The count goes 1, 2, 1, 0, and the mouse itself is captured on the first step up and
    // released on the last step down. The surplus release still succeeds and is logged as a
    // request, but must not take the count below 0.
    EXPECT_EQ(rt.input.captureCount.load(), 1);
    EXPECT_FALSE(shell.Logged("mouse released"));
    EXPECT_TRUE(rt.requests.ReleaseMouse());
    EXPECT_TRUE(rt.requests.ReleaseMouse());  // one too many: nothing
  });
  EXPECT_EQ(rt.input.captureCount.load(), 0);
  EXPECT_EQ(shell.CountLogged("mouse captured"), 1);
  EXPECT_EQ(shell.CountLogged("mouse released"), 1);
  EXPECT_EQ(shell.CountLogged("request REQ_CAPTURE_MOUSE"), 2);
  EXPECT_EQ(shell.CountLogged("request REQ_RELEASE_MOUSE"), 3);
}

// The counts follow the boxes that are open: a box that replaces another and a close of a closed
// slot leave them, so that saving is not refused for good afterwards.
TEST_F(MainWindowProcTest, TextBoxRequestsTurnTextInputOnWhileOneIsOpen) {
  // The slots have to exist before a box is opened in them. With two slots, 0 and 1 are valid and
  // 7 is out of range.
  CreateTextBoxSlots(rt.textBoxList, 2);
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    rt.requests.TextBoxOpen({.slot = 0});
    rt.requests.RichTextBoxOpen({.slot = 1});
    rt.requests.TextBoxOpen({.slot = 0});
    // Three opens but only two boxes, because the third replaces the box in slot 0.
    EXPECT_EQ(rt.input.openTextBoxCount.load(), 2);
    EXPECT_EQ(rt.sched.saveLoadLockCount.load(), 2);
    rt.requests.TextBoxClose(0);
    // The box in slot 1 is still open, so text input must stay on.
    EXPECT_FALSE(shell.Logged("text input off"));
    rt.requests.TextBoxClose(1);
    rt.requests.TextBoxClose(1);
    rt.requests.TextBoxClose(7);
  });
  EXPECT_EQ(rt.input.openTextBoxCount.load(), 0);
  EXPECT_EQ(rt.sched.saveLoadLockCount.load(), 0);
  EXPECT_EQ(shell.CountLogged("text input on"), 1);
  EXPECT_EQ(shell.CountLogged("text input off"), 1);
  // Slot 0 is closed twice, once when its box is replaced and once on request. The repeated close
  // of slot 1 logs nothing further.
  EXPECT_EQ(shell.CountLogged("text box closed 0"), 2);
  EXPECT_EQ(shell.CountLogged("text box closed 1"), 1);
  EXPECT_FALSE(rt.textBoxList.lock.HeldByThisThread());
}

// A program effect holds saving back: the dialogs' requests neither lift nor double that.
TEST_F(MainWindowProcTest, FontDialogRequestsCountTheDialogOnce) {
  CreateTextBoxSlots(rt.textBoxList, 1);
  // Stands for the hold of a program effect. The first open raises it to 2 and the second leaves
  // it there; the first close returns it to 1, and neither the second close nor closing the empty
  // text box slot may lower it further.
  rt.sched.saveLoadLockCount = 1;
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    rt.requests.FontDialogOpen({});
    rt.requests.FontDialogOpen({});
    EXPECT_EQ(rt.sched.saveLoadLockCount.load(), 2);
    rt.requests.FontDialogClose();
    rt.requests.FontDialogClose();
    rt.requests.TextBoxClose(0);
  });
  EXPECT_EQ(rt.sched.saveLoadLockCount.load(), 1);
  EXPECT_EQ(shell.CountLogged("list box closed"), 2);
}

// Without a main window a request has nowhere to go and must report failure by returning false.
TEST_F(MainWindowProcTest, RequestsWithoutWindowFail) {
  rt.mainWindow = nullptr;
  EXPECT_FALSE(rt.requests.ShowCursor());
  EXPECT_FALSE(rt.requests.VideoOpen());
}

TEST_F(MainWindowProcTest, MenuOpenAndClosedFollowTheMenu) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    shell.Feed({.kind = EventKind::MenuOpened});
    EXPECT_TRUE(rt.input.systemMenuOpen.load());
    shell.Feed({.kind = EventKind::MenuClosed, .pos = kInGame});
    EXPECT_FALSE(rt.input.systemMenuOpen.load());
  });
}

}  // namespace
}  // namespace ruvo
