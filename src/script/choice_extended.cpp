/*
 * Runs the extended choice as separate script steps: build the items, loop until one is decided,
 * then take them off the screen. The steps share the item count in msgWnd.selCount, the hover and
 * highlight in the choice context, and selExLoopActive, which tells a loop's first pass from the
 * later ones. Display objects are changed under drawLock, and the functions that wait for the
 * frame do so after leaving it. A decision leaves the items standing, so the script can loop over
 * them again until EndExtendedChoice.
 */
#include "script/choice_extended.h"

#include <algorithm>

#include "base/time.h"
#include "graphics/display_manager.h"
#include "graphics/frame_cycle.h"
#include "script/choice_items.h"
#include "script/choice_masks.h"
#include "script/choices.h"
#include "script/engine.h"
#include "script/message_window.h"
#include "script/script_vm.h"
#include "script/seen_file.h"

namespace ruvo {
namespace {

// Reported when the script gave the options without their already-chosen flags.
constexpr const char* kNoFlagText = "選択肢の既読変数が指定されていません";
// Each step that changes the items lets this much time pass before the script goes on.
constexpr std::uint32_t kExtendedStepMs = 10;

void RequestFrame(DisplayManager& m) {
  SetFrameFlags(m, frame_flag::kDrawPending | frame_flag::kFrameRequested);
}

// The Seen the items were built in (where their decisions are recorded), else the running one.
SeenFile* BuildSeen(ScriptVm& vm) {
  if (vm.choice.selSeenNo != kNoChoiceSeen) {
    if (SeenFile* seen = FindSeenFile(vm.seenFiles, vm.choice.selSeenNo)) return seen;
  }
  return RunningSeen(vm);
}

// Hides all parts of items `from` up to but not including `to`; nothing happens when `to` is not
// greater. The callers hold drawLock.
void HideItems(ScriptVm& vm, int from, int to) {
  for (int k = from; k < to; ++k) {
    for (int part = 0; part < choice_part::kCount; ++part) ShowChoicePart(vm, k, part, false);
  }
}

// The items appear for SelEXLoop, without a highlighted frame.
void ShowItems(ScriptVm& vm) {
  const CountedLockHold hold(vm.engine.drawLock);
  for (int k = 0; k < vm.msgWnd.selCount; ++k) {
    for (const int part : {choice_part::kRect, choice_part::kFrame, choice_part::kText})
      ShowChoicePart(vm, k, part, true);
    ShowChoicePart(vm, k, choice_part::kHighlight, false);
    PlaceExtendedItem(vm, k);
  }
  RequestFrame(vm.engine.displayManager);
}

void MoveHighlight(ScriptVm& vm) {
  ChoiceContext& c = vm.choice;
  {
    const CountedLockHold hold(vm.engine.drawLock);
    ShowChoicePart(vm, c.exHighlightItem, choice_part::kHighlight, false);
    ShowChoicePart(vm, c.exHoverItem, choice_part::kHighlight, true);
    // From here the two agree, so the loop does not move the highlight again until the hover
    // changes.
    c.exHighlightItem = c.exHoverItem;
    RequestFrame(vm.engine.displayManager);
  }
  WaitFrameTaken(vm.engine.displayManager);
}

// The pointed item is taken; the items stay on screen.
void Decide(ScriptVm& vm, std::int32_t& result) {
  ChoiceContext& c = vm.choice;
  // Clearing this is what makes RunExtendedLoop let the script go on instead of waiting for
  // another pass.
  vm.selExLoopActive = 0;
  vm.engine.choices.choiceKeyHighlight = 0;
  // The result counts from 0: the first item gives 0.
  result = c.exHoverItem;
  if (RecordsDecision(c.selReadMode))
    SetOptionChosen(ChoiceMask(vm, BuildSeen(vm), false), c.exHoverItem, true);
  {
    const CountedLockHold hold(vm.engine.drawLock);
    ShowChoicePart(vm, c.exHoverItem, choice_part::kHighlight, false);
    RequestFrame(vm.engine.displayManager);
  }
  WaitFrameTaken(vm.engine.displayManager);
  SleepMs(kExtendedStepMs);
}

}  // namespace

void BuildExtendedChoice(ScriptVm& vm, std::int32_t maskIndex,
                         std::span<const ExtendedOption> options, bool flagMissing) {
  Engine& engine = vm.engine;
  ChoiceContext& c = vm.choice;
  c.selMaskIndex = maskIndex;
  // Remembered because a later step may run in another Seen, while the decision belongs in the
  // mask of this one.
  c.selSeenNo = CurrentFrame(vm).seenNo;
  std::uint32_t* mask = ChoiceMask(vm, RunningSeen(vm), true);
  if (c.selReadMode == sel_read_mode::kEveryOptionChosen) ChooseEveryOption(mask);
  std::vector<std::string> texts;
  for (const ExtendedOption& option : options) texts.push_back(option.text);
  ChoiceErrors errors;
  int count = 0;
  {
    const CountedLockHold hold(engine.drawLock);
    // With six options and room for four, only items 0 to 3 are brought forward.
    const int built = std::min<int>(static_cast<int>(options.size()), vm.msgWnd.maxSelCount);
    for (int k = 0; k < built; ++k) MoveItemBacksToFront(vm, k);
    const ItemColumn column = DrawItemTexts(vm, texts, errors);
    count = column.count;
    // The flags go into the mask before the items are built, because the item's frames are chosen
    // from the mask.
    for (int k = 0; k < count; ++k) ApplyOptionFlag(mask, k, options[k].flag);
    if (flagMissing) errors.push_back(kNoFlagText);
    for (int k = 0; k < count; ++k) BuildExtendedItem(vm, column, k, mask);
    // Items of an earlier build that this one does not make again go.
    HideItems(vm, count, vm.msgWnd.selCount);
    // Changed only after HideItems has used the old count: going from five items to three hides
    // items 3 and 4 first.
    vm.msgWnd.selCount = static_cast<std::uint8_t>(count);
    vm.selExLoopActive = 0;
    // Counts display objects, not items: each item has kCount parts.
    engine.choices.shownChoiceCount = choice_part::kCount * count;
    RequestFrame(engine.displayManager);
  }
  // Only items on screen make a choice in progress and a choice wait.
  if (count > 0) {
    CountChoice(vm);
    vm.msgWnd.msgWaitKind = kMsgWaitChoice;
  } else {
    UncountChoice(vm);
    if (vm.msgWnd.msgWaitKind == kMsgWaitChoice) vm.msgWnd.msgWaitKind = kMsgWaitNone;
  }
  // Tested before skipping is stopped below, so that it sees the state in which the choice was
  // reached.
  if (engine.input.skipActive == 0 && vm.currentProc == 0)
    engine.input.inputMuteCount = kChoiceInputMuteCycles;
  StopSkippingForChoice(engine.input);
  WaitFrameTaken(engine.displayManager);
  // The errors were collected under drawLock and are reported only now that it is released.
  ReportChoiceErrors(vm, errors);
  SleepMs(kExtendedStepMs);
}

void ResetExtendedFlags(ScriptVm& vm, std::span<const std::int32_t> flags) {
  std::uint32_t* mask = ChoiceMask(vm, BuildSeen(vm), !flags.empty());
  ChoiceErrors errors;
  {
    const CountedLockHold hold(vm.engine.drawLock);
    for (std::size_t k = 0; k < flags.size(); ++k) {
      // Each flag beyond the room for items adds its own error: with room for four, six flags give
      // two errors and the first four still take effect.
      if (k >= vm.msgWnd.maxSelCount) {
        errors.push_back(kTooManyChoicesText);
        continue;
      }
      const int item = static_cast<int>(k);
      MoveItemBacksToFront(vm, item);
      ApplyOptionFlag(mask, item, flags[k]);
      PutExtendedFrames(vm, item, mask, false);
    }
    MarkDrawingPending(vm.engine.displayManager);
  }
  WaitFrameTaken(vm.engine.displayManager);
  ReportChoiceErrors(vm, errors);
  SleepMs(kExtendedStepMs);
}

// One pass of the loop. `result` is written only when an item is decided; otherwise the script
// waits and comes back here on the next pass.
void RunExtendedLoop(ScriptVm& vm, std::int32_t& result) {
  Engine& engine = vm.engine;
  ChoiceContext& c = vm.choice;
  if (vm.selExLoopActive == 0) {
    vm.selExLoopActive = 1;
    c.exHoverItem = c.exHighlightItem = kNoItem;
    engine.choices.choiceKeyHighlight = 0;
    c.exLastMouseX = c.exLastMouseY = -1;
    ShowItems(vm);
    WaitFrameTaken(engine.displayManager);
  }
  // Without items nothing could ever be decided, so the loop ends at once and `result` keeps its
  // value.
  if (vm.msgWnd.selCount == 0) {
    vm.selExLoopActive = 0;
    if (vm.currentProc == 0) engine.sched.mainProcWaiting = false;
    return;
  }
  // The system menu keeps what is pointed at.
  if (!engine.input.systemMenuOpen) {
    c.exHoverItem = PointedItem(vm, c.exHoverItem, c.exLastMouseX, c.exLastMouseY, true);
    engine.choices.choiceKeyHighlight = c.exHoverItem != kNoItem ? 1 : 0;
  }
  // While the player has hidden the window nothing is highlighted or decided.
  if (engine.msgWnd.msgWndState == kMsgWndHiddenByPlayer) {
    // Forgetting the highlight makes it differ from a hovered item, so MoveHighlight shows it
    // again when the window is back.
    c.exHighlightItem = kNoItem;
    engine.choices.choiceKeyHighlight = 0;
  } else {
    if (c.exHoverItem != c.exHighlightItem) MoveHighlight(vm);
    // kNoItem is 255 and selCount is a byte, so no item pointed at fails this test too.
    const bool pointed = c.exHoverItem < vm.msgWnd.selCount;
    engine.choices.choiceKeyHighlight = pointed ? 1 : 0;
    if (pointed && engine.input.decideInput != 0) Decide(vm, result);
  }
  StopSkippingForChoice(engine.input);
  if (vm.selExLoopActive != 0) {
    WaitForNextPass(vm);
    return;
  }
  if (vm.currentProc == 0) engine.sched.mainProcWaiting = false;
}

void EndExtendedChoice(ScriptVm& vm) {
  // A second call finds no items and changes nothing.
  if (vm.msgWnd.selCount == 0) return;
  Engine& engine = vm.engine;
  {
    const CountedLockHold hold(engine.drawLock);
    HideItems(vm, 0, vm.msgWnd.selCount);
    vm.msgWnd.selCount = 0;
    engine.choices.shownChoiceCount = 0;
    RequestFrame(engine.displayManager);
  }
  WaitFrameTaken(engine.displayManager);
  UncountChoice(vm);
  engine.choices.choiceKeyHighlight = 0;
  vm.msgWnd.msgWaitKind = kMsgWaitNone;
  // Without a remembered Seen, BuildSeen falls back to the running one.
  vm.choice.selSeenNo = kNoChoiceSeen;
  ResumeSkippingAfterChoice(engine.input);
}

// Hides the items or brings them back without ending the choice: the count and the hover stay. It
// marks the drawing as pending and does not wait for the frame.
void RequestExtendedItemsShown(ScriptVm& vm, bool shown) {
  const CountedLockHold hold(vm.engine.drawLock);
  for (int k = 0; k < vm.msgWnd.selCount; ++k) {
    for (int part = 0; part < choice_part::kCount; ++part) {
      DisplayObject* o = ChoiceObject(vm, k, part);
      if (o == nullptr) continue;
      // The highlight is not brought back with the other parts; the loop shows it for the item
      // pointed at.
      o->visibleRequested = shown && part != choice_part::kHighlight ? 1 : 0;
      o->dirty = 1;
    }
  }
  MarkDrawingPending(vm.engine.displayManager);
}

}  // namespace ruvo
