// Saves of whole games run headless: the sample game saves before its choice and loads after it,
// and a game killed at any moment of its repeated saves leaves a slot that loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "common/config_description.h"
#include "common/script_assembler.h"
#include "support/file_text.h"
#include "support/game_files.h"
#include "support/headless_game.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;

bool AnyFailureBox(const std::vector<std::string>& events) {
  return std::any_of(events.begin(), events.end(), [](const std::string& e) {
    return e.find("messagebox") != std::string::npos && e.find("失敗") != std::string::npos;
  });
}

TEST(SaveGame, TheSampleGameSavesBeforeItsChoiceAndLoadsAfterIt) {
  testing::TempFolder temp;
  const fs::path game = temp / "demo";
  fs::copy(fs::path(RUVO_BINARY_DIR) / "demo", game, fs::copy_options::recursive);
  // Clicks beside the choice's items take the pages; the first item, "いいえ", is taken twice: once
  // before the load brings the choice back, once after.
  std::string control;
  for (int ms = 3500; ms <= 16000; ms += 500)
    control += "at " + std::to_string(ms) + " click 320 400\n";
  control += "at 17000 click 320 120\nat 20000 click 320 120\n";
  for (int ms = 22000; ms <= 25000; ms += 1000)
    control += "at " + std::to_string(ms) + " click 320 400\n";
  control += "at 32000 kill\n";
  const testing::HeadlessRun run = testing::RunHeadlessGame(temp.path(), game, control);
  EXPECT_FALSE(AnyFailureBox(run.events));
  const std::string slot = testing::ReadText(game / "save" / "slot01.sav");
  ASSERT_GT(slot.size(), 1312u);
  EXPECT_EQ(std::string(slot.c_str() + 4), "lruvo-demo");
  EXPECT_NE(slot.substr(524, 16), std::string(16, '\0')) << "the slot has its time";
  EXPECT_TRUE(std::any_of(run.events.begin(), run.events.end(), [](const std::string& e) {
    return e.starts_with("video open");
  })) << "after the load the scene went on to its closing film";
}

// One game: with a slot it loads it and writes the loaded counter into a global save; without one
// it counts and saves for ever.
constexpr const char* kSavingScript = R"(
    SaveFileChk "slot.sav", DI[5]
    if{ DI[5] == 1
        Call loader
    }
    Call saver
loader:
    LocalLoad "slot.sav"
    DG[0] = DI[0]
    GlobalSave "loaded.dat"
idle:
    Wait 50
    GOTO idle
saver:
    DI[0] = DI[0] + 1
    LocalSaveCreate 8, 6
    LocalSave "slot.sav"
    GOTO saver
)";

TEST(SaveGame, AKillDuringRepeatedSavesLeavesASlotThatLoads) {
  testing::TempFolder temp;
  const fs::path game = temp / "game";
  testing::WriteBytes(
      game / "system.dat",
      tools::BuildSystemDat("gameTitle = \"saves\"\ngameId = \"kill-test\"\n"
                            "screenWidth = 64\nscreenHeight = 48\n"
                            "saveFolder = \"save\"\ndiCount = 10\ndgCount = 10\nsiCount = 2\n",
                            "system.txt"));
  const tools::AssemblyResult scenario =
      tools::AssembleScenario(kSavingScript, {.sourceName = "seen0000"});
  ASSERT_TRUE(scenario.Ok()) << scenario.errors.front();
  testing::WriteBytes(game / "seen0000.sdt", scenario.file);
  const fs::path slot = game / "save" / "slot.sav";
  const fs::path loaded = game / "save" / "loaded.dat";

  for (const int killMs : {1500, 1537, 1611, 1703, 1859, 2003}) {
    std::error_code ignored;
    fs::remove(slot, ignored);  // each round saves from the start
    const testing::HeadlessRun saving =
        testing::RunHeadlessGame(temp.path(), game, "at " + std::to_string(killMs) + " kill\n");
    ASSERT_TRUE(fs::exists(slot)) << "killed at " << killMs << " ms before the first save";
    fs::remove(loaded, ignored);
    const testing::HeadlessRun loading =
        testing::RunHeadlessGame(temp.path(), game, "at 1500 kill\n");
    EXPECT_FALSE(AnyFailureBox(loading.events)) << "killed at " << killMs;
    const std::string global = testing::ReadText(loaded);
    ASSERT_GE(global.size(), 288u) << "killed at " << killMs << ": the load did not go on";
    EXPECT_GE(ReadLe32(reinterpret_cast<const std::uint8_t*>(global.data()) + 284), 1u)
        << "the loaded counter";
  }
}

}  // namespace
}  // namespace ruvo
