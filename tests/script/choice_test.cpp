// SEL and the choice commands: the items shown at once in the template's layouts, pointing with
// the mouse and the arrow keys, the highlight, the decision and the chosen-option masks, a choice
// after skipped pages, the count of choices in progress across hiding and key interrupts, and the
// refusals of numbers outside their arrays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/virtual_keys.h"
#include "script/choice_fixture.h"
#include "script/choices.h"
#include "script/engine.h"
#include "script/instruction_cycle.h"
#include "script/message_window.h"
#include "script/scheduling_fixture.h"
#include "script/seen_file.h"

namespace ruvo {
namespace {

namespace vk = platform::vk;
using testing::kChoiceFrameWidth;
using testing::kChoiceTextOffsetX;

// The width of the frame objects' pictures in the message-window fixture's choice template.
constexpr int kItemWidth = 120;
// The texts are one, three and two characters long, so the items need different widths. The last
// line jumps to itself and keeps the script from running off its end.
constexpr const char* kThreeItems =
    "SEL DI[0], \"あ\", \"あいう\", \"あい\"\nDI[1] = 1\nstop: GOTO stop";

// Adds to the choice scene a way to run up to a shown SEL, and readers for the pointed item and
// the composed frame. A waiting SEL is executed again at each step, and that is when it looks at
// the pointer, the keys and the decide input.
class ChoiceTest : public testing::ChoiceFixture {
 protected:
  // Runs to the first execution of the SEL that shows the items.
  void ShowChoice(const std::string& source = kThreeItems) {
    LoadChoices(source);
    // -1 is no item number, so DI(0) tells an open choice from one decided for item 0.
    DI(0) = -1;
    ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.selCount != 0; }));
  }
  bool Visible(int item, int part) { return Part(item, part).visibleNow != 0; }
  std::uint8_t Hover() const { return vm.choice.hoverItem; }
  // Compares red, green and blue separately and allows a difference of 4 in each: 0x102030 is near
  // 0x142030 but not 0x152030. Frame colours 0 and 1 are 48 apart in every channel, so the
  // tolerance can't mix them up.
  static bool Near(std::uint32_t a, std::uint32_t b) {
    for (const int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 4)
        return false;
    }
    return true;
  }
  // The last composed frame's pixel, 0x00RRGGBB.
  std::uint32_t ComposedPixel(int x, int y) {
    CountedLockHold hold(engine.drawLock);
    const std::uint8_t* p = GetPixelAddress(*engine.displayManager.frameSurface, x, y);
    return p == nullptr ? 0xFFFFFFFF : std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }
};

TEST_F(ChoiceTest, ShowsTheItemsAtOnceAndWaitsForADecision) {
  ShowChoice();
  EXPECT_EQ(vm.msgWnd.selCount, 3);
  EXPECT_EQ(engine.choices.shownChoiceCount.load(), 12);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 1);
  EXPECT_EQ(vm.msgWnd.msgWaitKind, kMsgWaitChoice);
  EXPECT_TRUE(engine.sched.mainProcWaiting);
  EXPECT_EQ(engine.input.inputMuteCount.load(), kChoiceInputMuteCycles);
  // The instruction pointer is put back to the start of the SEL; this is how the script waits
  // without losing its place.
  EXPECT_EQ(Frame().ip, CodeAt(0)) << "the SEL runs again";
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(Visible(k, 0) && Visible(k, 1) && Visible(k, 2)) << "shown without a Disp";
    EXPECT_FALSE(Visible(k, 3)) << "the highlighted frame is not SEL's";
    EXPECT_EQ(FrameShown(k, 1), 0);
  }
  // Ten more executions find the items already built, so they neither count the choice again nor
  // go on to the assignment.
  Run(10);
  EXPECT_EQ(DI(1), 0);
  EXPECT_EQ(DI(0), -1);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 1) << "counted once";
  EXPECT_EQ(vm.msgWnd.msgWaitKind, kMsgWaitChoice);
}

struct LayoutCase {
  const char* name;
  std::uint8_t layout;
};

class ChoiceLayout : public ChoiceTest, public ::testing::WithParamInterface<LayoutCase> {};

