// The extended choices step by step: items built hidden, shown by SelEXLoop with the highlighted
// frame over the pointed item, decided with the items staying, decided again, removed by
// SelEXEnd; the frames the modes give options chosen before, the flags of SelEXPulsSet and
// SelEXPulsReSet, D_SelEXShow, the window hidden by the player, and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/virtual_keys.h"
#include "script/choice_fixture.h"
#include "script/choices.h"
#include "script/engine.h"
#include "script/message_window_state.h"
#include "script/scheduling_fixture.h"

namespace ruvo {
namespace {

namespace vk = platform::vk;
using testing::kChoiceFrameWidth;

// Part numbers within an item, in the order of its four consecutive objects. The text of item 1,
// for example, is 4 * 1 + 2 = 6 objects after the first choice object.
constexpr int kRect = 0;
constexpr int kFrame = 1;
constexpr int kText = 2;
constexpr int kHighlight = 3;

// Adds visibility and run-to-the-loop helpers to the choice scene. Each Run(1) in these tests
// carries the script one instruction on, or repeats a SelEXLoop that is still waiting.
class ExtendedChoiceTest : public testing::ChoiceFixture {
 protected:
  bool Visible(int item, int part) { return Part(item, part).visibleNow != 0; }
  // Runs up to the SelEXLoop's first wait.
  void RunToLoop() {
    // A failed ASSERT returns from this helper only; the calling test still goes on to its own
    // checks.
    ASSERT_TRUE(RunUntil([&] { return vm.selExLoopActive != 0; }, 20));
  }
};

TEST_F(ExtendedChoiceTest, BuildsShowsDecidesAgainAndEnds) {
  // DI[1] and DI[2] copy the result after each loop, so each shows both that its loop ended and
  // which item it gave.
  LoadChoices(
      "SelEXSet \"あ\", \"い\", \"う\"\nDI[5] = 1\nSelEXLoop DI[0]\nDI[1] = DI[0]\n"
      "SelEXLoop DI[0]\nDI[2] = DI[0]\nSelEXEnd\nDI[3] = 1\nstop: GOTO stop");
  Run(1);
  EXPECT_EQ(vm.msgWnd.selCount, 3);
  // Three items of four objects each make 12, counted although none of them is visible yet.
  EXPECT_EQ(engine.choices.shownChoiceCount.load(), 12);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 1);
  EXPECT_EQ(vm.msgWnd.msgWaitKind, kMsgWaitChoice);
  EXPECT_EQ(vm.choice.selSeenNo, 1);
  for (int k = 0; k < 3; ++k) {
    for (int part = 0; part < 4; ++part) EXPECT_FALSE(Visible(k, part)) << "built hidden";
  }
  Run(1);
  EXPECT_EQ(DI(5), 1) << "building does not wait";

  Run(1);
  EXPECT_EQ(vm.selExLoopActive, 1);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(Visible(k, kRect) && Visible(k, kFrame) && Visible(k, kText));
    EXPECT_FALSE(Visible(k, kHighlight));
    // The draw lock guards the front states read below and is taken anew for each item, so it is
    // free again before the script runs on.
    CountedLockHold hold(engine.drawLock);
    EXPECT_EQ(Part(k, kFrame).front.srcRect.Width(), kChoiceFrameWidth) << "frames not widened";
    EXPECT_EQ(Part(k, kHighlight).front.destRect, Part(k, kFrame).front.destRect);
  }
  PointAt(1);
  Run(1);
  EXPECT_TRUE(Visible(1, kHighlight)) << "the highlighted frame over the pointed item";
  EXPECT_FALSE(Visible(0, kHighlight) || Visible(2, kHighlight));
  EXPECT_EQ(engine.choices.choiceKeyHighlight.load(), 1);
  PointAt(2);
  Run(1);
  EXPECT_FALSE(Visible(1, kHighlight));
  EXPECT_TRUE(Visible(2, kHighlight));
  Decide();
  // The first step lets SelEXLoop take the decision, the second copies DI[0] to DI[1].
  Run(2);
  EXPECT_EQ(DI(1), 2);
  EXPECT_EQ(Mask(0), 1u << 2);
  EXPECT_FALSE(Visible(2, kHighlight));
  EXPECT_TRUE(Visible(2, kFrame)) << "the items stay after a decision";
  EXPECT_EQ(vm.msgWnd.selCount, 3);

