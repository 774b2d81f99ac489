// The font dialog on a headless window: the face the player selects reaches the script's variable,
// and the script's fonts take it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/font_manager.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/headless/headless_script.h"
#include "script/font_slots.h"
#include "script/script_vm.h"
#include "script/text_box_list.h"
#include "support/shell_test_window.h"

namespace ruvo {
namespace {

TEST(FontDialog, TheChosenFaceGoesToTheFontSlots) {
  const std::vector<FontListEntry> entries =
      FontListEntries(platform::ListJapaneseFixedPitchFamilies());
  if (entries.size() < 2) GTEST_SKIP() << "fewer than two fixed-pitch Japanese faces installed";
  testing::TestRuntime rt;
  rt.config.systemConfig.fontSlots[3].height = 24;
  rt.config.systemConfig.fontSlots[3].weight = 400;
  ScriptVm vm{rt};
  vm.variables.Allocate({1, 1, 1, 1, 1, 1});
  StrCell& face = vm.variables.StrCells(VarArray::SI)[0];
  // The script's face is the first entry; the player picks the second. The second close ends the
  // game (no script takes the first).
  testing::ShellTestWindow shell(
      rt, platform::ParseHeadlessScript("at " + std::to_string(testing::Soon()) + " select 1\n" +
                                        "at " + std::to_string(testing::Soon(100)) + " close\n" +
                                        "at " + std::to_string(testing::Soon(150)) + " close\n"));
  shell.window().PostToUi([&] {
    rt.requests.FontDialogOpen(
        {.rect = {0, 0, 200, 300}, .pointSize = 12, .face = entries[0].face, .target = &face});
  });
  shell.RunUntilQuit();
  CopyTextBoxTexts(rt.textBoxList);
  EXPECT_EQ(CellText(face), entries[1].face);
  EXPECT_TRUE(shell.Logged("list box opened 0 0 200 300 0: " + [&] {
    std::string listed;
    for (const FontListEntry& entry : entries)
      listed += (listed.empty() ? "" : " | ") + platform::ToUtf8(entry.face);
    return listed;
  }()));

  SetFontTypeFace(vm, CellText(face));
  ASSERT_NE(rt.fontManager.slotFonts[3], nullptr);
  const std::vector<std::string>& names = entries[1].names;
  EXPECT_NE(std::find(names.begin(), names.end(), rt.fontManager.slotFonts[3]->FamilyName()),
            names.end())
      << rt.fontManager.slotFonts[3]->FamilyName();
  DeleteScriptFonts(vm);
}

}  // namespace
}  // namespace ruvo
