// The system menu's items, their states and what choosing them does, on a headless window.
#include "shell/system_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/audio_manager.h"
#include "platform/codepage.h"
#include "platform/virtual_keys.h"
#include "shell/system_commands.h"
#include "shell/timer_period.h"
#include "support/file_text.h"
#include "support/shell_test_window.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using platform::EventKind;
using platform::MessageBoxAnswer;
using testing::ShellTestWindow;

// The id needs no item in the menu: 1300, 1302, 1303 and 1005 are sent this way and still take
// effect.
platform::WindowEvent Choose(int id) { return {.kind = EventKind::MenuCommand, .id = id}; }

// Keeps the menu's order. The id 0 recurs between the groups, so it does not identify a single
// item.
std::vector<int> Ids(Runtime& rt) {
  std::vector<int> ids;
  for (const platform::MenuItem& item : rt.systemMenu.Items()) ids.push_back(item.id);
  return ids;
}

std::string TextOf(Runtime& rt, int id) {
  for (const platform::MenuItem& item : rt.systemMenu.Items()) {
    if (item.id == id) return platform::ToUtf8(item.text);
  }
  return "<none>";
}

// Gives each test its own runtime. The tests that run through several setups declare a local rt
// that hides this one, so nothing carries over from one setup to the next.
class SystemMenuTest : public ::testing::Test {
 protected:
  testing::TestRuntime rt;
};

// The items before Close, in menu order. The list ends with a 0, so a test can append either Close
// or the debug block and then Close.
const std::vector<int> kGameItemIds = {menu_id::kRestore,
                                       menu_id::kMinimize,
                                       menu_id::kMaximize,
                                       0,
                                       1003,
                                       1007,
                                       0,
                                       1006,
                                       1009,
                                       1301,
                                       1310,
                                       0,
                                       1304,
                                       1305,
                                       1306,
                                       1307,
                                       1308,
                                       1309,
                                       0};

TEST_F(SystemMenuTest, ItemsInOrderAboveClose) {
  ShellTestWindow shell(rt);
  std::vector<int> expected = kGameItemIds;
  expected.push_back(menu_id::kClose);
  EXPECT_EQ(Ids(rt), expected);
  // A new runtime runs at the standard speed, so the first of the six speed items, 1304 to 1309,
  // starts out checked.
  EXPECT_TRUE(rt.systemMenu.ItemChecked(1304));
  EXPECT_FALSE(rt.systemMenu.ItemChecked(1305));
}

TEST_F(SystemMenuTest, DebugModeAddsTheDebugBlockBeforeClose) {
  // The menu is already filled once the ShellTestWindow exists, so the mode has to be set before
  // it is made.
  rt.debug.debugMode = true;
  ShellTestWindow shell(rt);
  std::vector<int> expected = kGameItemIds;
  // The block brings its own closing 0, which keeps it apart from Close.
  for (int id : {1201, 1202, 1203, 1200, 1108, 1100, 1101, 1106, 1105, 1107, 1001, 1000, 1004, 0}) {
    expected.push_back(id);
  }
  expected.push_back(menu_id::kClose);
  EXPECT_EQ(Ids(rt), expected);
  EXPECT_EQ(TextOf(rt, 1004), "緊急用強制終了");
}

struct LanguageCase {
  std::uint8_t language;
  std::vector<std::pair<int, std::string>> texts;
};

// Byte 0 gives Japanese and 1 English. The last case uses 7, which is neither, and expects the
// English words.
TEST_F(SystemMenuTest, TextsFollowTheLanguageByte) {
  const std::vector<LanguageCase> cases = {
      {0,
       {{1003, "ウインドウサイズを標準に戻す"},
        {1006, "DirectXを使用しない"},
        {1304, "ゲーム倍速 [標準速度]"},
        {1309, "ゲーム倍速 [Lv5]"},
        {menu_id::kClose, "閉じる"}}},
      {1,
       {{menu_id::kRestore, "Restore"},
        {menu_id::kMinimize, "Minimize"},
        {menu_id::kMaximize, "Maximize"},
        {menu_id::kClose, "Close"},
        {1003, "Window Size Reset"},
        {1007, "Full Screen"},
        {1006, "DirectX OFF"},
        {1009, "Drawing Optimization OFF"},
        {1301, "CPU Use rate Priority OFF"},
        {1310, "Windows Timer ON"},
        {1304, "Game Double speed [Noraml speed]"},
        {1307, "Game Double speed [Lv3]"}}},
      {7, {{menu_id::kRestore, "Restore"}, {1003, "Window Size Reset"}}},
  };
  for (const LanguageCase& c : cases) {
    // The language is fixed when the runtime is made, so each case needs a new runtime and a new
    // window.
    testing::TestRuntime rt(c.language);
    ShellTestWindow shell(rt);
    for (const auto& [id, text] : c.texts)
      EXPECT_EQ(TextOf(rt, id), text) << "language " << int(c.language);
  }
}

