// The pages of the message window against a fake clock: the typewriter's pace, the player's decide
// and skip, PAUSE inside a page, read pages, and the texts' line breaks and insert strings.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "script/engine.h"
#include "script/message_window_fixture.h"
#include "script/scheduling_fixture.h"

namespace ruvo {
namespace {

using testing::kTextSpeedMs;

class PageTest : public testing::MessageWindowFixture {
 protected:
  // Runs to the first execution of the script's text (after the lines before it).
  void StartTyping() {
    ASSERT_TRUE(RunUntil([&] { return !PageText().empty(); }));
  }
  bool WaitsAtPageEnd() { return vm.msgWnd.msgWaitKind == kMsgWaitPageEnd; }
  void Decide() { engine.input.decideInput = kDecideArrived; }
};

constexpr const char* kShown = "MsgWndShow 2\nDisp\n";
constexpr const char* kPageBody = "MSGWNDTEXT \"あいうえお\"\nR\nDI[0] = 1\nstop: GOTO stop";
std::string OnePage() { return std::string(kShown) + kPageBody; }

TEST_F(PageTest, CharactersAppearAtTheTextSpeedAndRWaitsForANewDecide) {
  LoadPages(OnePage());
  StartTyping();
  EXPECT_EQ(PageText(), "あ") << "the first character comes at once";
  Run(3);
  EXPECT_EQ(PageText(), "あ");
  Advance(kTextSpeedMs);
  Run(1);
  EXPECT_EQ(PageText(), "あい");
  Advance(kTextSpeedMs - 1);
  Run(1);
  EXPECT_EQ(PageText(), "あい");
  Advance(1);
  Run(1);
  EXPECT_EQ(PageText(), "あいう");

  Decide();
  Run(1);
  EXPECT_EQ(PageText(), "あいうえお") << "a decide shows the rest at once";
  ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); }));
  EXPECT_EQ(engine.input.decideInput.load(), kDecideNone) << "the text took the decide";
  Run(5);
  EXPECT_TRUE(WaitsAtPageEnd());
  EXPECT_EQ(DI(0), 0);
  EXPECT_TRUE(engine.sched.mainProcWaiting);

  Decide();
  ASSERT_TRUE(RunUntil([&] { return DI(0) == 1; }, 10));
  EXPECT_EQ(vm.msgWnd.msgWaitKind, kMsgWaitNone);
  EXPECT_EQ(seen.kidokuFlags.at(0), 1) << "leaving the page sets its read flag";
  EXPECT_EQ(vm.msgWnd.newPage, 1);
}

struct AtOnceCase {
  const char* name;
  const char* before;  // lines run before the page
  bool pageRead;
};

class PageAtOnce : public PageTest, public ::testing::WithParamInterface<AtOnceCase> {};

TEST_P(PageAtOnce, IsDrawnInOneExecution) {
  const AtOnceCase& c = GetParam();
  LoadPages(std::string(kShown) + c.before + "\n" + kPageBody);
  if (c.pageRead) seen.kidokuFlags.assign(seen.kidokuFlags.size(), 1);
  StartTyping();
  EXPECT_EQ(PageText(), "あいうえお");
}

INSTANTIATE_TEST_SUITE_P(Table, PageAtOnce,
                         ::testing::Values(AtOnceCase{"SpeedZero", "SetTextSpeed 0", false},
                                           AtOnceCase{"ReadPage", "TxtKidokuSpeed 1", true},
                                           AtOnceCase{"WindowHidden", "MsgWndShow 0\nDisp", false}),
                         testing::CaseName());

TEST_F(PageTest, AnUnreadPageIsTypedUnderTxtKidokuSpeed) {
  LoadPages(std::string("TxtKidokuSpeed 1\n") + OnePage());
  StartTyping();
  EXPECT_EQ(PageText(), "あ");
}

TEST_F(PageTest, SkippingShowsEveryPageAtOnceAndGoesOn) {
  LoadPages(
      "MsgWndShow 2\nDisp\nMSGWNDTEXT \"あいう\"\nR\nMSGWNDTEXT \"えお\"\nR\nDI[0] = 1\n"
      "stop: GOTO stop");
  engine.input.skipActive = 1;
  ASSERT_TRUE(RunUntil([&] { return DI(0) == 1; }, 40));
  EXPECT_EQ(PageText(), "えお");
  EXPECT_EQ(seen.kidokuFlags, (std::vector<std::uint8_t>{1, 1}));
}

