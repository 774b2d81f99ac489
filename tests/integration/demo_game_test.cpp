// The sample game run headless as a player meets it: the settings of its system menu are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/headless_game.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;

// Turning DirectX off writes the game's DirectX setting file; no box says that saving failed.
TEST(DemoGame, TheDirectXItemIsKeptInTheSettingFile) {
  testing::TempFolder temp;
  const fs::path game = temp / "demo";
  fs::copy(fs::path(RUVO_BINARY_DIR) / "demo", game, fs::copy_options::recursive);
  const testing::HeadlessRun run =
      testing::RunHeadlessGame(temp.path(), game, "at 1500 menu 1006\nat 3000 kill\n");
  for (const std::string& event : run.events)
    EXPECT_EQ(event.find("設定の保存に失敗しました"), std::string::npos) << event;
  EXPECT_NE(std::find(run.events.begin(), run.events.end(), "window style 0x02CE0000"),
            run.events.end())
      << "the item was taken: the window has the windowed style of software painting";
  const std::string setting = testing::ReadText(game / "save" / "directx.dat");
  ASSERT_FALSE(setting.empty());
  EXPECT_EQ(setting[0], '\0') << "DirectX off";
}

}  // namespace
}  // namespace ruvo
