// The script thread's side of the debug windows: the text-log ring, the watch list against the
// variables (stepping included), the dumps and the information texts, and the cuts at character
// boundaries.
#include "script/debug/debug_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/codepage.h"
#include "script/debug/debug_windows.h"
#include "script/engine.h"
#include "script/instruction_cycle.h"
#include "script/script_vm_fixture.h"
#include "support/headless_events.h"

namespace ruvo {
namespace {

// The tools keep text in the game's code page while literals here are UTF-8, so input goes through
// Game and results come back through Utf8 before they are compared.
std::string Game(std::string_view utf8) { return platform::FromUtf8(utf8); }
std::string Utf8(std::string_view game) { return platform::ToUtf8(game); }

TEST(TextLog, KeepsTheLastPagesOldestFirst) {
  DebugTools tools;
  // No ring has been set up yet, so the text consists of the heading and the notice that there is
  // no text log.
  EXPECT_EQ(
      Utf8(BuildTextLogText(tools)),
      "\r\n-----------------------------------------------\r\n■テキストログ情報\r\n\r\n"
      "-----------------------------------------------\r\n\r\n\r\nテキストログ情報がありません。"
      "\r\n");
  ResetTextLog(tools, 3);
  // Five pages go into a ring of three, so "one" and "two" are overwritten and "three" becomes the
  // oldest.
  for (const char* page : {"one", "two", "three", "four", "five\r\n"}) AddTextLogEntry(tools, page);
  // The last page already ends in a line break; the added text goes in front of it, giving
  // "fivemore" and one break.
  AppendTextLogLine(tools, "more");
  const std::string text = BuildTextLogText(tools);
  const std::string rule = "\r\n\r\n--------------------------------------\r\n";
  EXPECT_TRUE(text.ends_with(rule + "three" + rule + "four" + rule + "fivemore\r\n")) << text;
  EXPECT_EQ(CurrentTextLogEntry(tools), "fivemore\r\n") << "a line goes on the page's last line";
  // The next slot in the ring is the one that held "three", so the empty page pushes that text
  // out.
  AddTextLogEntry(tools, "");  // a page without text clears the next entry
  EXPECT_EQ(CurrentTextLogEntry(tools), "");
  EXPECT_EQ(BuildTextLogText(tools).find("three"), std::string::npos);
}

TEST(TextLog, EntryFormatsByVoiceAndName) {
  // The scenario number is padded to four digits. A voice character of -1 leaves its field blank,
  // but the label stays.
  const std::string plain = Utf8(FormatTextLogEntry(7, 12, -1, "", "", Game("こんにちは")));
  EXPECT_EQ(plain,
            "シナリオ番号：0007\r\n行番号：12\r\n音声キャラ番号：\r\n音声ファイル：\r\nキャラ名："
            "\r\nテキスト：こんにちは\r\n");
  const std::string voiced =
      Utf8(FormatTextLogEntry(7, 12, 3, "voice/a01.ogg", Game("アオイ"), "x"));
  EXPECT_EQ(voiced,
            "シナリオ番号：0007\r\n行番号：12\r\n音声キャラ番号：03\r\n音声ファイル：voice/a01.ogg"
            "\r\nキャラ名：アオイ\r\nテキスト：x\r\n");
}

// An entry and a long page are cut where a character ends, never inside one.
TEST(TextLog, LongTextsAreCutAtCharacterBoundaries) {
  DebugTools tools;
  ResetTextLog(tools, 2);
  std::string text = "a";
  // The leading single byte puts the double-byte characters at odd offsets, so a cut at an even
  // byte count would split one. The whole text is 1 + 600 * 2 = 1201 bytes.
  for (int i = 0; i < 600; ++i) text += Game("あ");
  AddTextLogEntry(tools, text);
  const std::string entry = CurrentTextLogEntry(tools);
  EXPECT_EQ(entry.size(), 999u);  // "a" and 499 double-byte characters
  // These bytes are U+FFFD in UTF-8, the mark a conversion leaves for a broken character.
  EXPECT_EQ(Utf8(entry).find("\xEF\xBF\xBD"), std::string::npos);
  // Two more bytes would make 1001, and half a character may not be stored, so the append changes
  // nothing.
  AppendTextLogLine(tools, Game("い"));
  EXPECT_EQ(CurrentTextLogEntry(tools), entry) << "a full entry takes no more";
}

TEST(SkipSearch, TextLosesItsLineBreaksAndIsCutToItsSize) {
  EXPECT_EQ(CleanSkipSearchText("ab\r\ncd\ne"), "abcde");
  std::string longText = "a";
  for (int i = 0; i < 300; ++i) longText += Game("あ");
  // 497 is 1 + 248 * 2; one more character would end at byte 499, beyond the limit.
  EXPECT_EQ(CleanSkipSearchText(longText).size(), 497u);
}

TEST(WatchList, RefusesIndexesOutsideTheArrayDuplicatesAndAFullList) {
  // The number of cells in each watched array; a valid index runs from 0 to one less than its
  // count.
  const WatchCellCounts counts = {4, 8, 2, 1, 1, 1};  // DG, DI, DT, SG, SI, ST
  struct Case {
    WatchKind kind;
    std::int32_t index;
    WatchAddResult result;
  };
  DebugTools tools;
  // The cases share one list, so their order matters: DI[7] is a duplicate only because the case
  // before it added it. With eight DI cells, 7 is the last valid index and 8 the first refused
  // one.
  for (const Case& c : {Case{WatchKind::DI, -1, WatchAddResult::BadIndex},
                        Case{WatchKind::DI, 8, WatchAddResult::BadIndex},
                        Case{WatchKind::DG, 4, WatchAddResult::BadIndex},
                        Case{WatchKind::ST, 1, WatchAddResult::BadIndex},
                        Case{WatchKind::DT, INT32_MIN, WatchAddResult::BadIndex},
                        Case{WatchKind::DI, 7, WatchAddResult::Added},
                        Case{WatchKind::DI, 7, WatchAddResult::AlreadyWatched},
                        Case{WatchKind::ST, 0, WatchAddResult::Added}}) {
    EXPECT_EQ(AddWatchItem(tools, counts, c.kind, c.index), c.result)
        << WatchKindName(c.kind) << "[" << c.index << "]";
  }
  ASSERT_EQ(tools.watchItems.size(), 2u);
  EXPECT_EQ(tools.watchItems[0].label, "DI[7]");
  // A larger DG array keeps the indexes below in range, so the length of the list is the one limit
  // they can meet.
  const WatchCellCounts many = {200, 0, 0, 0, 0, 0};
  // With the two items already there, 98 more bring the list to exactly kMaxWatchItems.
  for (int i = 0; i < 98; ++i) AddWatchItem(tools, many, WatchKind::DG, i);
  EXPECT_EQ(tools.watchItems.size(), kMaxWatchItems);
  // Index 150 is in range and not yet watched, which leaves the full list as the reason for the
  // refusal.
  EXPECT_EQ(AddWatchItem(tools, many, WatchKind::DG, 150), WatchAddResult::ListFull);
}

TEST(CodePageCut, NeverSplitsACharacterOfEitherCodePage) {
  // 0xA1 is a character of its own in code page 932 and a lead byte in 936.
  const std::string_view text = "a\xA1\xA1\x81\x40";
  struct Case {
    std::size_t maxBytes;
    std::size_t cut932;
    std::size_t cut936;
  };
  // Characters end at bytes 1, 2, 3 and 5 in code page 932, and at 1, 3 and 5 in 936. A limit of 2
  // therefore keeps two bytes in the first and one in the second, while a limit of 4 falls inside
  // the last character of both and gives 3.
  for (const Case& c :
       {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 1}, Case{3, 3, 3}, Case{4, 3, 3}, Case{5, 5, 5}}) {
    EXPECT_EQ(platform::PrefixAtCharBoundary(932, text, c.maxBytes), c.cut932) << c.maxBytes;
    EXPECT_EQ(platform::PrefixAtCharBoundary(936, text, c.maxBytes), c.cut936) << c.maxBytes;
  }
}

// Runs small scripts on the fixture's VM with debug mode on and the watch window marked open. The
// tests step with Run and then read what the instruction cycle left in the engine's debug state.
class DebugWindowsTest : public testing::ScriptVmFixture {
 protected:
  DebugWindowsTest() {
    engine.debug.debugMode = true;
    tools.open[static_cast<std::size_t>(DebugPanel::Watch)] = true;
  }
  // Adds an item that must be accepted, so the index has to be below kFixtureCells and not watched
  // yet. A failed ASSERT leaves just this helper; the calling test goes on.
  void Watch(WatchKind kind, std::int32_t index) {
    const WatchCellCounts counts = {testing::kFixtureCells, testing::kFixtureCells,
                                    testing::kFixtureCells, testing::kFixtureCells,
                                    testing::kFixtureCells, testing::kFixtureCells};
    ASSERT_EQ(AddWatchItem(tools, counts, kind, index), WatchAddResult::Added);
  }
  // Copies the lines under the mutex, because a script on another thread may be rewriting them;
  // the caller can then compare without holding it.
  std::vector<std::string> Lines() {
    const std::lock_guard lock(tools.mutex);
    std::vector<std::string> lines;
    for (const WatchItem& item : tools.watchItems) lines.push_back(item.line);
    return lines;
  }
  // Gives a cell a name as the debug settings would; number is the cell's index in the array that
  // the list describes.
  void Name(DebugNameList list, std::int16_t number, std::string_view utf8) {
    engine.debug.debugSettings.nameLists[static_cast<std::size_t>(list)].push_back(
        {number, Game(utf8)});
  }