TEST_F(SystemMenuTest, StandardItemsFollowTheWindow) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    // The greying is read after a MenuOpened event, which is why the event is fed again once the
    // window is maximised.
    shell.Feed({.kind = EventKind::MenuOpened});
    EXPECT_TRUE(rt.systemMenu.ItemGreyed(menu_id::kRestore));
    EXPECT_FALSE(rt.systemMenu.ItemGreyed(menu_id::kMaximize));
    shell.Feed(Choose(menu_id::kMaximize));
    EXPECT_EQ(rt.geometry.windowShowState.load(), kShowMaximized);
    // Maximising leaves the presenter switch to be done later, unlike the full-screen item, which
    // leaves none pending.
    EXPECT_TRUE(PresenterSwitchPending(rt));
    shell.Feed({.kind = EventKind::MenuOpened});
    EXPECT_FALSE(rt.systemMenu.ItemGreyed(menu_id::kRestore));
    EXPECT_TRUE(rt.systemMenu.ItemGreyed(menu_id::kMaximize));
    // Sets both skip flags at once. The check after the minimise joins them with an or, so either
    // flag left on fails the test.
    rt.input.skipOn = rt.input.skipKeyLatch = true;
    shell.Feed(Choose(menu_id::kMinimize));
    EXPECT_EQ(rt.geometry.windowShowState.load(), kShowMinimized);
    EXPECT_FALSE(rt.input.skipOn != 0 || rt.input.skipKeyLatch != 0);
  });
  EXPECT_TRUE(shell.Logged("window maximized"));
  EXPECT_TRUE(shell.Logged("window minimized"));
}

TEST_F(SystemMenuTest, SettingItemsToggleWithTheirChecks) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    // The level is the distance from 1304, so 1306 gives 1306 - 1304 = 2. The speed items exclude
    // each other: choosing one takes the check off the one before.
    shell.Feed(Choose(1306));
    EXPECT_EQ(rt.clockSource.settings.gameSpeedLevel.load(), 2);
    EXPECT_TRUE(rt.systemMenu.ItemChecked(1306));
    EXPECT_FALSE(rt.systemMenu.ItemChecked(1304));
    shell.Feed(Choose(1304));
    EXPECT_EQ(rt.clockSource.settings.gameSpeedLevel.load(), 0);
    EXPECT_FALSE(rt.systemMenu.ItemChecked(1306));

    // This item is worded as an OFF switch, so its check is the reverse of the flag: checked means
    // highCpuPriority is false.
    shell.Feed(Choose(1301));
    EXPECT_FALSE(rt.cpu.highCpuPriority.load());
    EXPECT_TRUE(rt.systemMenu.ItemChecked(1301));
    shell.Feed(Choose(1301));
    EXPECT_TRUE(rt.cpu.highCpuPriority.load());
    EXPECT_FALSE(rt.systemMenu.ItemChecked(1301));

    // Here the check and the setting agree, as the item is worded as ON.
    shell.Feed(Choose(1310));
    EXPECT_TRUE(rt.clockSource.UsesWindowsTimer());
    EXPECT_TRUE(rt.systemMenu.ItemChecked(1310));
    shell.Feed(Choose(1310));
    EXPECT_FALSE(rt.clockSource.UsesWindowsTimer());
  });
}

TEST_F(SystemMenuTest, SettingCommandsWithoutItems) {
  ShellTestWindow shell(rt);
  // An idle TimerPeriod also reads 10, so without a user the check after the first 1303 would pass
  // even if the command did nothing. Begin brings it to 1 first.
  rt.timerPeriod.Begin();
  // This flag and the next start as the opposite of what is expected, so a command that does
  // nothing is noticed.
  rt.audioManager.preloadSounds = true;
  rt.displayModeSwitcher.useNearestMode = false;
  shell.OnUi([&] {
    // One command serves both directions: the first choice sets the effect step to 35 ms and the
    // second brings it to 3. Command 1303 alternates between 10 and 1 in the same way.
    shell.Feed(Choose(1300));
    EXPECT_EQ(rt.presentation.effectStepMs.load(), 35u);
    shell.Feed(Choose(1300));
    EXPECT_EQ(rt.presentation.effectStepMs.load(), 3u);
    shell.Feed(Choose(1302));
    EXPECT_FALSE(rt.audioManager.preloadSounds.load());
    shell.Feed(Choose(1303));
    EXPECT_EQ(rt.clockSource.settings.timerResolutionMs.load(), 10);
    EXPECT_EQ(rt.timerPeriod.PeriodMs(), 10);
    shell.Feed(Choose(1303));
    EXPECT_EQ(rt.clockSource.settings.timerResolutionMs.load(), 1);
    shell.Feed(Choose(1005));
    EXPECT_TRUE(rt.displayModeSwitcher.useNearestMode.load());
  });
}

