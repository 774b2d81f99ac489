// The main window's procedure fed with window events on a headless window.
#include "shell/main_window_proc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/virtual_keys.h"
#include "shell/window_requests.h"
#include "support/shell_test_window.h"

namespace ruvo {
namespace {

using platform::EventKind;
using platform::MessageBoxAnswer;
using platform::WindowEvent;
using testing::ShellTestWindow;
namespace vk = platform::vk;

constexpr platform::Point kInGame{100, 50};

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
  void SetUp() override { testing::ResetShellState(); }

  void Click(ShellTestWindow& shell, int button) {
    shell.Feed(Press(button));
    shell.Feed(Release(button));
  }
};

// Which presses after a menu or an activation count as game clicks.
struct SwallowCase {
  const char* name;
  std::vector<WindowEvent> before;
  int button;
  bool counts;
};

TEST_F(MainWindowProcTest, ClicksAfterActivationOrMenuClose) {
  const platform::Point outside{-5, 20};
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
    testing::ResetShellState();
    ShellTestWindow shell;
    shell.OnUi([&] {
      for (const WindowEvent& event : c.before) shell.Feed(event);
      shell.Feed(Press(c.button));
      EXPECT_EQ(keyDown[c.button].load(), c.counts ? kKeyPressed : kKeyUp);
      shell.Feed(Release(c.button));
      EXPECT_EQ(keyDown[c.button].load(), c.counts ? kKeyReleased : kKeyUp);
      keyDown[c.button] = kKeyUp;
      // The next click always counts.
      Click(shell, c.button);
      EXPECT_EQ(keyDown[c.button].load(), kKeyReleased);
    });
    EXPECT_EQ(clickCountL + clickCountR + clickCountM, c.counts ? 2 : 1);
  }
}

TEST_F(MainWindowProcTest, PressRecordsGamePositionsUnlessTheCursorIsHidden) {
  ShellTestWindow shell;
  shell.OnUi([&] {
    shell.Feed(Press(vk::kLeftButton, {10, 20}));
    EXPECT_EQ(mouseDownPos.load(), (platform::Point{10, 20}));
    EXPECT_EQ(mousePushButton.load(), vk::kLeftButton);
    shell.Feed(Release(vk::kLeftButton, {30, 40}));
    EXPECT_EQ(mouseUpPos.load(), (platform::Point{30, 40}));
    EXPECT_EQ(mouseX.load(), 30);
    cursorShown = false;
    shell.Feed(Press(vk::kRightButton, {50, 60}));
    EXPECT_EQ(mouseDownPos.load(), (platform::Point{kNoPosition, kNoPosition}));
    EXPECT_EQ(mouseY.load(), kNoPosition);
    EXPECT_EQ(mousePushButton.load(), vk::kRightButton);
  });
}

TEST_F(MainWindowProcTest, MutedOrLoadLockedPressesAreCountedButNotRecorded) {
  ShellTestWindow shell;
  shell.OnUi([&] {
    inputMuteCount = 3;
    Click(shell, vk::kLeftButton);
    shell.Feed(KeyDown(vk::kEnter));
    inputMuteCount = 0;
    loadInputLock = true;
    Click(shell, vk::kLeftButton);
    shell.Feed(KeyDown(vk::kSpace));
  });
  EXPECT_EQ(clickCountL.load(), 2);
  EXPECT_EQ(keyDown[vk::kLeftButton].load(), kKeyUp);
  EXPECT_EQ(keyDown[vk::kEnter].load(), kKeyUp);
  EXPECT_EQ(keyDown[vk::kSpace].load(), kKeyUp);
}

TEST_F(MainWindowProcTest, PressOverABoundButtonIsNotCounted) {
  ShellTestWindow shell;
  shell.OnUi([&] {
    mouseOverButton = true;
    Click(shell, vk::kLeftButton);    // decide: bound
    Click(shell, vk::kMiddleButton);  // not bound
  });
  EXPECT_EQ(clickCountL.load(), 0);
  EXPECT_EQ(clickCountM.load(), 1);
  EXPECT_EQ(keyDown[vk::kLeftButton].load(), kKeyReleased);
}