  // Refers to the engine's own state, not a copy, so settings made in a test reach the running
  // script.
  DebugTools& tools = engine.debug.tools;
};

TEST_F(DebugWindowsTest, WatchLinesFollowTheCellsInstructionByInstruction) {
  Watch(WatchKind::DI, 2);
  Watch(WatchKind::SI, 1);
  LoadScript("DI[2] = 5\nNOP\nDI[2] = 9\nSetStr SI[1], \"abc\"\nstop: GOTO stop");
  Run(1);
  // A line gets its three-digit process prefix once a change is seen; the value found at the first
  // reading has none.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"DI[2] = 5", "SI[1] = "}))
      << "the first reading is no change";
  Run(2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"000 DI[2] = 9", "SI[1] = "}));
  // The selection moves to the item that changed last: index 0 here, index 1 after SI[1] is set.
  EXPECT_EQ(tools.watchSelected, 0);
  Run(1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"000 DI[2] = 9", "000 SI[1] = abc"}));
  EXPECT_EQ(tools.watchSelected, 1);
  EXPECT_EQ(tools.watchShownSeen, 1);
  EXPECT_FALSE(tools.stepPause) << "outside step mode nothing stops";
}

TEST_F(DebugWindowsTest, ProcessFilterShowsOnlyThatProcess) {
  Watch(WatchKind::DI, 0);
  // The script runs as process 0, so a filter for process 3 keeps its values out of the line,
  // which stays without one.
  tools.watchProcFilter = 3;
  LoadScript("DI[0] = 1\nDI[0] = 2\nstop: GOTO stop");
  Run(2);
  EXPECT_EQ(Lines(), std::vector<std::string>{"DI[0] = "}) << "process 0 is not watched";
  tools.watchProcFilter = -1;
  // This step runs just the GOTO. The value 2 thus appears as a first reading, without the "000"
  // of a change.
  Run(1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"DI[0] = 2"});
}

