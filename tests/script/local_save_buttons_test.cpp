// What a local save keeps of the buttons and the cursor: the live set, the pushed sets and the
// custom cursor come back on a load; a damaged button block refuses the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "script/button_state.h"
#include "script/picture_command_fixture.h"
#include "script/save/local_save_blocks.h"
#include "support/headless_events.h"

namespace ruvo {
namespace {

constexpr std::uint32_t kButtons = 4;

class LocalSaveButtonsTest : public testing::PictureCommandFixture {
 protected:
  LocalSaveButtonsTest() {
    PrepareLocalSaves().seenNo = 1;
    engine.gameFolder = temp.path();
    engine.config.systemConfig.buttonCount = kButtons;
    AllocateButtons(engine.buttons, kButtons);
  }

  platform::Path Slot(std::string_view name) { return temp / "save" / std::string(name); }
  void SaveSlot(std::string_view name) {
    RunScript("LocalSaveCreate 16, 12\nLocalSave \"" + std::string(name) + "\"");
  }
  void LoadSlot(std::string_view name) { RunScript("LocalLoad \"" + std::string(name) + "\""); }
  ButtonState& Buttons() { return engine.buttons; }
  const ButtonRecord& Live(int n) { return Buttons().live.table[static_cast<std::size_t>(n)]; }
  // Where the button block starts in a file saved from the state as it is now.
  std::size_t ButtonBlockOffset(const platform::Bytes& file) {
    SaveWriter block;
    EXPECT_TRUE(WriteButtonsBlock(vm, block));
    const auto at = std::search(file.begin(), file.end(), block.View().begin(), block.View().end());
    EXPECT_NE(at, file.end());
    return static_cast<std::size_t>(at - file.begin());
  }
};

// A menu's buttons pushed over the game's, a chain, a stopped set and a custom cursor: the load
// brings back both sets with their scripts and the cursor, with nothing hovered.
TEST_F(LocalSaveButtonsTest, ButtonsPushedSetsAndTheCursorComeBack) {
  RunScript(
      "SetButtonRect 1, 2, 5, 6, 30, 40, 1, 1, \"click1\", -1, \"\", 1, \"leave1\", 11\n"
      "SetButtonOBJ 3, 3, 5, 0, 1, \"click3\", 1, \"enter3\", -1, \"\", 33\n"
      "SetButtonChain 3, 1\nButtonPush\n"
      "SetButtonRect 0, 4, 1, 2, 3, 4, 0, 1, \"menu\", -1, \"\", -1, \"\", 7\nStopButton 1\n"
      "SetMouseCursor \"hand.cur\"");
  Buttons().hoveredButton = 0;  // as the button thread finds it under the pointer
  SaveSlot("buttons.sav");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];

  RunScript("ReleaseButtonStack\nReleaseButtonAll\nStopButton 0\nSetMouseCursor \"\"");
  ASSERT_TRUE(vm.buttonStack.empty());
  LoadSlot("buttons.sav");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];

  EXPECT_EQ(Live(0).state, kRectButton);
  EXPECT_EQ(Live(0).hoverProc, 4);
  EXPECT_EQ(Live(0).rect, (platform::Rect{1, 2, 3, 4}));
  EXPECT_STREQ(Live(0).click.label, "menu");
  EXPECT_EQ(Live(0).enter.seen, kNoScript);
  EXPECT_EQ(Live(0).userValue, 7);
  EXPECT_EQ(Live(1).state, kButtonFree);
  EXPECT_EQ(Buttons().buttonActiveCount, 1);
  EXPECT_TRUE(Buttons().buttonsStopped);
  EXPECT_EQ(Buttons().prevHoveredButton, 0) << "the interpreter had acted on it";
  EXPECT_EQ(Buttons().hoveredButton, kNoButton) << "the pointer is tested anew";
  EXPECT_EQ(Buttons().lastHitTestX, kNoHitTestPosition);

  ASSERT_EQ(vm.buttonStack.size(), 1u);
  const ButtonStackNode& game = vm.buttonStack.back();
  EXPECT_EQ(game.block.buttonActiveCount, 2);
  EXPECT_EQ(game.block.buttonChainCount, 2);
  EXPECT_EQ(game.block.buttonsStopped, 0);
  ASSERT_EQ(game.set.table.size(), kButtons);
  EXPECT_EQ(game.set.table[1].state, kRectButton);
  EXPECT_EQ(game.set.table[1].rect, (platform::Rect{5, 6, 30, 40}));
  EXPECT_STREQ(game.set.table[1].leave.label, "leave1");
  EXPECT_EQ(game.set.table[3].state, kLayerButton);
  EXPECT_EQ(game.set.table[3].layer, 5);
  EXPECT_STREQ(game.set.table[3].enter.label, "enter3");
  EXPECT_EQ(game.set.table[3].userValue, 33);
  EXPECT_EQ(game.set.chain, (std::vector<std::int32_t>{3, 1, 0, 0}));

  EXPECT_EQ(vm.cursorFile, "hand.cur");
  std::vector<std::string> cursors;
  for (const std::string& event : testing::ReadHeadlessEvents(temp / "events.log"))
    if (event.rfind("cursor ", 0) == 0) cursors.push_back(event);
  EXPECT_EQ(cursors, (std::vector<std::string>{"cursor hand.cur unreadable", "cursor arrow",
                                               "cursor hand.cur unreadable"}));

  // The popped set is the game's again.
  RunScript("ButtonPop");
  EXPECT_EQ(Live(3).state, kLayerButton);
  EXPECT_EQ(Buttons().buttonChainCount, 2);
  EXPECT_TRUE(vm.buttonStack.empty());
}

// A button block that names what no button set can hold refuses the whole file.
TEST_F(LocalSaveButtonsTest, ADamagedButtonBlockChangesNothing) {
  RunScript("SetButtonRect 2, 1, 0, 0, 8, 8, 1, 1, \"c\", -1, \"\", -1, \"\", 0\nDI[1] = 9");
  SaveSlot("good.sav");
  const platform::Bytes good = platform::ReadWholeFile(Slot("good.sav")).value();
  const std::size_t block = ButtonBlockOffset(good);
  const std::size_t live = block + 4;
  const std::size_t record2 = live + kButtonStateBlockStoredSize + 2 * kButtonRecordStoredSize;
  RunScript("DI[1] = 4");

  struct Case {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"a negative stack depth", block, 0xFFFFFFFFu},
      {"a stack deeper than the file", block, 0x7FFFFFFFu},
      {"a chain longer than the table", live + 8, kButtons + 1},
      {"a hovered button past the table", live + 20, kButtons},
      {"a negative button count", live + 4, 0x80000000u},
      {"a record state no button has", record2 + 2, 3},
      {"a click Seen past the Seen numbers", record2 + 28, 0x10000},
  };
  for (const Case& c : cases) {
    platform::Bytes bad = good;
    if (c.offset == record2 + 2) {
      bad[c.offset] = static_cast<std::uint8_t>(c.value);
    } else {
      for (int i = 0; i < 4; ++i) bad[c.offset + i] = static_cast<std::uint8_t>(c.value >> 8 * i);
    }
    ASSERT_TRUE(platform::WriteFileAtomically(Slot("bad.sav"), bad));
    const std::size_t boxes = ErrorBoxes().size();
    LoadSlot("bad.sav");
    EXPECT_EQ(ErrorBoxes().size(), boxes + 1) << c.what;
    EXPECT_EQ(DI(1), 4) << c.what;
    EXPECT_EQ(Live(2).state, kRectButton) << c.what;
  }
}

}  // namespace
}  // namespace ruvo