TEST_F(MainWindowProcTest, ButtonLockMakesAPressCountOnce) {
  ShellTestWindow shell;
  shell.OnUi([&] {
    shell.Feed(KeyDown(vk::kEnter));
    shell.Feed(Press(vk::kLeftButton));
    buttonInputOneLock = true;
    shell.Feed(KeyUp(vk::kEnter));
    shell.Feed(Release(vk::kLeftButton));
  });
  EXPECT_EQ(keyDown[vk::kEnter].load(), kKeyUp);
  EXPECT_EQ(keyDown[vk::kLeftButton].load(), kKeyUp);
  EXPECT_EQ(mousePushButton.load(), 0);
}

TEST_F(MainWindowProcTest, SystemKeysAreLeftToTheMenu) {
  ShellTestWindow shell;
  shell.OnUi([&] {
    shell.Feed(KeyDown(vk::kAlt, true));
    shell.Feed(KeyDown(vk::kF10, true));
    shell.Feed(KeyDown(vk::kF1));
  });
  EXPECT_EQ(keyDown[vk::kAlt].load(), kKeyUp);
  EXPECT_EQ(keyDown[vk::kF10].load(), kKeyUp);
  EXPECT_EQ(keyDown[vk::kF1].load(), kKeyPressed);
}

TEST_F(MainWindowProcTest, InputTurnsOffAutoEnterWithoutCounting) {
  for (const WindowEvent& input : {KeyDown(vk::kEnter), Press(vk::kLeftButton),
                                   WindowEvent{.kind = EventKind::Wheel, .delta = 1}}) {
    testing::ResetShellState();
    debugMode = true;
    ShellTestWindow shell;
    shell.OnUi([&] {
      shell.Feed({.kind = EventKind::MenuCommand, .id = menu_id::kAutoEnterFastText});
      ASSERT_EQ(autoEnterMode.load(), 2);
      ASSERT_TRUE(MenuItemChecked(menu_id::kAutoEnterFastText));
      shell.Feed(input);
    });
    EXPECT_EQ(autoEnterMode.load(), 0);
    EXPECT_FALSE(MenuItemChecked(menu_id::kAutoEnterFastText));
    EXPECT_EQ(keyDown[input.key].load(), kKeyUp);
    EXPECT_EQ(wheelCount.load(), 0);
  }
}

TEST_F(MainWindowProcTest, WheelCountsTurns) {
  ShellTestWindow shell;
  shell.OnUi([&] {
    shell.Feed({.kind = EventKind::Wheel, .delta = -1, .pos = {7, 8}});
    shell.Feed({.kind = EventKind::Wheel, .delta = -3, .pos = {7, 8}});
    EXPECT_EQ(wheelCount.load(), -2);
    shell.Feed({.kind = EventKind::Wheel, .delta = 2, .pos = {9, 10}});
    EXPECT_EQ(wheelCount.load(), -1);
    EXPECT_EQ(wheelX.load(), 9);
    EXPECT_EQ(wheelY.load(), 10);
  });
}

// A decide or skip key held as the focus goes: its effect is cancelled, every key reads as up, and
// a request waiting for the script stays.
TEST_F(MainWindowProcTest, FocusLossCancelsHeldDecideAndSkipKeys) {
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
    testing::ResetShellState();
    ShellTestWindow shell;
    shell.OnUi([&] {
      shell.Feed(KeyDown(vk::kControl));
      shell.Feed(KeyDown(vk::kLetterA));
      skipOn = skipKeyLatch = skipThroughChoices = true;
      decideInput = 1;
      decideHoldState = 1;
      pendingInterrupt = before;
      shell.Feed({.kind = EventKind::Deactivate});
    });
    EXPECT_FALSE(windowActive.load());
    EXPECT_FALSE(skipOn != 0 || skipKeyLatch != 0 || skipThroughChoices != 0);
    EXPECT_EQ(decideInput.load(), 0);
    EXPECT_EQ(decideHoldState.load(), 0);
    EXPECT_EQ(pendingInterrupt.load(), after);
    EXPECT_EQ(keyDown[vk::kControl].load(), kKeyUp);
    EXPECT_EQ(keyDown[vk::kLetterA].load(), kKeyUp);
  }
}