  Run(3);
  EXPECT_EQ(vm.selExLoopActive, 1) << "the second SelEXLoop waits for a new decision";
  // DI[0] still holds 2 from the first decision, so a loop that fell through would have put 2
  // here.
  EXPECT_EQ(DI(2), 0);
  PointAt(0);
  Decide();
  Run(2);
  EXPECT_EQ(DI(2), 0);
  // Decisions add up in the mask: bit 2 from the first and bit 0 from the second give 5.
  EXPECT_EQ(Mask(0), 1u << 2 | 1u);

  // One step for SelEXEnd and one for the assignment after it. The end has to undo everything the
  // build set up: the item and object counts, the wait kind, the Seen number and the visibility.
  Run(2);
  EXPECT_EQ(DI(3), 1);
  EXPECT_EQ(vm.msgWnd.selCount, 0);
  EXPECT_EQ(engine.choices.shownChoiceCount.load(), 0);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 0);
  EXPECT_EQ(vm.msgWnd.msgWaitKind, kMsgWaitNone);
  EXPECT_EQ(vm.choice.selSeenNo, kNoChoiceSeen);
  for (int k = 0; k < 3; ++k) {
    for (int part = 0; part < 4; ++part) EXPECT_FALSE(Visible(k, part));
  }
}

TEST_F(ExtendedChoiceTest, ArrowKeysStepThroughTheItemsAndWrapRound) {
  LoadChoices("SelEXSet \"あ\", \"い\", \"う\"\nSelEXLoop DI[0]\nstop: GOTO stop");
  // With the pointer off the items, the highlighted item can come only from the keys.
  PointOutside();
  RunToLoop();
  ASSERT_EQ(vm.choice.exHoverItem, kNoItem);
  // Each pair is a key and the item expected after it. From no item Down gives 0, Up wraps to 2,
  // Up gives 1, Down gives 2, and Down wraps to 0.
  const std::vector<std::pair<int, std::uint8_t>> steps = {
      {vk::kDown, 0}, {vk::kUp, 2}, {vk::kUp, 1}, {vk::kDown, 2}, {vk::kDown, 0}};
  for (const auto& [key, hover] : steps) {
    PressKey(key);
    Run(1);
    EXPECT_EQ(vm.choice.exHoverItem, hover) << "after " << (key == vk::kUp ? "Up" : "Down");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Visible(k, kHighlight), k == hover) << k;
  }
  Decide();
  Run(1);
  EXPECT_EQ(DI(0), 0);
}

struct ExtendedSkipCase {
  const char* name;
  std::uint8_t throughChoices;
};

class ExtendedChoiceSkip : public ExtendedChoiceTest,
                           public ::testing::WithParamInterface<ExtendedSkipCase> {};

// Building stops the skip; it goes on after SelEXEnd only when it skips through choices.
TEST_P(ExtendedChoiceSkip, StopsAtTheBuildAndGoesOnAfterTheEndOnlyThroughChoices) {
  LoadChoices("SelEXSet \"あ\", \"い\"\nSelEXLoop DI[0]\nSelEXEnd\nDI[1] = 1\nstop: GOTO stop");
  engine.input.skipActive = engine.input.skipOn = 1;
  engine.input.skipThroughChoices = GetParam().throughChoices;
  Run(1);
  EXPECT_EQ(engine.input.skipActive.load(), 0);
  EXPECT_EQ(engine.input.skipOn.load(), 0);
  EXPECT_EQ(engine.input.inputMuteCount.load(), 0) << "no muting while skipping";
  RunToLoop();
  PointAt(1);
  Decide();
  // DI[1] is set after SelEXEnd, so waiting for it takes the script through both the decision and
  // the end before the skip flags are read.
  ASSERT_TRUE(RunUntil([&] { return DI(1) == 1; }, 5));
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(engine.input.skipActive.load(), GetParam().throughChoices);
  EXPECT_EQ(engine.input.skipOn.load(), GetParam().throughChoices);
}