// In debug mode every page goes into the text log, and with the skip-search window open a skip
// stops at the page that holds its text.
TEST_F(PageTest, DebugSkipSearchStopsAtItsTextAndPagesGoIntoTheTextLog) {
  LoadPages(
      "MsgWndShow 2\nDisp\nMSGWNDTEXT \"あいう\"\nR\nMSGWNDTEXT \"えお\"\nR\nDI[0] = 1\n"
      "stop: GOTO stop");
  engine.debug.debugMode = true;
  DebugTools& tools = engine.debug.tools;
  tools.open[static_cast<std::size_t>(DebugPanel::SkipSearch)] = true;
  tools.skipSearchText = platform::FromUtf8("えお");
  engine.input.skipActive = 1;
  engine.input.skipOn = 1;
  ASSERT_TRUE(RunUntil([&] { return engine.input.skipActive.load() == 0; }, 40));
  EXPECT_EQ(engine.input.skipOn.load(), 0);
  Run(5);
  EXPECT_EQ(DI(0), 0) << "the page waits for the player";
  const std::string log = platform::ToUtf8(BuildTextLogText(tools));
  const std::size_t first = log.find("テキスト：あいう\r\n");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find("テキスト：えお\r\n", first), std::string::npos) << log;
}

TEST_F(PageTest, SkippingReadPagesOnlyStopsAtAnUnreadOne) {
  LoadPages(
      "MsgWndShow 2\nDisp\nMSGWNDTEXT \"あいう\"\nR\nMSGWNDTEXT \"えお\"\nR\nDI[0] = 1\n"
      "stop: GOTO stop");
  seen.kidokuFlags.at(0) = 1;
  engine.input.skipActive = 1;
  engine.input.skipOn = 1;
  engine.input.skipReadOnly = true;
  ASSERT_TRUE(RunUntil([&] { return PageText() == "えお" && WaitsAtPageEnd(); }, 40));
  EXPECT_EQ(engine.input.skipActive.load(), 0);
  EXPECT_EQ(engine.input.skipOn.load(), 0);
  Run(5);
  EXPECT_EQ(DI(0), 0) << "the unread page waits for the player";
}

TEST_F(PageTest, PauseContinuesThePageWhichIsTypedAgainAfterIt) {
  LoadPages(
      "MsgWndShow 2\nDisp\nMSGWNDTEXT \"あい\"\nPAUSE\nMSGWNDTEXT \"うえ\"\nR\n"
      "stop: GOTO stop");
  StartTyping();
  Decide();
  ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.msgWaitKind == kMsgWaitPause; }));
  EXPECT_EQ(PageText(), "あい");
  Run(5);
  EXPECT_EQ(vm.msgWnd.msgWaitKind, kMsgWaitPause);
  Decide();
  ASSERT_TRUE(RunUntil([&] { return PageText() != "あい"; }));
  EXPECT_EQ(PageText(), "あいう") << "the page goes on, typed again";
  Advance(kTextSpeedMs);
  Run(1);
  EXPECT_EQ(PageText(), "あいうえ");
}

// A wait for the player lets the scheduler sleep until something wakes the script; under auto
// mode the automatic click comes from the passes themselves, so they go on.
struct PlayerWaitCase {
  const char* name;
  const char* page;
  std::uint8_t waitKind;
  bool autoMode;
};

class PlayerWait : public PageTest, public ::testing::WithParamInterface<PlayerWaitCase> {};

TEST_P(PlayerWait, DeclaresNoDeadlineOutsideAutoMode) {
  const PlayerWaitCase& c = GetParam();
  LoadPages(std::string(kShown) + c.page + "\nstop: GOTO stop");
  vm.autoModeOn = c.autoMode ? 1 : 0;
  StartTyping();
  Decide();
  ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.msgWaitKind == c.waitKind; }));
  Run(1);
  ASSERT_EQ(vm.msgWnd.msgWaitKind, c.waitKind);
  EXPECT_EQ(vm.declaredWake.declared, !c.autoMode);
  if (!c.autoMode) {
    EXPECT_EQ(vm.declaredWake.deadline, kNoDeadline);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerWait,
    ::testing::Values(
        PlayerWaitCase{"PageEnd", "MSGWNDTEXT \"あい\"\nR", kMsgWaitPageEnd, false},
        PlayerWaitCase{"PageEndInAutoMode", "MSGWNDTEXT \"あい\"\nR", kMsgWaitPageEnd, true},
        PlayerWaitCase{"Pause", "MSGWNDTEXT \"あい\"\nPAUSE\nR", kMsgWaitPause, false},
        PlayerWaitCase{"PauseInAutoMode", "MSGWNDTEXT \"あい\"\nPAUSE\nR", kMsgWaitPause, true}),
    testing::CaseName());

TEST_F(PageTest, TheOldTextFadesFor150MillisecondsBeforeANewPage) {
  LoadPages(
      "MsgWndShow 2\nDisp\nSetTextSpeed 0\nMSGWNDTEXT \"あい\"\nNoWaitR\nSetTxtChengeFade 1\n"
      "SetTextSpeed 40\nMSGWNDTEXT \"うえ\"\nR\nstop: GOTO stop");
  ASSERT_TRUE(RunUntil([&] { return PageText() == "あい" && vm.msgWnd.newPage == 1; }));
  const int before = StrongestTextMask();
  Run(3);
  for (int elapsed = 0; elapsed < 140; elapsed += 20) {
    Advance(20);
    Run(1);
    EXPECT_EQ(PageText(), "あい") << "still fading at " << elapsed + 20 << " ms";
  }
  EXPECT_LT(StrongestTextMask(), before / 2);
  Advance(20);
  ASSERT_TRUE(RunUntil([&] { return PageText() == "う"; }, 5));
}