// Frames of layouts 0..2 are widened to their texts; those of 3..5 keep the picture's width. The
// column is centred on the anchor, starts at it or ends at it, and so is every text.
TEST_P(ChoiceLayout, PlacesTheColumnAroundTheAnchor) {
  engine.config.selWndTemplates[0].layout = GetParam().layout;
  ShowChoice();
  // The layout number holds two settings: its remainder by 3 is the alignment, and values below 3
  // widen the frames. Layout 4, for example, starts the column at the anchor and keeps the
  // picture's width.
  const int align = GetParam().layout % 3;
  const bool widened = GetParam().layout < 3;
  const int step = testing::kChoiceFrameHeight + testing::kChoiceLineGap;
  // With a height of 20 and a gap of 4 the step is 24, and the first top is 60 - 10 - 36 = 14; the
  // others follow at 38 and 62.
  const int top = testing::kChoiceAnchorY - testing::kChoiceFrameHeight / 2 - step * 3 / 2;
  CountedLockHold hold(engine.drawLock);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const int widening = vm.choice.selItemWidth[k];
    // Solves the widening for the text: an item grows by the text plus a 6-pixel margin on both
    // sides, less the 40 pixels the frame already has. A text of 48 needs 48 + 12 - 40 = 20, and
    // 20 - 12 + 40 gives 48 back.
    const int textWidth = widening - 2 * kChoiceTextOffsetX + kChoiceFrameWidth;
    const ObjState& rect = Part(k, 0).front;
    const ObjState& frame = Part(k, 1).front;
    const ObjState& text = Part(k, 2).front;
    // A widened frame's rectangles reach over its whole picture (the columns after the widened
    // frame are transparent).
    const int frameWidth = kChoiceFrameWidth + (widened ? widening : 0);
    const int rectWidth = widened ? kItemWidth + widening : kChoiceFrameWidth;
    EXPECT_EQ(frame.srcRect.Width(), rectWidth);
    EXPECT_EQ(frame.destRect.Width(), rectWidth);
    // The colour rectangle follows the text in the fixed layouts too, where the frame beside it
    // stays 40 wide.
    EXPECT_EQ(rect.destRect.Width(), kChoiceFrameWidth + widening) << "the colour rectangle";
    EXPECT_EQ(frame.destRect.top, top + step * k);
    EXPECT_EQ(rect.destRect.left, frame.destRect.left + testing::kChoiceRectOffsetX);
    EXPECT_EQ(rect.destRect.top, frame.destRect.top + testing::kChoiceRectOffsetY);
    EXPECT_EQ(text.destRect.top, frame.destRect.top + testing::kChoiceTextOffsetY);
    const int frameLeft = frame.destRect.left;
    const int frameRight = frameLeft + frameWidth;
    const int textLeft = text.destRect.left;
    const int textRight = textLeft + textWidth;
    const int anchor = testing::kChoiceAnchorX;
    if (align == 0) {
      // Both edges are added and compared with twice the anchor to stay in whole numbers. An odd
      // width can't be centred exactly: 41 pixels around 80 reach from 60 to 101, which sums to
      // 161 instead of 160.
      EXPECT_LE(std::abs(frameLeft + frameRight - 2 * anchor), 1) << "frame centred";
      EXPECT_LE(std::abs(textLeft + textRight - 2 * anchor), 1) << "text centred";
    } else if (align == 1) {
      EXPECT_EQ(frameLeft, anchor);
      EXPECT_EQ(textLeft, anchor + kChoiceTextOffsetX);
    } else {
      EXPECT_EQ(frameRight, anchor);
      EXPECT_EQ(textRight, anchor - kChoiceTextOffsetX);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChoiceLayout,
    ::testing::Values(LayoutCase{"WidenedCentred", 0}, LayoutCase{"WidenedFromTheAnchor", 1},
                      LayoutCase{"WidenedToTheAnchor", 2}, LayoutCase{"FixedCentred", 3},
                      LayoutCase{"FixedFromTheAnchor", 4}, LayoutCase{"FixedToTheAnchor", 5}),
    testing::CaseName());

TEST_F(ChoiceTest, ThePointerHighlightsTheItemUnderIt) {
  ShowChoice();
  // Moving the pointer changes nothing by itself; the SEL executed by the next step finds the
  // item. Here it swaps the picture of the frame object, since SEL leaves the separate highlight
  // object hidden.
  PointAt(1);
  Run(1);
  EXPECT_EQ(Hover(), 1);
  EXPECT_EQ(engine.choices.choiceKeyHighlight.load(), 1);
  EXPECT_EQ(FrameShown(0, 1), 0);
  EXPECT_EQ(FrameShown(1, 1), 1) << "the highlighted frame picture";
  EXPECT_EQ(FrameShown(2, 1), 0);
  PointAt(2);
  Run(1);
  EXPECT_EQ(FrameShown(1, 1), 0) << "the plain frame back";
  EXPECT_EQ(FrameShown(2, 1), 1);
  PointOutside();
  Run(1);
  EXPECT_EQ(Hover(), kNoItem);
  EXPECT_EQ(engine.choices.choiceKeyHighlight.load(), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(FrameShown(k, 1), 0) << k;
}

TEST_F(ChoiceTest, OfOverlappingItemsTheLaterOneIsPointedAt) {
  // A gap of -10 under a height of 20 makes the step 10, so each item covers the lower half of the
  // one before. It has to be set before the SEL lays out the items.
  engine.config.selWndTemplates[0].lineGap = -10;
  ShowChoice();
  int overlapY = 0;
  {
    CountedLockHold hold(engine.drawLock);
    // Two rows below the top of item 1 is still inside item 0, so both contain the pointer.
    overlapY = Part(1, 1).front.destRect.top + 2;
    ASSERT_LT(overlapY, Part(0, 1).front.destRect.bottom);
    engine.input.mouseX = Part(1, 1).front.destRect.left + 5;
  }
  engine.input.mouseY = overlapY;
  Run(1);
  EXPECT_EQ(Hover(), 1);
}

TEST_F(ChoiceTest, TheSystemMenuKeepsWhatIsPointedAt) {
  ShowChoice();
  PointAt(0);
  Run(1);
  // With the menu open the SEL still runs but leaves the pointed item alone. The move to item 2
  // counts at the first step after the menu closes, without another pointer movement.
  engine.input.systemMenuOpen = true;
  PointAt(2);
  Run(1);
  EXPECT_EQ(Hover(), 0);
  engine.input.systemMenuOpen = false;
  Run(1);
  EXPECT_EQ(Hover(), 2);
}

struct KeyStep {
  int key;
  std::uint8_t hover;  // after the press
};

TEST_F(ChoiceTest, ArrowKeysStepThroughTheItemsAndWrapRound) {
  ShowChoice();
  PointOutside();
  Run(1);
  ASSERT_EQ(Hover(), kNoItem);
  // The walk covers both wraps: Up from 0 gives 2 and Down from 2 gives 0. The pointer stays
  // outside all the while and must not cancel what the keys chose.
  const std::vector<KeyStep> steps = {{vk::kDown, 0}, {vk::kUp, 2},   {vk::kUp, 1},
                                      {vk::kDown, 2}, {vk::kDown, 0}, {vk::kDown, 1}};
  for (const KeyStep& step : steps) {
    PressKey(step.key);
    Run(1);
    EXPECT_EQ(Hover(), step.hover) << "after " << (step.key == vk::kUp ? "Up" : "Down");
    EXPECT_EQ(FrameShown(step.hover, 1), 1);
    EXPECT_EQ(engine.choices.choiceKeyHighlight.load(), 1);
  }
  Run(3);
  EXPECT_EQ(Hover(), 1) << "a press counts once";
  // A held key in its repeating phase is not used up by one step. From item 1 the two steps go to
  // 0 and then wrap to 2.
  engine.input.keyDown[vk::kUp] = kKeyPressed;
  engine.input.keyState[vk::kUp] = key_phase::kRepeating;
  Run(2);
  EXPECT_EQ(Hover(), 2) << "an auto-repeating key steps every time";
  engine.input.keyDown[vk::kUp] = kKeyUp;
}

TEST_F(ChoiceTest, UpFromNoItemPointsAtTheLast) {
  ShowChoice();
  PointOutside();
  Run(1);
  // No item is treated as lying before the first and after the last, so Up enters the list from
  // the bottom, as Down enters it from the top.
  PressKey(vk::kUp);
  Run(1);
  EXPECT_EQ(Hover(), 2);
}

TEST_F(ChoiceTest, DecideTakesThePointedItemAndRecordsTheOption) {
  ShowChoice();
  int x = 0;
  int y = 0;
  {
    CountedLockHold hold(engine.drawLock);
    // One pixel in from the frame's corner lies outside the colour rectangle, which starts 2
    // pixels in, and outside the text at 6, so the composed pixel shows the frame alone.
    x = Part(2, 1).front.destRect.left + 1;
    y = Part(2, 1).front.destRect.top + 1;
  }
  EXPECT_TRUE(Near(ComposedPixel(x, y), testing::kChoiceFrameColours[0]))
      << "the frame on the screen";
  PointOutside();
  Decide();
  Run(2);
  EXPECT_EQ(vm.msgWnd.selCount, 3) << "a decide without a pointed item does nothing";
  // Up from no item points at the last one, which gives the next decide something to take.
  PressKey(vk::kUp);
  Run(1);
  Decide();
  Run(1);
  EXPECT_EQ(DI(0), 2);
  // Option 2 is recorded as bit 2, the value 4.
  EXPECT_EQ(Mask(0), 1u << 2);
  EXPECT_EQ(vm.msgWnd.selCount, 0);
  EXPECT_EQ(engine.choices.shownChoiceCount.load(), 0);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 0);
  EXPECT_EQ(engine.choices.choiceKeyHighlight.load(), 0);
  EXPECT_EQ(vm.msgWnd.msgWaitKind, kMsgWaitNone);
  EXPECT_FALSE(engine.sched.mainProcWaiting);
  for (int k = 0; k < 3; ++k) {
    for (int part = 0; part < 4; ++part) EXPECT_FALSE(Visible(k, part)) << k << " " << part;
  }
  // Item 2 was highlighted when it was taken, so the pixel must match neither the plain nor the
  // highlighted colour. No Disp ran in between: the SEL itself draws the frame again.
  const std::uint32_t after = ComposedPixel(x, y);
  EXPECT_FALSE(Near(after, testing::kChoiceFrameColours[0]) ||
               Near(after, testing::kChoiceFrameColours[1]))
      << "drawn again without the item";
  Run(1);
  EXPECT_EQ(DI(1), 1) << "the script goes on after the SEL";
}

TEST_F(ChoiceTest, AClickOnAnItemDecidesAtOnce) {
  ShowChoice();
  // Pointer and decide arrive in the same step, so the SEL has to find the pointed item before it
  // handles the decide.
  PointAt(1);
  Decide();
  Run(1);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(vm.msgWnd.selCount, 0);
}

TEST_F(ChoiceTest, AnOptionTakenBeforeReadsAsChosenAtTheNextVisit) {
  ShowChoice(
      "SEL choice 0, DI[0], \"あ\", \"い\", \"う\"\nGetSelKidoku DI[1], 2\n"
      "GetSelKidoku DI[2], 34\nGetSelKidoku DI[3], 1\nGetSelKidoku DI[4], 0\nstop: GOTO stop");
  // Marks option 2 of choice 0 as taken on an earlier visit. GetSelKidoku reads it both as 2 and
  // as 34, because 34 modulo 32 is 2. Option 1 stays clear, and option 0 reads as set only because
  // the SEL has just recorded it.
  Mask(0) = 1u << 2;
  PointAt(0);
  Decide();
  Run(6);
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(DI(2), 1) << "options count modulo 32";
  EXPECT_EQ(DI(3), 0);
  EXPECT_EQ(DI(4), 1) << "the decision was recorded";
}

struct ModeCase {
  const char* name;
  std::uint8_t mode;
  std::uint32_t maskAfter;  // after item 1 is taken from a clear mask
};

class ChoiceReadMode : public ChoiceTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ChoiceReadMode, DecidesWhetherTheDecisionIsRecorded) {
  LoadChoices("SEL DI[0], \"あ\", \"い\"\nstop: GOTO stop");
  // The mode has to be in place before the SEL runs, since mode 6 already changes the mask beyond
  // the decided option.
  vm.choice.selReadMode = GetParam().mode;
  ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.selCount != 0; }));
  PointAt(1);
  Decide();
  Run(1);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(Mask(0), GetParam().maskAfter);
}

