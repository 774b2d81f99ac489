// ruvo-mkdebugini: its ini unlocks the game it was made for, with the settings it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/window.h"
#include "shell/debug/debug_game.h"
#include "support/scoped_env.h"
#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

using ruvo::testing::DebugGame;

// Fixture that keeps a game runtime, a scratch folder and a window system alive for one test.
// Members are built in the order they are declared, so `temp` has to stand before `log`, whose
// value is a path inside it.
class MkDebugIniTest : public ::testing::Test {
 protected:
  MkDebugIniTest()
      : log("RUVO_HEADLESS_LOG", (temp / "events.log").string()),
        window(platform::CreateWindowSystem()) {}

  ToolRun Make(const DebugGame& game, std::vector<std::string> settings) const {
    std::filesystem::create_directories(game.DebugFolder());
    // The program takes the game's system.dat first, then the ini to write, then the settings. The
    // list is passed by value, so this insertion leaves the caller's settings as they were.
    settings.insert(settings.begin(), {(game.folder() / "system.dat").string(),
                                       (game.DebugFolder() / kDebugIniName).string()});
    return RunToolProgram("ruvo-mkdebugini", settings, temp);
  }

  Runtime rt;
  TempFolder temp;
  ruvo::testing::ScopedEnv log;
  std::unique_ptr<platform::WindowSystem> window;
};

TEST_F(MkDebugIniTest, ItsIniUnlocksTheGameWithTheGivenSettings) {
  DebugGame game(rt, temp / "game");
  const ToolRun run = Make(game, {"DebugON=1", "SeenNo=4", "TextLogMax=7", "SeenNo=9", "--section",
                                  "DebugDefine_obj", "OList_Kazu=1", "OList_0001=3:  背景  "});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  game.Start(*window);
  EXPECT_TRUE(rt.debug.debugMode);
  EXPECT_EQ(rt.debug.debugStartSeen, 9);  // the later setting of a key replaces the earlier one
  EXPECT_EQ(rt.debug.debugSettings.textLogMax, 7);
  ASSERT_EQ(rt.debug.debugSettings.List(DebugNameList::Obj).size(), 1u);
  // The blanks on both sides of the name must survive the ini. The expected text goes through
  // FromUtf8 because the runtime does not hold names as UTF-8.
  EXPECT_EQ(rt.debug.debugSettings.List(DebugNameList::Obj)[0].name,
            platform::FromUtf8("  背景  "));
}

TEST_F(MkDebugIniTest, KeysWithBlanksOrQuotesAfterTheTransformStillUnlock) {
  // "6a4" becomes " t ", "4x6" becomes "\"m\"": the reader would trim or unquote them.
  for (const char* keyCode : {"k3y", "6a4", "4x6", "鍵コード"}) {
    DebugGame game(rt, temp / "game", keyCode);
    const ToolRun run = Make(game, {"DebugON=1"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    game.Start(*window);
    EXPECT_TRUE(rt.debug.debugMode) << keyCode;
  }
}

TEST_F(MkDebugIniTest, WhatAnIniCannotHoldIsRefused) {
  DebugGame game(rt, temp / "game");
  // In turn: no equals sign, an empty key, a line break in a value, a bracket inside a section
  // name, and --section with no name after it.
  for (const std::vector<std::string>& settings : std::vector<std::vector<std::string>>{
           {"DebugON"}, {"=1"}, {"Key=a\nb"}, {"--section", "a]b", "k=1"}, {"--section"}}) {
    const ToolRun run = Make(game, settings);
    EXPECT_EQ(run.exitCode, 1) << settings.front();
    EXPECT_FALSE(run.errors.empty()) << settings.front();
    // Make creates the folder but not the ini, so a file here could only come from the program.
    EXPECT_FALSE(std::filesystem::exists(game.DebugFolder() / kDebugIniName)) << settings.front();
  }
  EXPECT_EQ(RunToolProgram("ruvo-mkdebugini", {"only-one"}, temp).exitCode, 1);
}

}  // namespace
}  // namespace ruvo::tools::test
