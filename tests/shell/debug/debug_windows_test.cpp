// The debug block of the system menu on the window's side: the watch window's add with its
// refusals, the value dialog, the skip-search window, the copy of the text-log entry and the dump
// requests, driven through the tool windows' content and actions without drawing.
#include "script/debug/debug_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/ini.h"
#include "script/engine.h"
#include "script/script_vm_fixture.h"
#include "shell/debug/debug_windows.h"
#include "shell/system_commands.h"
#include "shell/system_menu.h"
#include "support/headless_events.h"

namespace ruvo {
namespace {

using platform::ToolWindowAction;
using Kind = platform::ToolWindowAction::Kind;

// Turns the UTF-8 literals of this source into the encoding in which the game holds its text.
std::string Game(std::string_view utf8) { return platform::FromUtf8(utf8); }

class DebugMenuTest : public testing::ScriptVmFixture {
 protected:
  // The menu commands do nothing outside debug mode, and the cell counts set here are the limits
  // that the watch window checks an index against.
  DebugMenuTest() {
    engine.debug.debugMode = true;
    SystemConfig& c = runtime.config.systemConfig;
    c.dgCount = c.diCount = c.dtCount = c.sgCount = c.siCount = c.stCount = testing::kFixtureCells;
  }
  // Hands an action straight to the handler of the panel, as if the player had used the control
  // with that index.
  void Act(DebugPanel panel, Kind kind, int index, std::string text = {}, bool on = false) {
    ActOnDebugPanel(runtime, *window, panel, ToolWindowAction{kind, index, std::move(text), on});
  }
  // Searches the log from the start of the test, so events of earlier steps are counted too.
  std::vector<std::string> Events(std::string_view prefix) {
    std::vector<std::string> found;
    for (const std::string& event : testing::ReadHeadlessEvents(temp / "events.log"))
      if (event.starts_with(prefix)) found.push_back(event);
    return found;
  }
  DebugTools& tools = engine.debug.tools;
};

TEST_F(DebugMenuTest, WatchAddTakesTheCheckedKindAndRefusesBadIndexes) {
  OpenDebugPanel(runtime, *window, DebugPanel::Watch);
  EXPECT_EQ(Events("tool window opened"),
            std::vector<std::string>{"tool window opened 4 監視ウインドウ"});
  Act(DebugPanel::Watch, Kind::Choice, 4);  // SI
  struct Case {
    const char* typed;
    bool added;
  };
  // 2147483648 is one more than the largest 32-bit int and must be refused, not wrapped to a
  // negative number. FieldEdited replaces the whole text, so a refused entry leaves nothing behind
  // for the next case.
  for (const Case& c : {Case{"-1", false}, Case{"8", false}, Case{"2147483648", false},
                        Case{"x", false}, Case{"", false}, Case{"3", true}}) {
    Act(DebugPanel::Watch, Kind::FieldEdited, 0, c.typed);
    Act(DebugPanel::Watch, Kind::Button, 0);
    EXPECT_EQ(tools.watchItems.size(), c.added ? 1u : 0u) << c.typed;
  }
  EXPECT_EQ(tools.watchItems.at(0).label, "SI[3]");
  // One box for each of the five refused entries; the good one adds its item without a box.
  EXPECT_EQ(Events("messagebox").size(), 5u);
  EXPECT_EQ(Events("messagebox").front(),
            "messagebox 監視ウインドウ | 変数番号が有効ではありません | OK -> OK");
  const platform::ToolWindowContent content = DebugPanelContent(runtime, DebugPanel::Watch);
  // No script has run yet, so there is no value to show after the equals sign.
  EXPECT_EQ(content.lines, std::vector<std::string>{"SI[3] = "});
  EXPECT_EQ(content.choice, 4);
  ASSERT_EQ(content.fields.size(), 3u);
  EXPECT_EQ(content.fields[0].text, "3");

  // The remove button works on the selected line, so the selection has to come first.
  Act(DebugPanel::Watch, Kind::LineSelected, 0);
  Act(DebugPanel::Watch, Kind::Button, 1);  // remove
  EXPECT_TRUE(tools.watchItems.empty());
}

TEST_F(DebugMenuTest, ValueDialogQueuesTheTypedValueAndKeepsABadNumber) {
  OpenDebugPanel(runtime, *window, DebugPanel::Watch);
  Act(DebugPanel::Watch, Kind::Choice, 1);  // DI
  Act(DebugPanel::Watch, Kind::FieldEdited, 0, "2");
  Act(DebugPanel::Watch, Kind::Button, 0);
  Act(DebugPanel::Watch, Kind::LineActivated, 0);
  // The dialog bears the same title as the watch window; only the number, 5 against 4, tells their
  // events apart.
  EXPECT_EQ(Events("tool window opened 5"),
            std::vector<std::string>{"tool window opened 5 監視ウインドウ"});
  EXPECT_EQ(platform::ToUtf8(WatchValueContent(runtime).note), "DI[2] の変数値を変更");
  const auto value = [&](Kind kind, int index, std::string text = {}) {
    ActOnWatchValue(runtime, *window, ToolWindowAction{kind, index, std::move(text), false});
  };
  // DI holds integers, so 1.5 is refused: nothing is queued and the field is emptied for another
  // try.
  value(Kind::FieldEdited, 0, "1.5");
  value(Kind::Button, 0);
  EXPECT_TRUE(tools.pendingEdits.empty());
  EXPECT_EQ(WatchValueContent(runtime).fields.at(0).text, "") << "a bad number is typed anew";
  value(Kind::FieldEdited, 0, "77");
  value(Kind::Button, 0);
  // The dialog does not write the variable. It queues the edit and shows 77 in the line at once,
  // marked with dashes; DI[2] itself changes when the script next runs, which the Run below
  // checks.
  ASSERT_EQ(tools.pendingEdits.size(), 1u);
  EXPECT_EQ(tools.watchItems.at(0).line, "--- DI[2] = 77");
  EXPECT_EQ(Events("tool window closed"), std::vector<std::string>{"tool window closed 5"});

  LoadScript("NOP\nstop: GOTO stop");
  Run(1);
  EXPECT_EQ(DI(2), 77);
  Act(DebugPanel::Watch, Kind::Closed, 0);
  EXPECT_TRUE(tools.watchItems.empty());
  EXPECT_FALSE(tools.open[static_cast<std::size_t>(DebugPanel::Watch)]);
}

// The list comes back from the debug ini when the window opens and goes into it, numbered anew,
// when the window closes.
TEST_F(DebugMenuTest, WatchListIsKeptInTheDebugIni) {
  const std::filesystem::path folder = temp / "RUVo_Debug";
  std::filesystem::create_directories(folder);
  engine.debug.debugSettings.folder = folder;
  // Slot 0 holds 9999, the mark of an empty slot, and is passed over without a box. Slot 3 is
  // DI[3]. Slot 5 is DT[50], past the cells, and slot 7 has a kind that does not exist, so both
  // are refused. Slot 9 is ST[0], its keys written in another case.
  std::ofstream(folder / "RUVo_Debug.ini")
      << "[Debug]\r\nDebugON=1\r\n[DebugWindow]\r\nHList_0_Flg=9999\r\nHList_0_No=9999\r\n"
         "HList_3_Flg=1\r\nHList_3_No=3\r\nHList_5_Flg=2\r\nHList_5_No=50\r\n"
         "HList_7_Flg=8\r\nHList_7_No=1\r\nhlist_9_flg=5\r\nHLIST_9_NO=0\r\n";
  OpenDebugPanel(runtime, *window, DebugPanel::Watch);
  ASSERT_EQ(tools.watchItems.size(), 2u);
  EXPECT_EQ(tools.watchItems[0].label, "DI[3]");
  EXPECT_EQ(tools.watchItems[1].label, "ST[0]");
  EXPECT_EQ(Events("messagebox").size(), 2u) << "DT[50] and the unknown kind 8";
  // With DI[3] removed, ST[0] is the only item left and has to move from slot 9 to slot 0 when the
  // window closes.
  Act(DebugPanel::Watch, Kind::LineSelected, 0);
  Act(DebugPanel::Watch, Kind::Button, 1);
  Act(DebugPanel::Watch, Kind::Closed, 0);
  const platform::Path ini = folder / "RUVo_Debug.ini";
  const auto read = [&](const std::string& key) {
    // The fallback of -1 tells a key that is absent from one that was written as 9999.
    return platform::ReadIniInt(ini, "DebugWindow", key, -1);
  };
  EXPECT_EQ(read("HList_0_Flg"), 5);
  EXPECT_EQ(read("HList_0_No"), 0);
  // Closing marks the unused slots as empty, both the old ones and slot 99, which the ini did not
  // have before.
  for (const char* key : {"HList_1_Flg", "HList_3_No", "HList_9_Flg", "HList_99_No"})
    EXPECT_EQ(read(key), 9999) << key;
  // The list is written into its own section, and the settings beside it must survive.
  EXPECT_EQ(platform::ReadIniInt(ini, "Debug", "DebugON", 0), 1);
}

TEST_F(DebugMenuTest, SkipSearchStopsTheSkipAtItsText) {
  OpenDebugPanel(runtime, *window, DebugPanel::SkipSearch);
  // A line break typed or pasted into the field is dropped, so the search text is a single line.
  Act(DebugPanel::SkipSearch, Kind::FieldEdited, 0, Game("見つ\r\nけた"));
  EXPECT_EQ(DebugPanelContent(runtime, DebugPanel::SkipSearch).fields.at(0).text, Game("見つけた"));
  LoadScript("stop: GOTO stop");
  engine.input.skipOn = 1;
  // A text without the search text returns false and leaves the skip running. One that contains
  // it, even after other characters, returns true and sets skipOn to 0.
  EXPECT_FALSE(NoteShownText(vm, true, "a", "a"));
  EXPECT_EQ(engine.input.skipOn.load(), 1);
  EXPECT_TRUE(NoteShownText(vm, false, Game("見つけた"), Game("a見つけた")));
  EXPECT_EQ(engine.input.skipOn.load(), 0);
  // After the clear button the same text has to pass without ending the skip: a cleared search
  // matches nothing.
  engine.input.skipActive = 1;
  Act(DebugPanel::SkipSearch, Kind::Button, 0);  // clear
  EXPECT_FALSE(NoteShownText(vm, false, Game("見つけた"), Game("見つけた")));
  EXPECT_EQ(engine.input.skipActive.load(), 1);
}

TEST_F(DebugMenuTest, CopyOfTheTextLogEntry) {
  CopyTextLogEntryToClipboard(runtime, *window);
  EXPECT_EQ(Events("messagebox"),
            std::vector<std::string>{"messagebox  | テキスト情報がありません。 | OK -> OK"});
  EXPECT_TRUE(Events("clipboard").empty());
  LoadScript("stop: GOTO stop");
  // This call makes the entry that the next copy takes. No speaker is given, so the name part of
  // the copied text stays empty.
  NoteShownText(vm, true, Game("ページ"), Game("ページ"));
  CopyTextLogEntryToClipboard(runtime, *window);
  const std::vector<std::string> copied = Events("clipboard");
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_NE(copied[0].find("キャラ名：\\nテキスト：ページ"), std::string::npos) << copied[0];
}

TEST_F(DebugMenuTest, DumpCommandsAskTheScriptThreadOnlyInDebugMode) {
  // A key held as the command is chosen must not stay down afterwards; the check below expects the
  // command to have let it go.
  engine.input.keyDown[65] = 1;
  RunSystemCommand(runtime, *window, menu_id::kDumpFlags, false);
  RunSystemCommand(runtime, *window, menu_id::kDumpTextLog, false);
  // Each command sets a bit of its own, so two requests can wait together until the script thread
  // takes them.
  EXPECT_EQ(tools.pendingDumps, 0b101);
  EXPECT_EQ(engine.input.keyDown[65], 0);
  tools.pendingDumps = 0;
  engine.debug.debugMode = false;
  RunSystemCommand(runtime, *window, menu_id::kDumpSystemInfo, false);
  RunSystemCommand(runtime, *window, menu_id::kWatchWindow, false);
  EXPECT_EQ(tools.pendingDumps, 0);
  EXPECT_TRUE(Events("tool window").empty());
}

}  // namespace
}  // namespace ruvo