TEST_F(MainWindowProcTest, FocusLossWithoutHeldDecideKeyKeepsTheInput) {
  ShellTestWindow shell;
  shell.OnUi([&] {
    shell.Feed(KeyDown(vk::kLetterA));
    skipOn = true;
    pendingInterrupt = 27;
    shell.Feed({.kind = EventKind::Deactivate});
  });
  EXPECT_TRUE(skipOn.load());
  EXPECT_EQ(pendingInterrupt.load(), 27);
  EXPECT_EQ(keyDown[vk::kLetterA].load(), kKeyUp);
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
    testing::ResetShellState(c.language);
    platform::HeadlessScript script;
    script.answers.push_back(c.answer);
    ShellTestWindow shell(std::move(script));
    shell.OnUi([&] {
      shell.Feed(KeyDown(vk::kShift));
      shell.Feed(KeyDown(vk::kEscape));
    });
    const bool yes = c.answer == MessageBoxAnswer::Yes;
    EXPECT_TRUE(shell.Logged(std::string("messagebox Test Game | ") + c.question + " | Yes/No -> " +
                             (yes ? "Yes" : "No")));
    EXPECT_TRUE(shell.Logged("request REQ_SHOW_CURSOR"));
    EXPECT_EQ(shell.Logged("request REQ_HIDE_CURSOR"), !yes);
    EXPECT_EQ(exitMode.load(), yes ? kExitForced : kExitByPlayer);
    EXPECT_EQ(keyDown[vk::kShift].load(), kKeyUp);
    EXPECT_EQ(keyDown[vk::kEscape].load(), kKeyUp);
  }
}

TEST_F(MainWindowProcTest, EscWithoutShiftAsksNothing) {
  ShellTestWindow shell;
  shell.OnUi([&] {
    shell.Feed(KeyDown(vk::kShift));
    shell.Feed(KeyUp(vk::kShift));
    shell.Feed(KeyDown(vk::kEscape));
  });
  for (const std::string& line : shell.Log())
    EXPECT_EQ(line.find("messagebox"), std::string::npos) << line;
}

TEST_F(MainWindowProcTest, NestedCaptureRequestsNeedAsManyReleases) {
  ShellTestWindow shell;
  shell.OnUi([&] {
    EXPECT_TRUE(RequestCaptureMouse());
    EXPECT_TRUE(RequestCaptureMouse());
    EXPECT_TRUE(RequestReleaseMouse());
    EXPECT_EQ(captureCount.load(), 1);
    EXPECT_FALSE(shell.Logged("mouse released"));
    EXPECT_TRUE(RequestReleaseMouse());
    EXPECT_TRUE(RequestReleaseMouse());  // one too many: nothing
  });
  EXPECT_EQ(captureCount.load(), 0);
  EXPECT_EQ(shell.CountLogged("mouse captured"), 1);
  EXPECT_EQ(shell.CountLogged("mouse released"), 1);
  EXPECT_EQ(shell.CountLogged("request REQ_CAPTURE_MOUSE"), 2);
  EXPECT_EQ(shell.CountLogged("request REQ_RELEASE_MOUSE"), 3);
}

TEST_F(MainWindowProcTest, TextBoxRequestsTurnTextInputOnWhileOneIsOpen) {
  ShellTestWindow shell;
  shell.OnUi([&] {
    RequestTextBoxOpen({});
    RequestRichTextBoxOpen({});
    EXPECT_EQ(openTextBoxCount.load(), 2);
    EXPECT_EQ(saveLoadLockCount.load(), 2);
    RequestTextBoxClose(0);
    EXPECT_FALSE(shell.Logged("text input off"));
    RequestTextBoxClose(1);
    RequestTextBoxClose(1);
  });
  EXPECT_EQ(openTextBoxCount.load(), 0);
  EXPECT_EQ(saveLoadLockCount.load(), 0);
  EXPECT_EQ(shell.CountLogged("text input on"), 1);
  EXPECT_EQ(shell.CountLogged("text input off"), 1);
}

TEST_F(MainWindowProcTest, RequestsWithoutWindowFail) {
  mainWindow = nullptr;
  EXPECT_FALSE(RequestShowCursor());
  EXPECT_FALSE(RequestVideoOpen());
}

TEST_F(MainWindowProcTest, MenuOpenAndClosedFollowTheMenu) {
  ShellTestWindow shell;
  shell.OnUi([&] {
    shell.Feed({.kind = EventKind::MenuOpened});
    EXPECT_TRUE(systemMenuOpen.load());
    shell.Feed({.kind = EventKind::MenuClosed, .pos = kInGame});
    EXPECT_FALSE(systemMenuOpen.load());
  });
}

}  // namespace
}  // namespace ruvo
