// The text-entry box and font dialog commands on a headless window: what they ask of it, their
// slot check, and the variables the boxes fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/fonts.h"
#include "script/engine.h"
#include "script/script_vm_fixture.h"
#include "script/system_config.h"
#include "script/text_box_list.h"
#include "support/headless_events.h"

namespace ruvo {
namespace {

class TextBoxCommandsTest : public testing::ScriptVmFixture {
 protected:
  TextBoxCommandsTest() {
    engine.config.systemConfig.textBoxCount = 2;
    CreateTextBoxSlots(engine.textBoxList, 2);
    window->CreateMainWindow("game", 640, 480, 0x02CA0000);
  }

  // The log lines about requests, boxes and lists, in order.
  std::vector<std::string> BoxEvents() const {
    std::vector<std::string> lines;
    for (const std::string& event : testing::ReadHeadlessEvents(temp / "events.log")) {
      if (event.starts_with("request REQ_") || event.starts_with("text box") ||
          event.starts_with("list box") || event.starts_with("text input"))
        lines.push_back(event);
    }
    return lines;
  }

  std::string SI(std::size_t i) {
    return platform::ToUtf8(CellText(vm.variables.StrCells(VarArray::SI)[i]));
  }
};

TEST_F(TextBoxCommandsTest, SlotsOutsideTheConfiguredCountAreScriptErrors) {
  LoadScript(
      "SetTextBox 2, 0, 0, 10, 10, 9, 0, SI[0]\n"
      "SetTextBox -1, 0, 0, 10, 10, 9, 0, SI[0]\n"
      "SetTextBoxEx 7, 0, 0, 10, 10, 180, 0, 0, 0, 0, 255, 255, 255, \"\", SI[0], 10\n"
      "ReleaseTextBox 2\nDI[0] = 1\nstop: GOTO stop");
  Run(5);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>(4, "テキストボックス番号が範囲外です"));
  // Each command took its operands, asked nothing of the window, and the script went on.
  EXPECT_EQ(DI(0), 1);
  for (const std::string& line : BoxEvents())
    EXPECT_FALSE(line.starts_with("request REQ_TEXT")) << line;
  EXPECT_FALSE(engine.textBoxList.lock.HeldByThisThread());
}

// A box opens with its variable's text and shows the cursor; its release hides it again. Opening
// the slot again replaces the box and counts once.
TEST_F(TextBoxCommandsTest, BoxesOpenWithTheirVariablesTextAndGoOnRelease) {
  SetSI(0, platform::FromUtf8("名前"));
  LoadScript(
      "SetTextBox 0, 10, 20, 110, 40, 9, 0, SI[0]\n"
      "SetTextBoxEx 0, 10, 20, 110, 40, 180, 1, 0, 0, 0, 255, 255, 255, \"\", SI[1], 4\n"
      "ReleaseTextBox 0\nReleaseTextBox 1\nstop: GOTO stop");
  Run(4);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{});
  EXPECT_EQ(
      BoxEvents(),
      (std::vector<std::string>{
          "request REQ_TEXTBOX_OPEN", "text box opened 0 10 20 110 40 名前", "text input on",
          "request REQ_SHOW_CURSOR", "request REQ_RICH_TEXTBOX_OPEN", "text box closed 0",
          "text box opened 0 10 20 110 40 ", "request REQ_SHOW_CURSOR", "request REQ_TEXTBOX_CLOSE",
          "text box closed 0", "text input off", "request REQ_HIDE_CURSOR",
          "request REQ_TEXTBOX_CLOSE", "request REQ_HIDE_CURSOR"}));
  EXPECT_EQ(engine.sched.saveLoadLockCount.load(), 0);
  EXPECT_EQ(SI(0), "名前");
  // The window's side ran on this thread: no path kept the list's lock.
  EXPECT_FALSE(engine.textBoxList.lock.HeldByThisThread());
}

// The dialog lists the installed fixed-pitch Japanese faces with the script's face selected, and
// the variable follows the selection from the start.
TEST_F(TextBoxCommandsTest, TheFontDialogSelectsTheScriptsFace) {
  const std::vector<FontListEntry> entries =
      FontListEntries(platform::ListJapaneseFixedPitchFamilies());
  const int mincho = PreselectedFontEntry(entries, platform::FromUtf8("ＭＳ 明朝"));
  if (mincho < 0) GTEST_SKIP() << "no fixed-pitch Mincho face is installed";
  platform::CopyToField(vm.activeFontFace.data(), vm.activeFontFace.size(),
                        platform::FromUtf8("ＭＳ 明朝"));
  LoadScript("SetFontBox 0, 0, 200, 300, 12, 0, SI[0]\nNOP\nReleaseFontBox\nNOP\nstop: GOTO stop");
  Run(2);
  EXPECT_EQ(SI(0), platform::ToUtf8(entries[static_cast<std::size_t>(mincho)].face));
  Run(2);
  const std::vector<std::string> events = BoxEvents();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0], "request REQ_FONT_DIALOG_OPEN");
  EXPECT_TRUE(events[1].starts_with("list box opened 0 0 200 300 " + std::to_string(mincho) + ": "))
      << events[1];
  EXPECT_EQ(events[3], "request REQ_FONT_DIALOG_CLOSE");
  EXPECT_EQ(events[4], "list box closed");
  EXPECT_EQ(engine.sched.saveLoadLockCount.load(), 0);
}

// A rectangle beyond any window's reach is brought to its edge before the window sees it.
TEST_F(TextBoxCommandsTest, FarRectanglesReachTheWindowClamped) {
  LoadScript("SetTextBox 1, -2147483647, 0, 2147483647, 99999, 9, 0, SI[0]\nstop: GOTO stop");
  Run(1);
  const std::vector<std::string> events = BoxEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), "text box opened 1 -32768 0 32768 32768 "),
            events.end());
  EXPECT_EQ(engine.textBoxList.slots[1].rect.right, 2147483647);
}

}  // namespace
}  // namespace ruvo