TEST_F(SystemMenuTest, AutoEnterModesInDebugMode) {
  rt.debug.debugMode = true;
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    // The mode is the id less 1200, so 1201 gives 1 and 1203 gives 3. One mode replaces another,
    // and its check moves with it.
    shell.Feed(Choose(1201));
    EXPECT_EQ(rt.input.autoEnterMode.load(), 1);
    shell.Feed(Choose(1203));
    EXPECT_EQ(rt.input.autoEnterMode.load(), 3);
    EXPECT_FALSE(rt.systemMenu.ItemChecked(1201));
    EXPECT_TRUE(rt.systemMenu.ItemChecked(1203));
    shell.Feed(Choose(1203));  // the mode that is on: off
    EXPECT_EQ(rt.input.autoEnterMode.load(), 0);
    EXPECT_FALSE(rt.systemMenu.ItemChecked(1203));
  });
}

TEST_F(SystemMenuTest, DrawingOptimizationOnlyWithAcceleratedPresentation) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    rt.systemMenu.SyncPresentationItems(rt.presentation.useDirectX);
    // The item is worded as an OFF switch, so it is checked at 2 and unchecked at 1. Both values
    // keep DirectX in use.
    shell.Feed(Choose(1009));
    EXPECT_EQ(rt.presentation.useDirectX.load(), 2);
    EXPECT_TRUE(rt.systemMenu.ItemChecked(1009));
    shell.Feed(Choose(1009));
    EXPECT_EQ(rt.presentation.useDirectX.load(), 1);
    EXPECT_FALSE(rt.systemMenu.ItemChecked(1009));
    rt.presentation.useDirectX = 0;
    // The field was written directly and not through the menu, so the items have to be told of the
    // new value.
    rt.systemMenu.SyncPresentationItems(rt.presentation.useDirectX);
    EXPECT_TRUE(rt.systemMenu.ItemGreyed(1009));
    EXPECT_TRUE(rt.systemMenu.ItemGreyed(1007));
    // Greying is only how the items look. Both commands are sent anyway to show that they are
    // refused without DirectX, and the checks after the block confirm that neither setting moved.
    shell.Feed(Choose(1009));
    shell.Feed(Choose(1007));
  });
  EXPECT_EQ(rt.presentation.useDirectX.load(), 0);
  EXPECT_FALSE(StretchScreenOn(rt.presenter));
}

TEST_F(SystemMenuTest, FullScreenStretchesAndAsksForTheMenuScript) {
  // A request for the menu script replaces an empty slot or a pending 27, but an exit request
  // already waiting is kept, so going full screen cannot cancel a close.
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> pendingBeforeAndAfter = {
      {0, SYSREQ_MENU_FULLSCREEN_SCRIPT},
      {27, SYSREQ_MENU_FULLSCREEN_SCRIPT},
      {SYSREQ_EXIT_SCRIPT, SYSREQ_EXIT_SCRIPT},
  };
  for (const auto& [before, after] : pendingBeforeAndAfter) {
    testing::TestRuntime rt;
    // Marks the menu script as configured. The last part of the test leaves this out and expects
    // no request at all.
    rt.config.systemConfig.menuFullScreenScript.seen = 3;
    ShellTestWindow shell(rt);
    rt.input.pendingInterrupt = before;
    shell.OnUi([&] { shell.Feed(Choose(1007)); });
    EXPECT_TRUE(StretchScreenOn(rt.presenter));
    EXPECT_TRUE(rt.systemMenu.ItemGreyed(1007));
    EXPECT_TRUE(rt.geometry.windowTopmost.load());
    // The choice carries out the change to full screen itself, so nothing is left for a later
    // switch.
    EXPECT_FALSE(PresenterSwitchPending(rt));
    EXPECT_TRUE(shell.Logged("window style 0x82080000"));
    EXPECT_TRUE(shell.Logged("window topmost on"));
    EXPECT_EQ(rt.input.pendingInterrupt.load(), after);
  }
  testing::TestRuntime rt;
  ShellTestWindow shell(rt);
  shell.OnUi([&] { shell.Feed(Choose(1007)); });
  EXPECT_EQ(rt.input.pendingInterrupt.load(), 0) << "no menu script configured";
}