TEST_F(PageTest, GlyphFadesOfAPageShownAtOnceRunAtItsEnd) {
  LoadPages(
      "MsgWndShow 2\nDisp\nSetTxtPutFade 1\nSetTextSpeed 0\nMSGWNDTEXT \"あ\"\nR\nstop: GOTO stop");
  ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); }));
  EXPECT_FALSE(vm.msgWnd.msgTextRenderer->HasGlyphFades()) << "every step ran before the wait";
  EXPECT_EQ(StrongestTextMask(), 255) << "the glyph at its full coverage";
}

TEST_F(PageTest, NoWaitREndsThePageWithoutWaiting) {
  LoadPages(
      "MsgWndShow 2\nDisp\nSetTextSpeed 0\nMSGWNDTEXT \"あい\"\nNoWaitR\nDI[0] = 1\n"
      "stop: GOTO stop");
  ASSERT_TRUE(RunUntil([&] { return DI(0) == 1; }, 40));
  EXPECT_EQ(seen.kidokuFlags.at(0), 1);
}

TEST_F(PageTest, LineBreaksBackslashesAndInsertStrings) {
  LoadPages(
      "MsgWndShow 2\nDisp\nSetTextSpeed 0\nop 0x0E0F 18\nSetStr SI[0], \"xyz\"\n"
      "SetInsStrNo 0, SI[0]\n"
      "MSGWNDTEXT \"A{0}B\\\\R\\Rあ\"\nR\nstop: GOTO stop");
  StartTyping();
  EXPECT_EQ(PageText(), "AxyzB\\\\R\\Rあ");
  CountedLockHold hold(engine.drawLock);
  EXPECT_EQ(vm.msgWnd.msgTextRenderer->GetTextDrawPos().y, 18)
      << "\\\\R draws a backslash and an R; \\R breaks the line once";
}

TEST_F(PageTest, SetInsStrNoRefusesWhatIsNoStringVariable) {
  LoadPages("SetInsStrNo 0, DI[0]\nSetInsStrNo 26, SI[0]\nSetInsStrNo 25, SI[3]\nNOP");
  Run(3);
  EXPECT_EQ(ErrorBoxes(),
            (std::vector<std::string>{"「SetInsStrNo()」でエラー", "「SetInsStrNo()」でエラー"}));
  EXPECT_EQ(vm.insStrSlots[25].index, 3);
  EXPECT_EQ(vm.insStrSlots[0].index, 0);
}

TEST_F(PageTest, OverflowingTextIsReportedAndCutToWhatFits) {
  LoadPages(
      "MsgWndShow 2\nDisp\nSetTextSpeed 0\n"
      "MSGWNDTEXT \"あいうえおかきくけこさしすせそたちつてとなにぬねの\"\nR\nstop: GOTO stop");
  ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); }));
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"メッセージウインドウの文字が溢れました"});
}

TEST_F(PageTest, PageTextIsCutAtACharacterBoundary) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "aあ";
  const std::string line = "MSGWNDTEXT \"" + text + "\"\n";
  LoadPages("MsgWndShow 2\nDisp\nSetTextSpeed 0\n" + line + line + line + "R\nstop: GOTO stop");
  ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); }, 400));
  CountedLockHold hold(engine.drawLock);
  const std::string& page = engine.msgWnd.pageText;
  EXPECT_LE(page.size(), kPageTextMax);
  EXPECT_GE(page.size(), kPageTextMax - 1);
  EXPECT_EQ(platform::PrefixAtCharBoundary(page, page.size()), page.size());
}

TEST_F(PageTest, AReadFlagIndexPastTheSeensFlagsIsNotSet) {
  LoadPages(std::string("SetTextSpeed 0\n") + OnePage());
  seen.kidokuFlags.clear();
  engine.input.skipActive = 1;
  ASSERT_TRUE(RunUntil([&] { return DI(0) == 1; }, 40));
  EXPECT_TRUE(seen.kidokuFlags.empty());
}

TEST_F(PageTest, ADrawingChangeBeforeTheTextIsCommittedWithAnError) {
  LoadPages("MsgWndShow 2\nMSGWNDTEXT \"あ\"\nR\nstop: GOTO stop");
  ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); }));
  EXPECT_EQ(ErrorBoxes(),
            std::vector<std::string>{"直前の描画変更を処理しないままテキストを表示しました"});
  EXPECT_EQ(engine.displayManager.frame.drawChangePending.load(), 0);
}

}  // namespace
}  // namespace ruvo