TEST_F(DebugWindowsTest, AChangedCellInStepModeHoldsTheScriptUntilTheStepButton) {
  Watch(WatchKind::DI, 1);
  SetWatchStepMode(tools, true);
  LoadScript("NOP\nDI[1] = 4\nDI[2] = 1\nstop: GOTO stop");
  // The NOP gives the watch its first reading, so the assignment that follows counts as a change.
  Run(1);
  // The script blocks inside Run when the cell changes, so it needs its own thread; on this one
  // nobody would be left to release it.
  std::thread script([&] { Run(2); });
  const auto paused = [&] {
    const std::lock_guard lock(tools.mutex);
    return tools.stepPause;
  };
  while (!paused()) std::this_thread::yield();
  // Leaves time for a script that failed to stop to reach the assignment to DI[2].
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(DI(2), 0) << "the next instruction waits";
  EXPECT_EQ(tools.watchShownProc, 0);
  {
    // The pause state is shared with the waiting script thread, so it is released with the mutex
    // held.
    const std::lock_guard lock(tools.mutex);
    ReleaseStepPause(tools);
  }
  // Joining first makes sure both instructions have finished before the cells are read.
  script.join();
  EXPECT_EQ(DI(2), 1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"000 DI[1] = 4"});
}

// A typed value reaches the cell before the next instruction; a text is cut where a character
// ends, and an integer item refuses what is no number.
TEST_F(DebugWindowsTest, TypedValuesAreStoredBetweenInstructions) {
  Watch(WatchKind::DI, 3);
  Watch(WatchKind::SI, 0);
  LoadScript("NOP\nNOP\nstop: GOTO stop");
  Run(1);
  // Refused in turn: a number with trailing text, an empty text for an integer item, and an item
  // index beyond the two in the list.
  EXPECT_FALSE(QueueWatchEdit(tools, 0, "12x"));
  EXPECT_FALSE(QueueWatchEdit(tools, 0, ""));
  EXPECT_FALSE(QueueWatchEdit(tools, 5, "1"));
  ASSERT_TRUE(QueueWatchEdit(tools, 0, "-42"));
  std::string text = "a";
  for (int i = 0; i < 200; ++i) text += Game("あ");
  ASSERT_TRUE(QueueWatchEdit(tools, 1, text));
  // The line shows the typed value at once, marked "---" instead of a process number, although the
  // cell is not written until the next Run.
  EXPECT_EQ(Lines()[0], "--- DI[3] = -42");
  Run(1);
  EXPECT_EQ(DI(3), -42);
  const std::string_view cell = CellText(vm.variables.StrCells(VarArray::SI)[0]);
  // 249 is 1 + 124 * 2; the typed text has 401 bytes, and another whole character would end at
  // byte 251.
  EXPECT_EQ(cell.size(), 249u);
  EXPECT_EQ(cell, std::string_view(text).substr(0, 249));
  EXPECT_EQ(Lines()[0], "--- DI[3] = -42") << "the stored value is no change";
}