TEST_F(SystemMenuTest, WindowSizeResetGivesTheGameSizeCentred) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    // A window of 900 by 700 near the corner has neither the game's size nor a centred place, so
    // both must come from the reset.
    shell.window().SetWindowRect({5, 5, 905, 705});
    shell.Feed(Choose(1003));
    EXPECT_EQ(shell.window().ClientRect(), (platform::Rect{0, 0, 640, 480}));
    const platform::Rect outer = shell.window().WindowRect();
    const platform::Rect usable = shell.window().UsableBounds();
    // Equal margins left and right mean centred across the usable area. The vertical place is not
    // checked.
    EXPECT_EQ(outer.left - usable.left, usable.right - outer.right);
    // Only the flag is set, without a real change of display, to show that the flag alone is
    // enough to refuse the reset.
    rt.presenter.stretchScreen = 1;
    shell.window().SetWindowRect({5, 5, 905, 705});
    shell.Feed(Choose(1003));  // refused on the stretch screen
    EXPECT_NE(shell.window().ClientRect(), (platform::Rect{0, 0, 640, 480}));
  });
  // The reset leaves no display lock behind when there was none before it.
  EXPECT_FALSE(rt.displayManager.dispLocked.load());
}

TEST_F(SystemMenuTest, EmergencyExitAsksWithTheGameTitle) {
  const std::vector<std::pair<std::uint8_t, std::string>> questions = {
      {1, "Would you like to exit \"Test Game\"?"},
      {0, "Test Game を終了しますか？"},
  };
  for (const auto& [language, question] : questions) {
    testing::TestRuntime rt(language);
    // The forced exit, 1004, belongs to the debug block, so the mode is needed for it.
    rt.debug.debugMode = true;
    platform::HeadlessScript script;
    // The answer is queued before the window exists, since the box opens while the command is
    // being handled.
    script.answers.push_back(MessageBoxAnswer::Yes);
    ShellTestWindow shell(rt, std::move(script));
    shell.OnUi([&] { shell.Feed(Choose(1004)); });
    // The log line holds the title, the question, the buttons and the answer, so one comparison
    // covers the whole box.
    EXPECT_TRUE(shell.Logged("messagebox Test Game | " + question + " | Yes/No -> Yes"));
    EXPECT_EQ(rt.exit.exitMode.load(), kExitForced);
  }
}

TEST_F(SystemMenuTest, DebugHotKeysSendTheirCommandInsteadOfInput) {
  rt.debug.debugMode = true;
  // Binds a debug command to the key that is fed first below.
  rt.debug.debugSettings.hotKeys.repeatSe = platform::vk::kF1 + 4;
  ShellTestWindow shell(rt);
  shell.OnUi([&] {
    shell.Feed({.kind = EventKind::KeyDown, .key = platform::vk::kF1 + 4});
    shell.Feed({.kind = EventKind::KeyDown, .key = platform::vk::kShift});
    shell.Feed({.kind = EventKind::KeyDown, .key = platform::vk::kHome});
    shell.Feed(Choose(1001));  // the message copy lets go of Shift and Home
  });
  // No KeyUp is ever fed, so a key taken as game input would still read as down here. This one
  // stays up because its press went to the debug command.
  EXPECT_EQ(rt.input.keyDown[platform::vk::kF1 + 4].load(), kKeyUp);
  EXPECT_EQ(rt.input.keyDown[platform::vk::kShift].load(), kKeyUp);
  EXPECT_EQ(rt.input.keyDown[platform::vk::kHome].load(), kKeyUp);
}

// Close leaves a request for the exit script in both modes. Only the recorded way of ending
// differs: 2 in tablet mode and 1 otherwise.
TEST_F(SystemMenuTest, CloseItemHandsTheCloseToTheScript) {
  for (const bool tablet : {false, true}) {
    testing::TestRuntime rt;
    rt.geometry.tabletMode = tablet ? 1 : 0;
    ShellTestWindow shell(rt);
    shell.OnUi([&] { shell.Feed(Choose(menu_id::kClose)); });
    EXPECT_EQ(rt.input.pendingInterrupt.load(), SYSREQ_EXIT_SCRIPT);
    EXPECT_EQ(rt.exit.gameEndMode.load(), tablet ? 2 : 1);
  }
}