// Taking item 1 from a clear mask leaves 1 << 1 = 2 in modes 0, 2 and 4, and 0 in modes 1, 3 and
// 5. Mode 6 sets all 32 bits.
INSTANTIATE_TEST_SUITE_P(Table, ChoiceReadMode,
                         ::testing::Values(ModeCase{"Recorded", 0, 2}, ModeCase{"Unrecorded", 1, 0},
                                           ModeCase{"PlainFramesRecorded", 2, 2},
                                           ModeCase{"PlainFramesUnrecorded", 3, 0},
                                           ModeCase{"AllChosenRecorded", 4, 2},
                                           ModeCase{"AllChosenUnrecorded", 5, 0},
                                           ModeCase{"EveryOptionChosenFirst", 6, 0xFFFFFFFF}),
                         testing::CaseName());

struct SkipCase {
  const char* name;
  std::uint8_t throughChoices;
};

class ChoiceAfterSkippedPage : public ChoiceTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(ChoiceAfterSkippedPage, StopsTheSkipWhichGoesOnOnlyThroughChoices) {
  LoadChoices(
      "MsgWndShow 2\nDisp\nMSGWNDTEXT \"あいうえお\"\nR\nSEL DI[0], \"あ\", \"い\"\nDI[1] = 1\n"
      "stop: GOTO stop");
  engine.input.skipActive = engine.input.skipOn = 1;
  engine.input.skipThroughChoices = GetParam().throughChoices;
  // Nobody decides or clicks on the way here, so only the skip can carry the script past the page
  // to the SEL.
  ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.selCount != 0; }));
  EXPECT_EQ(seen.kidokuFlags.at(0), 1) << "the page was skipped";
  EXPECT_EQ(engine.input.skipActive.load(), 0);
  EXPECT_EQ(engine.input.skipOn.load(), 0);
  EXPECT_EQ(engine.input.inputMuteCount.load(), 0) << "no muting while skipping";
  // Even a skip that goes through choices is halted here: it resumes after a decision but doesn't
  // make one.
  Run(5);
  EXPECT_EQ(DI(1), 0) << "the choice waits for the player";
  PointAt(0);
  Decide();
  ASSERT_TRUE(RunUntil([&] { return DI(1) == 1; }, 5));
  // The expected flags equal the parameter: 1 when skipping through choices was asked for, 0 when
  // the skip is to end at the choice.
  EXPECT_EQ(engine.input.skipActive.load(), GetParam().throughChoices);
  EXPECT_EQ(engine.input.skipOn.load(), GetParam().throughChoices);
}