// CaseName builds the test names from the name fields; GoogleTest needs them unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ExtendedChoiceSkip,
                         ::testing::Values(ExtendedSkipCase{"SkipStops", 0},
                                           ExtendedSkipCase{"SkipGoesOnThroughChoices", 1}),
                         testing::CaseName());

// One SelEXflgparm mode with what it makes of a mask in which only option 1 is set.
struct FramesCase {
  const char* name;
  int mode;
  std::vector<int> frames;  // the frame picture of each item's frame object (0 plain, 2 chosen)
  std::uint32_t maskAfter;  // after item 0 is taken
};

class ExtendedChoiceFrames : public ExtendedChoiceTest,
                             public ::testing::WithParamInterface<FramesCase> {};

// Option 1 was chosen before.
TEST_P(ExtendedChoiceFrames, FollowTheModeAndTheMask) {
  LoadChoices("SelEXflgparm " + std::to_string(GetParam().mode) +
              "\nSelEXSet \"あ\", \"い\", \"う\"\nSelEXLoop DI[0]\nstop: GOTO stop");
  // LoadChoices clears the masks, so the earlier choice has to be entered after it and before the
  // items are built.
  Mask(0) = 1u << 1;
  RunToLoop();
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(FrameShown(k, kFrame), GetParam().frames[k]);
    // Frame pictures come in pairs, normal then highlighted: 0 goes with 1 and 2 goes with 3. The
    // highlight object therefore shows the picture after its item's frame.
    EXPECT_EQ(FrameShown(k, kHighlight), GetParam().frames[k] + 1);
  }
  PointAt(0);
  Decide();
  Run(1);
  EXPECT_EQ(DI(0), 0);
  EXPECT_EQ(Mask(0), GetParam().maskAfter);
}

// Modes 0 to 5 form pairs with the same frames, where the even one records the decision and the
// odd one doesn't. Taking item 0 turns 0b10 into 0b11 or leaves it. Mode 6 fills the whole mask,
// so the decision has no bit left to add.
INSTANTIATE_TEST_SUITE_P(Table, ExtendedChoiceFrames,
                         ::testing::Values(FramesCase{"ChosenFrames", 0, {0, 2, 0}, 0b11},
                                           FramesCase{"ChosenFramesUnrecorded", 1, {0, 2, 0}, 0b10},
                                           FramesCase{"PlainFrames", 2, {0, 0, 0}, 0b11},
                                           FramesCase{"PlainFramesUnrecorded", 3, {0, 0, 0}, 0b10},
                                           FramesCase{"AllChosen", 4, {2, 2, 2}, 0b11},
                                           FramesCase{"AllChosenUnrecorded", 5, {2, 2, 2}, 0b10},
                                           FramesCase{
                                               "EveryOptionChosenFirst", 6, {2, 2, 2}, 0xFFFFFFFF}),
                         testing::CaseName());

TEST_F(ExtendedChoiceTest, PulsSetFlagsSetClearAndKeepTheOptions) {
  LoadChoices("SelEXPulsSet \"あ\", 1, \"い\", 0, \"う\", -1\nSelEXLoop DI[0]\nstop: GOTO stop");
  // Flag 1 sets option 0, flag 0 clears option 1 and flag -1 keeps option 2 as it was, which turns
  // 0b110 into 0b101. The frames then follow the new mask, not the old one.
  Mask(0) = 0b110;
  RunToLoop();
  EXPECT_EQ(Mask(0), 0b101u);
  EXPECT_EQ(FrameShown(0, kFrame), 2);
  EXPECT_EQ(FrameShown(1, kFrame), 0);
  EXPECT_EQ(FrameShown(2, kFrame), 2);
}