TEST_F(DebugWindowsTest, FlagTextListsTheNamedCells) {
  Name(DebugNameList::FlgLocal, 1, "鍵を拾った");
  Name(DebugNameList::DG, 2, "周回");
  // Cell 99 does not exist in the fixture's array, so this name must be missing from the text
  // below.
  Name(DebugNameList::DG, 99, "範囲外");
  Name(DebugNameList::SI, 0, "主人公");
  // Names in the FlgLocal list take their values from the DI cells, which is why this 1 appears
  // under the flag heading.
  DI(1) = 1;
  vm.variables.IntCells(VarArray::DG)[2] = -30;
  SetSI(0, Game("ユウ"));
  // Numbers are right-aligned to ten columns, sign included, and lists without names get no
  // heading.
  EXPECT_EQ(Utf8(BuildFlagInfoText(vm)),
            "\r\n-----------------------------------------------\r\n■フラグ情報\r\n\r\n"
            "-----------------------------------------------\r\n\r\n"
            "\r\n\r\n--- フラグ（個別セーブファイル） -----------------------------\r\n"
            "         1   = 鍵を拾った\r\n"
            "\r\n\r\n--- グローバル数値変数(DG) -----------------------------------\r\n"
            "       -30   = 周回\r\n"
            "\r\n\r\n--- ローカル文字列変数(SI) -----------------------------------\r\n"
            "  主人公\r\n      \"ユウ\"\r\n");
  // Cell 0 exists, so nothing but the number of names, nine, can rule this list out.
  for (int i = 0; i < 9; ++i) Name(DebugNameList::DT, 0, "x");
  EXPECT_EQ(Utf8(BuildFlagInfoText(vm)).find("(DT)"), std::string::npos)
      << "a list longer than its array is left out";
}