INSTANTIATE_TEST_SUITE_P(Table, ChoiceAfterSkippedPage,
                         ::testing::Values(SkipCase{"SkipStops", 0},
                                           SkipCase{"SkipGoesOnThroughChoices", 1}),
                         testing::CaseName());

TEST_F(ChoiceTest, HiddenChoicesAreForgottenAndTheirSelShowsThemAgainCountedOnce) {
  ShowChoice();
  // Hiding drops the items but doesn't move the script, which still stands on the SEL. The next
  // step therefore finds no items and builds them anew.
  HideShownChoices(vm);
  EXPECT_EQ(vm.msgWnd.selCount, 0);
  EXPECT_EQ(engine.choices.shownChoiceCount.load(), 0);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 0);
  EXPECT_EQ(vm.msgWnd.msgWaitKind, kMsgWaitNone);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(Visible(k, 1)) << k;
  // A second call finds nothing shown and must not take the choice off the count again.
  HideShownChoices(vm);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 0) << "never below 0";

  Run(1);
  EXPECT_EQ(vm.msgWnd.selCount, 3) << "the waiting SEL shows its items again";
  EXPECT_EQ(engine.choices.selActiveCount.load(), 1);
  // Choosing a template, even the same one, drops the shown items because they were laid out with
  // the old settings; the SEL then builds them again.
  SelectSelWnd(vm, 0);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 0) << "a new template drops the items";
  Run(1);
  EXPECT_EQ(vm.msgWnd.selCount, 3);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 1);

  // The items are still shown while the count is already 0, so the decision has to finish the
  // choice without counting down below 0.
  engine.choices.selActiveCount = 0;  // as a new set of buttons starts
  PointAt(0);
  Decide();
  Run(1);
  EXPECT_EQ(DI(0), 0);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 0) << "never below 0";
}