TEST_F(ExtendedChoiceTest, PulsReSetChangesTheFramesBetweenDecisions) {
  LoadChoices(
      "SelEXPulsSet \"あ\", 0, \"い\", 0\nSelEXLoop DI[0]\nSelEXPulsReSet 1, -1\n"
      "SelEXLoop DI[0]\nstop: GOTO stop");
  RunToLoop();
  Rect before;
  {
    // The braces end the hold on the draw lock before the script runs on.
    CountedLockHold hold(engine.drawLock);
    before = Part(0, kFrame).front.destRect;
  }
  EXPECT_EQ(FrameShown(0, kFrame), 0);
  PointAt(1);
  Decide();
  Run(1);
  ASSERT_EQ(DI(0), 1);
  EXPECT_EQ(Mask(0), 0b10u);
  // SelEXPulsReSet 1, -1 sets option 0 and keeps option 1, which the decision has just set, so
  // 0b10 becomes 0b11. Only the frame pictures change; the items are not laid out again.
  Run(1);
  EXPECT_EQ(Mask(0), 0b11u);
  EXPECT_EQ(FrameShown(0, kFrame), 2) << "chosen now";
  EXPECT_EQ(FrameShown(0, kHighlight), 3);
  EXPECT_EQ(FrameShown(1, kFrame), 2) << "the decision made it chosen";
  CountedLockHold hold(engine.drawLock);
  EXPECT_EQ(Part(0, kFrame).front.destRect, before) << "the rectangles stay";
}

TEST_F(ExtendedChoiceTest, NoDecisionWhileThePlayerHidesTheWindow) {
  LoadChoices("SelEXSet \"あ\", \"い\"\nSelEXLoop DI[0]\nDI[1] = 1\nstop: GOTO stop");
  // -1 is no item number, so it shows that no decision has been stored.
  DI(0) = -1;
  RunToLoop();
  engine.msgWnd.msgWndState = kMsgWndHiddenByPlayer;
  PointAt(1);
  Decide();
  // The window state blocks pointing as well as deciding: item 1 is under the pointer, yet it is
  // neither highlighted nor taken.
  Run(2);
  EXPECT_EQ(DI(0), -1);
  EXPECT_EQ(vm.choice.exHighlightItem, kNoItem);
  EXPECT_EQ(engine.choices.choiceKeyHighlight.load(), 0);
  engine.msgWnd.msgWndState = kMsgWndShown;
  // The pointer has not moved, so once the window is shown again the loop finds item 1 and accepts
  // this decision.
  Decide();
  Run(2);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(DI(1), 1);
}

TEST_F(ExtendedChoiceTest, DSelExShowAppliesAtTheNextDisp) {
  LoadChoices("SelEXSet \"あ\", \"い\"\nD_SelEXShow 1\nDisp\nD_SelEXShow 0\nstop: GOTO stop");
  // D_SelEXShow writes only the requested visibility, and leaves the highlight frame out; Disp
  // carries the request over to what is visible now.
  Run(2);
  EXPECT_EQ(Part(0, kFrame).visibleRequested, 1);
  EXPECT_EQ(Part(0, kHighlight).visibleRequested, 0);
  EXPECT_FALSE(Visible(0, kFrame)) << "not before the Disp";
  Run(1);
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(Visible(k, kRect) && Visible(k, kFrame) && Visible(k, kText)) << k;
    EXPECT_FALSE(Visible(k, kHighlight)) << k;
  }
  Run(1);
  EXPECT_EQ(Part(1, kText).visibleRequested, 0);
}

TEST_F(ExtendedChoiceTest, ABuildWithFewerItemsRemovesTheRest) {
  LoadChoices(
      "SelEXSet \"あ\", \"い\", \"う\"\nSelEXLoop DI[0]\nSelEXSet \"え\"\nSelEXEnd\n"
      "stop: GOTO stop");
  RunToLoop();
  PointAt(2);
  Decide();
  // The first step takes item 2, the second builds the new single item over the old three. This
  // build replaces a choice still in progress, so the count has to stay at 1 for the one SelEXEnd
  // to bring it back to 0.
  Run(2);
  EXPECT_EQ(vm.msgWnd.selCount, 1);
  EXPECT_FALSE(Visible(1, kFrame) || Visible(2, kFrame));
  EXPECT_EQ(engine.choices.selActiveCount.load(), 1) << "one choice in progress";
  Run(1);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 0);
}