// The DirectX item driven through the headless window's control file: it rewrites the first byte of
// the setting file in the save folder and keeps the frame interval and effect step after it.
struct DirectXCase {
  const char* name;
  std::uint8_t useDirectXBefore;
  std::int32_t tablet;
  std::vector<MessageBoxAnswer> answers;
  char byteAfter;
  bool checkedAfter;  // the DirectX item; in tablet mode it changes with the next start
  // A log line that occurs only if the case took its expected path: a new window style, or the
  // restart question with its answer.
  const char* logged;
};

TEST_F(SystemMenuTest, DirectXItemRewritesTheSettingFile) {
  // The length is given because the text contains zero bytes; without it the string would end
  // after its first byte.
  const std::string rest("\x10\0\0\0\x03\0\0\0", 8);
  // Outside tablet mode the byte flips at once, 1 to 0 or 0 to 1, and the window style follows. In
  // tablet mode a question comes first: Yes writes the 0, and No leaves the 1 in the file.
  const std::vector<DirectXCase> cases = {
      {"accelerated to software", 1, 0, {}, '\0', true, "window style 0x02CE0000"},
      {"software to accelerated", 0, 0, {}, '\1', false, "window style 0x02CF0000"},
      {"tablet mode, exit agreed",
       1,
       1,
       {MessageBoxAnswer::Yes},
       '\0',
       false,
       "messagebox Test Game | Restart required for changes in setting to be saved. Exit game now? "
       "| Yes/No -> Yes"},
      {"tablet mode, exit declined",
       1,
       1,
       {MessageBoxAnswer::No},
       '\1',
       false,
       "messagebox Test Game | Restart required for changes in setting to be saved. Exit game now? "
       "| Yes/No -> No"},
  };
  for (const DirectXCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestRuntime rt;
    testing::TempFolder save;
    rt.saveFolderPath = save.path();
    std::strcpy(rt.config.systemConfig.directXSettingFile, "dx.dat");
    // The file is nine bytes long: the DirectX byte and the eight that must come through
    // unchanged.
    testing::WriteText(save / "dx.dat",
                       std::string(1, static_cast<char>(c.useDirectXBefore)) + rest);
    rt.presentation.useDirectX = c.useDirectXBefore;
    rt.geometry.tabletMode = c.tablet;
    // The closes are timed after the menu choice, so the setting is dealt with before the window
    // goes and RunUntilQuit can return.
    platform::HeadlessScript script =
        platform::ParseHeadlessScript("at " + std::to_string(testing::Soon()) + " menu 1006\n" +
                                      "at " + std::to_string(testing::Soon(50)) + " close\n" +
                                      "at " + std::to_string(testing::Soon(100)) + " close\n");
    // The control text holds only the menu choice and the closes, so the answers are added to the
    // parsed script. Cases without a question add none.
    script.answers.assign(c.answers.begin(), c.answers.end());
    ShellTestWindow shell(rt, std::move(script));
    rt.systemMenu.SyncPresentationItems(rt.presentation.useDirectX);
    // Gives the window the style of its starting mode. The expected line names the other style, so
    // it cannot come from this call.
    shell.window().SetStyle(c.useDirectXBefore == 0 ? 0x02CE0000 : 0x02CF0000);
    shell.window().Show();
    shell.RunUntilQuit();
    EXPECT_EQ(testing::ReadText(save / "dx.dat"), std::string(1, c.byteAfter) + rest);
    EXPECT_TRUE(shell.Logged(c.logged));
    EXPECT_TRUE(shell.Logged("window destroyed"));
    EXPECT_EQ(rt.systemMenu.ItemChecked(1006), c.checkedAfter);
    // An agreed restart closes the window for the settings change; the control file's closes
    // follow.
    EXPECT_EQ(rt.exit.gameEndMode.load(), c.answers == std::vector{MessageBoxAnswer::Yes} ? 2 : 1);
  }
}

TEST_F(SystemMenuTest, DirectXItemWithoutASettingFileSaysSo) {
  ShellTestWindow shell(rt);
  shell.OnUi([&] { shell.Feed(Choose(1006)); });
  // The runtime starts with DirectX in use, so 0 shows that the choice took effect although it
  // could not be saved.
  EXPECT_EQ(rt.presentation.useDirectX.load(), 0);
  EXPECT_TRUE(
      shell.Logged("messagebox Test Game | Failed to save changes in settings. | OK -> OK"));
}

}  // namespace
}  // namespace ruvo