// A key bound to a call leaves the choice for its routine and comes back to it; the routine's
// ReleaseCallStack hides the choice.
TEST_F(ChoiceTest, AKeyInterruptCallLeavesTheChoiceAndReleaseCallStackHidesIt) {
  constexpr int kMenuKey = 'M';
  // The routine counts its calls in DI[2]. The first call returns to the SEL; the second drops the
  // call stack and jumps to stop, so the SEL is not reached again and can't bring its items back.
  ShowChoice(
      "SEL DI[0], \"あ\", \"い\"\nDI[1] = 1\nstop: GOTO stop\n"
      "menu:\nDI[2] = DI[2] + 1\nif{ DI[2] == 2\nReleaseCallStack\nGOTO stop\n}\nreturn");
  InterruptKeyTable& table = engine.input.interruptKeyTable;
  // Ties the key to a call of the label menu in Seen 1, the page loaded above.
  SetKeyAction(table, kMenuKey, KEY_ACTION_CALL);
  table.owner[kMenuKey] = 0;
  table.seen[kMenuKey] = 1;
  platform::CopyToField(table.label[kMenuKey], sizeof table.label[kMenuKey], "menu");

  engine.input.pendingInterrupt = kMenuKey;
  // The step that would have repeated the SEL makes the call instead. The choice leaves the count
  // while the routine runs, but its objects stay on the screen.
  Run(1);
  ASSERT_EQ(vm.slots[0].callStack.size(), 1u) << "the call from the SEL";
  EXPECT_EQ(engine.choices.selActiveCount.load(), 0) << "the choice is not in progress";
  EXPECT_EQ(vm.msgWnd.selCount, 2) << "its items stay";
  ASSERT_TRUE(RunUntil([&] { return vm.slots[0].callStack.empty(); }, 10));
  // After the return one step repeats the SEL, which counts itself again and keeps the two items
  // it finds.
  Run(1);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 1) << "the SEL runs again and counts";
  EXPECT_EQ(vm.msgWnd.selCount, 2);

  // On this second call DI[2] becomes 2 and the routine takes the ReleaseCallStack branch, so the
  // items go away without a decision.
  engine.input.pendingInterrupt = kMenuKey;
  ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.selCount == 0; }, 10))
      << "ReleaseCallStack hid the choice";
  EXPECT_TRUE(vm.slots[0].callStack.empty());
  EXPECT_EQ(engine.choices.shownChoiceCount.load(), 0);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 0);
  EXPECT_FALSE(Visible(0, 1));
}