TEST_F(ExtendedChoiceTest, SelExLoopWithoutItemsGoesOn) {
  LoadChoices("SelEXLoop DI[0]\nDI[1] = 1\nstop: GOTO stop");
  // Without items there is nothing to decide, and waiting would hold the script for good, so the
  // loop passes straight on to the assignment.
  Run(2);
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(vm.selExLoopActive, 0);
  EXPECT_FALSE(engine.sched.mainProcWaiting);
}

TEST_F(ExtendedChoiceTest, TooManyTextsOrFlagsAreReported) {
  LoadChoices(
      "SelEXSet \"あ\", \"い\", \"う\", \"え\"\nSelEXPulsReSet 1, 1, 1, 1, 1\nstop: GOTO stop");
  Run(2);
  // Four texts for three places give one report, five flags for three items give two. The first
  // three of each are still used, hence three items and mask 0b111.
  EXPECT_EQ(ErrorBoxes(),
            (std::vector<std::string>{"選択肢の数がバッファサイズをオーバーしました",
                                      "選択肢の数がバッファサイズをオーバーしました",
                                      "選択肢の数がバッファサイズをオーバーしました"}));
  EXPECT_EQ(vm.msgWnd.selCount, 3);
  EXPECT_EQ(Mask(0), 0b111u);
}

TEST_F(ExtendedChoiceTest, AChoicePointOutsideTheMasksIsReportedAndTheItemsStillWork) {
  LoadChoices(
      "SelEXPulsSet \"あ\", 1, \"い\", 0\nSelEXLoop DI[0]\nSelEXPulsReSet 1, 1\nSelEXEnd\n"
      "DI[1] = 1\nstop: GOTO stop");
  // LoadChoices has made a mask for the page; dropping it leaves choice point 0, the number in
  // both messages, without one.
  seen.selKidokuMasks.clear();
  RunToLoop();
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"SelEXPulsSet(0)：選択肢番号が範囲外です"});
  EXPECT_EQ(vm.msgWnd.selCount, 2);
  EXPECT_EQ(FrameShown(0, kFrame), 0) << "no mask: no option was chosen before";
  PointAt(1);
  Decide();
  // The run goes through the decision, the refused SelEXPulsReSet and SelEXEnd; none of them may
  // stop the script for want of a mask.
  ASSERT_TRUE(RunUntil([&] { return DI(1) == 1; }, 5));
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{"SelEXPulsSet(0)：選択肢番号が範囲外です",
                                                    "SelEXPulsReSet(0)：選択肢番号が範囲外です"}));
}

// The bytes of SelEXPulsSet whose second text has no flag: the list ends where it is due.
TEST_F(ExtendedChoiceTest, ATextWithoutItsFlagIsReported) {
  testing::CodeBytes code;
  // The 0xFF ends the list right where the second text's flag would stand. The last two bytes lie
  // behind the instruction.
  code.U16(0x0E2A).U32(0).Lit("あ").Imm(1).Lit("い").U8(0xFF).U16(0xFFFF);
  SetCode(code);
  // SetCode takes bare bytes, so the Seen number and the one mask that LoadChoices would otherwise
  // provide are set by hand.
  Frame().seenNo = 1;
  seen.seenNo = 1;
  seen.selKidokuMasks.assign(1, 0);
  Run(1);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"選択肢の既読変数が指定されていません"});
  EXPECT_EQ(vm.msgWnd.selCount, 2);
  EXPECT_EQ(Mask(0), 1u);
  // The end mark was consumed although the flag was missing, so the next instruction would be read
  // from the right place, two bytes before the end.
  EXPECT_EQ(Frame().ip, code.size() - 2) << "the list end was read";
}

}  // namespace
}  // namespace ruvo
