/*
 * Exercises the start-up reading of the debug ini against a real folder on disk. A test writes
 * entries through DebugGame, runs the reading on the fixture's runtime, then looks at rt.debug,
 * the log files and the message boxes that the headless window system noted in its event log.
 * Several tests start the same runtime more than once, so a reading must also undo what the one
 * before it left. The second fixture adds helpers for the numbered name lists.
 */
#include "shell/debug/debug_ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "shell/debug/debug_game.h"
#include "support/headless_events.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using testing::DebugGame;
using tools::DebugIniEntry;

DebugIniEntry Debug(std::string key, std::string value) {
  return {"Debug", std::move(key), std::move(value)};
}

class DebugIniTest : public ::testing::Test {
 protected:
  DebugIniTest()
      : log("RUVO_HEADLESS_LOG", (temp / "events.log").string()),
        control("RUVO_HEADLESS_SCRIPT", nullptr),
        window(platform::CreateWindowSystem()) {}

  void Start(const std::vector<DebugIniEntry>& entries, const std::vector<std::string>& args = {}) {
    game.WriteIni(entries);
    game.Start(*window, args);
  }

  // The event log grows through the whole test, so a test that starts more than once must subtract
  // the boxes already shown.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const std::string& event : testing::ReadHeadlessEvents(temp / "events.log"))
      if (event.starts_with("messagebox ")) boxes.push_back(event);
    return boxes;
  }

  // The order of these members matters. temp comes first because the log path and the game folder
  // lie in it, and both variables are set before the window system is created. game comes last, so
  // it is destroyed first and releases the debug state while rt and the folder still exist.
  testing::TempFolder temp;
  testing::ScopedEnv log;
  testing::ScopedEnv control;
  std::unique_ptr<platform::WindowSystem> window;
  Runtime rt;
  DebugGame game{rt, temp / "game"};
};

TEST_F(DebugIniTest, TheKeyAndDebugOnUnlockDebugMode) {
  const struct {
    const char* key;  // nullptr: the game's own
    const char* debugOn;
    bool on;
    bool unlocked;
  } cases[] = {
      {nullptr, "1", true, true},
      {nullptr, "0", false, true},  // the rest is still read
      {nullptr, "2", false, true},
      {"k3y", "1", false, false},  // the key code as it stands, not transformed
      {"", "1", false, false},
  };
  for (const auto& c : cases) {
    std::vector<DebugIniEntry> entries = {Debug("DebugON", c.debugOn), Debug("RUVoLog", "1"),
                                          Debug("SeenNo", "12"), Debug("TextLogMax", "9")};
    // The writer has already put in the game's own key, and this one comes after it. The cases
    // that add one expect the game to stay locked, so the added key is the one that counts.
    if (c.key != nullptr) entries.push_back(Debug("DebugKey", c.key));
    // Without this, the RUVo_Log1.csv of an unlocked case would still be there when a locked case
    // checks that none was made.
    std::filesystem::remove_all(game.DebugFolder());
    Start(entries);
    const std::string where = std::string(c.key ? c.key : "own key") + " DebugON=" + c.debugOn;
    EXPECT_EQ(rt.debug.debugMode.load(), c.on) << where;
    // The third case leaves 12 and 9 in the runtime, so the locked case after it passes only if
    // the reading puts the defaults back.
    EXPECT_EQ(rt.debug.debugStartSeen.load(), c.unlocked ? 12 : 0) << where;
    EXPECT_EQ(rt.debug.debugSettings.textLogMax, c.unlocked ? 9 : kDefaultTextLogMax) << where;
    EXPECT_EQ(rt.debug.debugSettings.folder.empty(), !c.unlocked) << where;
    EXPECT_EQ(std::filesystem::exists(game.Log(1)), c.unlocked) << where;
  }
}

TEST_F(DebugIniTest, TheFolderAndIniAreFoundWhateverTheirCase) {
  game.WriteIni({Debug("DebugON", "1")});
  std::filesystem::create_directories(temp / "other");
  std::filesystem::rename(game.DebugFolder() / kDebugIniName, temp / "other" / "ruvo_debug.INI");
  // This removes an empty folder only, so it also proves that the ini was the one thing in it.
  // Afterwards the differently cased folder is the only one left to find.
  std::filesystem::remove(game.DebugFolder());
  std::filesystem::rename(temp / "other", game.folder() / "ruvo_DEBUG");
  game.Start(*window);
  EXPECT_TRUE(rt.debug.debugMode);
}