// Another process reads the choice process 0 shows.
TEST_F(ChoiceTest, AChoiceReadsItsObjectsAndTheirPlaces) {
  ShowChoice(
      "SEL DI[0], \"あ\", \"い\"\nstop: GOTO stop\nreads:\nGetSelCount DI[1]\n"
      "GetSelObjNo DI[2], 1, 2\nGetSelObjPos DI[3], DI[4], 1, 1\nstop1: GOTO stop1");
  // Gives process 1 a frame of its own on the same Seen, starting at the label reads, while
  // process 0 stays at its SEL.
  ScriptFrame& reader = *(vm.slots[1].frame = std::make_unique<ScriptFrame>());
  reader.seenNo = 1;
  reader.seen = &seen;
  reader.ip = FindLabel(seen, "reads").value_or(0);
  // Executes the three reads in process 1 directly, so the choice itself gets no further step
  // meanwhile.
  for (int i = 0; i < 3; ++i) ExecuteInstruction(vm, 1);
  EXPECT_EQ(DI(1), 2);
  // Item 1, part 2 is the text object: 4 for the item before it plus 2 for the part.
  EXPECT_EQ(DI(2), testing::kFirstChoiceObject + 4 + 2);
  CountedLockHold hold(engine.drawLock);
  EXPECT_EQ(DI(3), Part(1, 1).front.destRect.left);
  EXPECT_EQ(DI(4), Part(1, 1).front.destRect.top);
}

struct RefusalCase {
  const char* name;
  const char* line;
  const char* error;
};

class ChoiceRefusal : public ChoiceTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ChoiceRefusal, ReportsTheNumberAndChangesNothing) {
  LoadChoices(std::string(GetParam().line) + "\nNOP");
  // -5 is no result these commands give, so finding it afterwards shows that the refused command
  // left its output variables alone.
  DI(0) = DI(1) = -5;
  Run(1);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{GetParam().error});
  EXPECT_EQ(DI(0), -5);
  EXPECT_EQ(DI(1), -5);
}