TEST_F(DebugWindowsTest, DumpsAreWrittenToTheDebugFolderAndOpened) {
  engine.debug.debugSettings.folder = temp / "RUVo_Debug";
  std::filesystem::create_directories(engine.debug.debugSettings.folder);
  Name(DebugNameList::DI, 4, "好感度");
  DI(4) = 7;
  ResetTextLog(tools, 2);
  AddTextLogEntry(tools, Game("最初のページ\r\n"));
  LoadScript("stop: GOTO stop");
  // One bit for each of the three dumps; the refresh clears them, so a request is served once.
  tools.pendingDumps = 0b111;
  RefreshDebugInfoWindows(vm);
  const auto read = [&](const char* name) {
    // Binary mode keeps the line breaks as written, which the comparisons with "\r\n" need.
    std::ifstream file(engine.debug.debugSettings.folder / name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  // The dump is UTF-8, while the builder's text is in the game's code page and has to be converted
  // first.
  EXPECT_EQ(read("FlgData.txt"), Utf8(BuildFlagInfoText(vm)));
  EXPECT_NE(read("FlgData.txt").find("         7   = 好感度\r\n"), std::string::npos);
  EXPECT_TRUE(read("TextLog.txt").ends_with("最初のページ\r\n"));
  const std::string sys = read("SysData.txt");
  EXPECT_TRUE(sys.starts_with("\r\n※『テキストログ情報』はテキストクリック待ち時点")) << sys;
  EXPECT_NE(sys.find("■システム情報"), std::string::npos);
  EXPECT_NE(sys.find("□シナリオ番号\r\n　0001\r\n"), std::string::npos);
  EXPECT_EQ(tools.pendingDumps, 0);
  int launches = 0;
  for (const std::string& event : testing::ReadHeadlessEvents(temp / "events.log"))
    launches += event.starts_with("launch " + engine.debug.debugSettings.folder.string()) ? 1 : 0;
  // Each of the three dumps is opened once; the headless platform records a launch instead of
  // starting a program.
  EXPECT_EQ(launches, 3);
}

TEST_F(DebugWindowsTest, OpenWindowsGetTheirTextsOthersNone) {
  tools.open[static_cast<std::size_t>(DebugPanel::SystemInfo)] = true;
  LoadScript("stop: GOTO stop");
  RefreshDebugInfoWindows(vm);
  EXPECT_TRUE(tools.sysInfoText.starts_with("\r\nBenchMark = 0\r\n")) << tools.sysInfoText;
  EXPECT_NE(Utf8(tools.sysInfoText).find("■リアルタイムシステム情報"), std::string::npos);
  EXPECT_NE(tools.sysInfoText.find("No DATA\r\n"), std::string::npos);
  // The flag and text-log windows are closed, so the refresh builds no text for them.
  EXPECT_TRUE(tools.flagInfoText.empty());
  EXPECT_TRUE(tools.textLogText.empty());
}

}  // namespace
}  // namespace ruvo