TEST_F(DebugIniTest, NoIniLeavesDebugModeOff) {
  // A start seen on the command line does not count without an ini to unlock the game, and looking
  // for the ini must not create its folder.
  game.Start(*window, {"Debug/5"});
  EXPECT_FALSE(rt.debug.debugMode);
  EXPECT_EQ(rt.debug.debugStartSeen, 0);
  EXPECT_FALSE(std::filesystem::exists(game.DebugFolder()));
}

TEST_F(DebugIniTest, TheCommandLineStartSeenOverridesSeenNo) {
  // Only the first argument is looked at, and its digits are read up to the first other character.
  // "Debug/" alone gives 0 and does not fall back to SeenNo. 99999 is held at 65535; cut to 16
  // bits it would have become 34463.
  const struct {
    std::vector<std::string> args;
    const char* seenNo;
    int expected;
  } cases[] = {
      {{}, "7", 7},
      {{"Debug/125"}, "7", 125},
      {{"Debug/125", "Debug/3"}, "7", 125},
      {{"Debug/"}, "7", 0},
      {{"Debug/12x"}, "7", 12},
      {{"debug/5"}, "7", 7},  // the prefix is matched exactly
      {{"x", "Debug/5"}, "7", 7},
      {{"Debug/99999"}, "7", 65535},
      {{}, "-1", 0},
  };
  for (const auto& c : cases) {
    Start({Debug("DebugON", "1"), Debug("SeenNo", c.seenNo)}, c.args);
    EXPECT_EQ(rt.debug.debugStartSeen, c.expected)
        << (c.args.empty() ? "" : c.args.front()) << " " << c.seenNo;
  }
}

TEST_F(DebugIniTest, ToolSettingsAreReadWithTheirLimits) {
  Start({Debug("DebugON", "1"), Debug("SoundDummyMode", "6"), Debug("RUVoDebugBT_RepeatSE", "112"),
         Debug("RUVoDebugBT_TextSearchSkip", "123"), Debug("ruvodebugbt_flg", "65")});
  EXPECT_EQ(rt.debug.debugSettings.soundDummyMode, 6);
  EXPECT_EQ(rt.debug.debugSettings.hotKeys.repeatSe, 112);
  EXPECT_EQ(rt.debug.debugSettings.hotKeys.textSearchSkip, 123);
  EXPECT_EQ(rt.debug.debugSettings.hotKeys.flg, 65);
  // A hot key that the ini does not name stays 0.
  EXPECT_EQ(rt.debug.debugSettings.hotKeys.all, 0);
  EXPECT_EQ(rt.debug.debugSettings.folder, game.DebugFolder());

  // Values above 100 come down to 100, while zero, negative and empty ones give 5. The entries
  // below have no DebugON: the key alone is enough for the settings to be read.
  const struct {
    const char* value;
    int expected;
  } textLogMax[] = {{"1", 1}, {"100", 100}, {"150", 100}, {"0", 5}, {"-4", 5}, {"", 5}};
  for (const auto& c : textLogMax) {
    Start({Debug("TextLogMax", c.value)});
    EXPECT_EQ(rt.debug.debugSettings.textLogMax, c.expected) << c.value;
  }
}

TEST_F(DebugIniTest, RUVoLogStartsAFreshLogAndDropsThePreviousOne) {
  testing::WriteText(game.Log(1), "old current\r\n");
  testing::WriteText(game.Log(2), "old previous\r\n");
  Start({Debug("DebugON", "1"), Debug("RUVoLog", "0")});
  EXPECT_EQ(testing::ReadText(game.Log(1)), "old current\r\n");
  EXPECT_TRUE(std::filesystem::exists(game.Log(2)));

  // The old current log is emptied, not moved to number 2: after this start number 2 is gone
  // altogether.
  Start({Debug("DebugON", "1"), Debug("RUVoLog", "1")});
  EXPECT_EQ(testing::ReadText(game.Log(1)), "");
  EXPECT_FALSE(std::filesystem::exists(game.Log(2)));
}