// The scene has room for items 0 to 2 and parts 0 to 3, so 3 and 4 are the first numbers refused.
// A message names the number at fault: in the last case that is choice point 0, not the option 1
// asked for, because a script without a SEL has no masks.
INSTANTIATE_TEST_SUITE_P(
    Table, ChoiceRefusal,
    ::testing::Values(RefusalCase{"ItemPastTheItems", "GetSelObjNo DI[0], 3, 0",
                                  "GetSelObjNo(3)：選択肢の項目番号が範囲外です"},
                      RefusalCase{"NegativeItem", "GetSelObjNo DI[0], -1, 0",
                                  "GetSelObjNo(-1)：選択肢の項目番号が範囲外です"},
                      RefusalCase{"PartPastTheFour", "GetSelObjNo DI[0], 0, 4",
                                  "GetSelObjNo(4)：選択肢の部品番号が範囲外です"},
                      RefusalCase{"PositionOfNoItem", "GetSelObjPos DI[0], DI[1], 7, 0",
                                  "GetSelObjPos(7)：選択肢の項目番号が範囲外です"},
                      RefusalCase{"NegativeOption", "GetSelKidoku DI[0], -1",
                                  "GetSelKidoku(-1)：選択肢の項目番号が範囲外です"},
                      RefusalCase{"ChoicePointPastTheMasks", "GetSelKidoku DI[0], 1",
                                  "GetSelKidoku(0)：選択肢番号が範囲外です"}),
    testing::CaseName());

TEST_F(ChoiceTest, AChoicePointOutsideTheMasksIsReportedAndTheChoiceStillWorks) {
  LoadChoices("SEL DI[0], \"あ\", \"い\"\nDI[1] = 1\nstop: GOTO stop");
  // The mask made for the page is removed after loading, so the SEL's choice point 0 has nowhere
  // to record. The report comes once, at the build, and the decision still delivers its item.
  seen.selKidokuMasks.clear();
  Run(1);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"SEL(0)：選択肢番号が範囲外です"});
  EXPECT_EQ(vm.msgWnd.selCount, 2);
  PointAt(1);
  Decide();
  Run(2);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(DI(1), 1);
}

TEST_F(ChoiceTest, TextsPastTheItemsAndTooWideAreReported) {
  LoadChoices(
      "SEL DI[0], \"あ\", \"あいうえおかきくけこ\", \"う\", \"え\", \"お\"\nstop: GOTO stop");
  Run(1);
  // The messages follow the order of the texts: one for the second, which is too wide, and one
  // each for the fourth and fifth, which have no place.
  EXPECT_EQ(ErrorBoxes(),
            (std::vector<std::string>{"選択肢の文字が溢れました",
                                      "選択肢の数がバッファサイズをオーバーしました",
                                      "選択肢の数がバッファサイズをオーバーしました"}));
  // The wide text is left out but its item keeps its place, so the numbers of the items after it
  // don't shift. Its widening is 0 because there is no text to fit.
  EXPECT_EQ(vm.msgWnd.selCount, 3) << "the first three items, the wide one without text";
  EXPECT_EQ(vm.choice.selItemWidth[1], 0);
}

TEST_F(ChoiceTest, ASelWithPendingDrawingCommitsItFirst) {
  // ShowOBJ only requests the change and no Disp follows, so drawing is still pending when the SEL
  // begins.
  LoadChoices("ShowOBJ 0, 1\nSEL DI[0], \"あ\"\nstop: GOTO stop");
  {
    CountedLockHold hold(engine.drawLock);
    auto picture = std::make_unique<ImageSurface>();
    CreatePackedSurface(*picture, 4, 4, false);
    SetOwnedImage(Obj(0).front, std::move(picture));
  }
  Run(2);
  EXPECT_EQ(ErrorBoxes(),
            std::vector<std::string>{"直前の描画変更を処理しないまま選択肢を表示しました"});
  // The SEL reports the missing Disp and then does its work: the pending change is gone and object
  // 0 is visible together with the new item.
  EXPECT_EQ(engine.displayManager.frame.drawChangePending.load(), 0);
  EXPECT_EQ(Obj(0).visibleNow, 1);
  EXPECT_EQ(vm.msgWnd.selCount, 1);
}

}  // namespace
}  // namespace ruvo
