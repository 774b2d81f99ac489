// Text-entry boxes run by the program headless: the player types into them, and the script reads
// the variables back (a sound that is not there names its file in the error box).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config_description.h"
#include "common/script_assembler.h"
#include "support/game_files.h"
#include "support/headless_game.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;

// The script waits until both variables differ from what they held at first (SI[2] and SI[3]),
// lets the typing settle, then names each variable in an error box and closes its boxes.
constexpr const char* kReadBack =
    "SetStr SI[2], SI[0]\nSetStr SI[3], SI[1]\nDI[0] = 0\nDI[1] = 0\n"
    "while{ DI[0] == 0 || DI[1] == 0\nWait 10\n"
    "strcmp DI[0], SI[0], SI[2]\nstrcmp DI[1], SI[1], SI[3]\n}\n"
    "Wait 300\nAudioPlay 1, 1, 0, SI[0]\nAudioPlay 1, 1, 0, SI[1]\n"
    "ReleaseTextBox 0\nReleaseTextBox 1\n";

class TextBoxScriptTest : public ::testing::Test {
 protected:
  TextBoxScriptTest() {
    testing::WriteBytes(
        game / "system.dat",
        tools::BuildSystemDat("gameTitle = \"boxes\"\nscreenWidth = 320\nscreenHeight = 240\n"
                              "seFolder = \"se\"\naudioChannelCount = 2\ntextBoxCount = 2\n"
                              "diCount = 4\nsiCount = 4\nsaveFolder = \"save\"\n",
                              "system.txt"));
  }

  std::vector<std::string> Play(const std::string& script, const std::string& player) {
    const tools::AssemblyResult scenario =
        tools::AssembleScenario("SetDisplay 0\n" + script + "\nProcPriorityON\nidle: GOTO idle",
                                {.sourceName = "seen0000"});
    EXPECT_TRUE(scenario.Ok()) << scenario.errors.front();
    testing::WriteBytes(game / "seen0000.sdt", scenario.file);
    const testing::HeadlessRun run = testing::RunHeadlessGame(
        temp.path(), game, player + "at 4500 close\nat 4700 close\nat 4900 close\nat 30000 kill\n");
    EXPECT_EQ(run.exitCode, 0);
    return run.events;
  }

  // The error box that names the file `name` (UTF-8).
  static bool Named(const std::vector<std::string>& events, const std::string& name) {
    return std::any_of(events.begin(), events.end(), [&name](const std::string& e) {
      return e.find("messagebox boxes | AudioPlay:") != std::string::npos &&
             e.find("「" + name + "」") != std::string::npos;
    });
  }

  testing::TempFolder temp;
  fs::path game = temp / "game";
};

// Japanese and ASCII reach the variable as they were typed; the TAB does nothing. The box opened
// last has the keyboard; a click gives it to the other.
TEST_F(TextBoxScriptTest, TypedTextReachesTheVariable) {
  const std::vector<std::string> events = Play(
      "SetStr SI[1], \"x\"\n"
      "SetTextBox 1, 10, 50, 200, 80, 12, 0, SI[1]\n"
      "SetTextBox 0, 10, 10, 200, 40, 12, 1, SI[0]\n" +
          std::string(kReadBack),
      "at 2000 type 名前\tabc\nat 2200 click 20 60\nat 2400 type 〇ｶﾅ Z\n");
  EXPECT_TRUE(Named(events, "名前abc"));
  // The second box opened with its variable's text; what the player types follows it.
  EXPECT_TRUE(Named(events, "x〇ｶﾅ Z"));
  EXPECT_EQ(std::count(events.begin(), events.end(), "text input on"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "text input off"), 1);
}

// A rich box copies at most its maximum length of bytes and never half a double-byte character; a
// negative maximum stands for a whole cell.
TEST_F(TextBoxScriptTest, RichBoxesCopyUpToTheirMaximumLength) {
  const std::vector<std::string> events = Play(
      "SetTextBoxEx 1, 10, 50, 200, 80, 240, 0, 0, 0, 0, 255, 255, 255, \"ＭＳ ゴシック\", SI[1], "
      "-3\n"
      "SetTextBoxEx 0, 10, 10, 200, 40, 240, 1, 0, 0, 128, 255, 255, 224, \"\", SI[0], 5\n" +
          std::string(kReadBack),
      "at 2000 type あいう\nat 2200 click 20 60\nat 2400 type abcdefgh\n");
  EXPECT_TRUE(Named(events, "あい"));
  EXPECT_TRUE(Named(events, "abcdefgh"));
  EXPECT_TRUE(std::count(events.begin(), events.end(), "text box text 0 あいう") == 1);
}

// A box that replaces the one in its slot writes to its own variable; the first keeps what was
// typed into its box.
TEST_F(TextBoxScriptTest, AReplacedBoxLeavesItsVariable) {
  const std::vector<std::string> events = Play(
      "SetTextBox 0, 10, 10, 200, 40, 12, 0, SI[0]\n"
      "strcmp DI[0], SI[0], \"\"\nwhile{ DI[0] == 0\nWait 10\nstrcmp DI[0], SI[0], \"\"\n}\n"
      "Wait 300\nSetTextBox 0, 10, 10, 200, 40, 12, 0, SI[1]\n"
      "strcmp DI[1], SI[1], \"\"\nwhile{ DI[1] == 0\nWait 10\nstrcmp DI[1], SI[1], \"\"\n}\n"
      "Wait 300\nReleaseTextBox 0\nAudioPlay 1, 1, 0, SI[0]\nAudioPlay 1, 1, 0, SI[1]\n",
      "at 2000 type 一\nat 3200 type 二\n");
  EXPECT_TRUE(Named(events, "一"));
  EXPECT_TRUE(Named(events, "二"));
}

}  // namespace
}  // namespace ruvo