class NameListTest : public DebugIniTest {
 protected:
  static DebugIniEntry Obj(std::string key, std::string value) {
    return {"DebugDefine_obj", std::move(key), std::move(value)};
  }
  // Keeps the order of the list, so one comparison checks the numbers, the names and their order.
  std::vector<std::pair<int, std::string>> Names(DebugNameList list) const {
    std::vector<std::pair<int, std::string>> names;
    for (const DebugName& name : rt.debug.debugSettings.List(list))
      names.emplace_back(name.number, name.name);
    return names;
  }
};

// The count entry decides how many items are read: with 3, the fourth is ignored, and with 0 even
// a good first item is. An item splits at its first colon, so "7:a:b" is number 7 with the name
// "a:b". A name of 300 bytes is cut to 260, and a space before the number does no harm.
TEST_F(NameListTest, ItemsGiveANumberAndAName) {
  const std::string longName(300, 'n');
  Start({Obj("OList_Kazu", "3"),
         Obj("OList_0001", "0:背景"),
         Obj("OList_0002", "7:a:b"),
         Obj("OList_0003", "2:" + longName),
         Obj("OList_0004", "5:beyond the count"),
         {"DebugDefine_BGSE", "BGSEList_Kazu", "1"},
         {"DebugDefine_BGSE", "BGSEList_0001", " 4:rain"},
         {"DebugDefine_ST", "FList_ST_Kazu", "0"},
         {"DebugDefine_ST", "FList_ST_0001", "1:unread"}});
  using List = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(Names(DebugNameList::Obj),
            (List{{0, platform::FromUtf8("背景")}, {7, "a:b"}, {2, std::string(260, 'n')}}));
  EXPECT_EQ(Names(DebugNameList::BgSe), (List{{4, "rain"}}));
  EXPECT_TRUE(Names(DebugNameList::ST).empty());
  EXPECT_TRUE(Names(DebugNameList::DI).empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(NameListTest, AFaultyItemIsShownAndEmptiesItsList) {
  // With eight cells, 7 is the last good number and 8 the first bad one. 4294967296 is 2 to the
  // power 32 and would become cell 0 if cut to 32 bits, so it has to be refused before that.
  const struct {
    const char* item;
    const char* why;
  } cases[] = {
      {"no colon", "no colon"},
      {"-1:negative", "negative"},
      {"8:past the cells", "not below the cell count"},
      {"4294967296:huge", "beyond 32 bits"},
      {"", "missing"},
  };
  const std::string box = "messagebox RUVo | デバッグ情報登録エラー：FList_DG_0002 | OK -> OK";
  for (const auto& c : cases) {
    const std::size_t shown = Boxes().size();
    // Item 1 is good but is thrown away with the rest of its list. Item 3 is faulty too, so a
    // reading that went on past item 2 would show a second box. The SG list shows that the other
    // lists are still read.
    std::vector<DebugIniEntry> entries = {{"DebugDefine_DG", "FList_DG_Kazu", "3"},
                                          {"DebugDefine_DG", "FList_DG_0001", "1:ok"},
                                          {"DebugDefine_DG", "FList_DG_0003", "x"},  // never read
                                          {"DebugDefine_SG", "FList_SG_Kazu", "1"},
                                          {"DebugDefine_SG", "FList_SG_0001", "7:last cell"}};
    if (*c.item != '\0') entries.push_back({"DebugDefine_DG", "FList_DG_0002", c.item});
    Start(entries);
    EXPECT_TRUE(rt.debug.debugSettings.List(DebugNameList::DG).empty()) << c.why;
    EXPECT_EQ(rt.debug.debugSettings.List(DebugNameList::SG).size(), 1u) << c.why;
    const std::vector<std::string> boxes = Boxes();
    EXPECT_EQ(
        std::vector<std::string>(boxes.begin() + static_cast<std::ptrdiff_t>(shown), boxes.end()),
        std::vector<std::string>{box})
        << c.why;
  }
}

}  // namespace
}  // namespace ruvo
