/*
 * Runs SEL as an instruction executed again on each pass until an item is taken. The first pass
 * shows the items and records in vm.choice.sel where the result goes and where the script
 * continues; later passes move the highlight and look for a decision. A selCount of 0 after either
 * step ends the instruction. Object changes are made under drawLock, while waiting for a frame and
 * reporting errors come after it is released. HideShownChoices and DropShownChoices abandon a
 * choice without a result.
 */
#include "script/choices.h"

#include <span>
#include <string>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/frame_cycle.h"
#include "script/choice_items.h"
#include "script/choice_masks.h"
#include "script/engine.h"
#include "script/message_window.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

constexpr const char* kUncommittedText = "直前の描画変更を処理しないまま選択肢を表示しました";

bool Skipping(const ScriptVm& vm) { return vm.engine.input.skipActive != 0; }

void RequestFrame(DisplayManager& m) {
  SetFrameFlags(m, frame_flag::kDrawPending | frame_flag::kFrameRequested);
}

// The result variable of the SEL at `ip` and where it goes on; a variable index outside its
// array is reported and cell 0 takes the result, as the fetchers do.
void TakeOperands(ScriptVm& vm, std::vector<std::string>* texts) {
  SelInProgress& sel = vm.choice.sel;
  sel.resultValid = FetchIntVar(vm, sel.result);
  if (sel.resultValid && !CheckVarIndex(vm, sel.result)) sel.result.index = 0;
  // Read even when the caller drops the texts: reading moves ip past the list, and resumeOffset
  // below is taken from there.
  std::vector<std::string> read = FetchItemTexts(vm);
  if (texts != nullptr) *texts = std::move(read);
  const ScriptFrame& frame = CurrentFrame(vm);
  sel.process = vm.currentProc;
  sel.seenNo = frame.seenNo;
  sel.startOffset = vm.instructionStart;
  sel.resumeOffset = frame.ip;
}

// Whether the items on screen belong to this SEL (and not to another instruction's choice).
bool ShownHere(ScriptVm& vm) {
  const SelInProgress& sel = vm.choice.sel;
  return sel.process == vm.currentProc && sel.seenNo == CurrentFrame(vm).seenNo &&
         sel.startOffset == vm.instructionStart;
}

void ShowItems(ScriptVm& vm, std::span<const std::string> texts) {
  Engine& engine = vm.engine;
  DisplayManager& m = engine.displayManager;
  ChoiceContext& c = vm.choice;
  // Changes still waiting from earlier drawing instructions are committed first, so that they do
  // not mix with the items.
  if (m.frame.drawChangePending != 0) {
    ReportScriptErrorUtf8(vm, kUncommittedText);
    CommitDisplayForText(m, vm.pendingDispKind);
  }
  CountChoice(vm);
  // A choice point outside the Seen's masks is reported; the choice is shown all the same.
  ChoiceMask(vm, RunningSeen(vm), true);
  ChoiceErrors errors;
  {
    const CountedLockHold hold(engine.drawLock);
    const ItemColumn column = DrawItemTexts(vm, texts, errors);
    for (int k = 0; k < column.count; ++k) {
      if (!ShowSelItem(vm, column, k)) errors.push_back(kFrameStretchOverText);
    }
    c.hoverItem = c.highlightItem = kNoItem;
    // A position the pointer is not expected to have, so the next pass tests the items even if the
    // mouse has not moved.
    c.lastMouseX = c.lastMouseY = -1;
    vm.msgWnd.selCount = static_cast<std::uint8_t>(column.count);
    engine.choices.choiceKeyHighlight = 0;
    // Counts objects, not items: 3 items give 12.
    engine.choices.shownChoiceCount = choice_part::kCount * column.count;
    RequestFrame(m);
  }
  WaitFrameTaken(m);
  ReportChoiceErrors(vm, errors);
}

// The highlighted frame moves to the item pointed at.
void MoveHighlight(ScriptVm& vm) {
  ChoiceContext& c = vm.choice;
  ChoiceErrors errors;
  {
    const CountedLockHold hold(vm.engine.drawLock);
    // The comparison with selCount also keeps kNoItem out, so the first highlight has no old frame
    // to restore and leaving the items highlights none.
    if (c.highlightItem < vm.msgWnd.selCount &&
        !PutSelFrame(vm, c.highlightItem, choice_frame::kPlain))
      errors.push_back(kFrameStretchOverText);
    if (c.hoverItem < vm.msgWnd.selCount &&
        !PutSelFrame(vm, c.hoverItem, choice_frame::kHighlighted))
      errors.push_back(kFrameStretchOverText);
    // Set even if a frame did not fit; otherwise PointAndDecide would try again and report the
    // error on each pass.
    c.highlightItem = c.hoverItem;
    RequestFrame(vm.engine.displayManager);
  }
  WaitFrameTaken(vm.engine.displayManager);
  ReportChoiceErrors(vm, errors);
}

// The pointed item is taken: its number is the result, the option counts as chosen, and every
// item goes.
void Decide(ScriptVm& vm) {
  Engine& engine = vm.engine;
  ChoiceContext& c = vm.choice;
  const std::uint8_t item = c.hoverItem;
  // The result is the item's number from 0. Without a valid result variable it goes to a scratch
  // cell, so the choice still ends normally.
  std::int32_t& result = c.sel.resultValid ? CheckedIntCell(vm, c.sel.result) : ScratchIntCell(vm);
  result = item;
  if (RecordsDecision(c.selReadMode))
    SetOptionChosen(ChoiceMask(vm, RunningSeen(vm), false), item, true);
  {
    const CountedLockHold hold(engine.drawLock);
    for (int k = 0; k < vm.msgWnd.selCount; ++k) {
      for (const int part : {choice_part::kRect, choice_part::kFrame, choice_part::kText}) {
        ShowChoicePart(vm, k, part, false);
        if (DisplayObject* o = ChoiceObject(vm, k, part)) o->front.imageLink = kOwnPicture;
      }
    }
    // Cleared only after the loop that needs it. RunSel takes the 0 as the sign that the choice is
    // over.
    vm.msgWnd.selCount = 0;
    engine.choices.shownChoiceCount = 0;
    RequestFrame(engine.displayManager);
  }
  WaitFrameTaken(engine.displayManager);
}

void PointAndDecide(ScriptVm& vm) {
  Engine& engine = vm.engine;
  ChoiceContext& c = vm.choice;
  // The system menu keeps what is pointed at.
  if (!engine.input.systemMenuOpen) {
    c.hoverItem = PointedItem(vm, c.hoverItem, c.lastMouseX, c.lastMouseY, false);
    engine.choices.choiceKeyHighlight = c.hoverItem != kNoItem ? 1 : 0;
  }
  // Moved before the decision is looked at, so an item pointed at and taken in the same pass is
  // still shown highlighted before it goes.
  if (c.hoverItem != c.highlightItem) MoveHighlight(vm);
  if (c.hoverItem < vm.msgWnd.selCount && engine.input.decideInput != 0) Decide(vm);
}

bool ChoiceOnScreen(const ScriptVm& vm) {
  return vm.msgWnd.selCount != 0 || vm.engine.choices.shownChoiceCount != 0 || vm.choice.counted;
}

// Under drawLock: every item's objects hidden at once and the choice forgotten.
void ForgetChoice(ScriptVm& vm) {
  Engine& engine = vm.engine;
  // Covers all four parts, since the items may belong to an extended choice with its own highlight
  // objects.
  for (int k = 0; k < vm.msgWnd.selCount; ++k) {
    for (int part = 0; part < choice_part::kCount; ++part) ShowChoicePart(vm, k, part, false);
  }
  vm.msgWnd.selCount = 0;
  engine.choices.shownChoiceCount = 0;
  engine.choices.selActiveCount = 0;
  engine.choices.choiceKeyHighlight = 0;
  vm.choice.counted = false;
  vm.choice.selSeenNo = kNoChoiceSeen;
  vm.selExLoopActive = 0;
  // Another kind of message wait is left alone.
  if (vm.msgWnd.msgWaitKind == kMsgWaitChoice) vm.msgWnd.msgWaitKind = kMsgWaitNone;
}

}  // namespace

// The choice point index is read again on each pass, before the items are looked at. An
// instruction that yields no items falls through to the end in its first pass and leaves the
// result variable unwritten.
void RunSel(ScriptVm& vm) {
  Engine& engine = vm.engine;
  ChoiceContext& c = vm.choice;
  c.selMaskIndex = static_cast<std::int32_t>(FetchRawU32(vm));
  if (c.selReadMode == sel_read_mode::kEveryOptionChosen)
    ChooseEveryOption(ChoiceMask(vm, RunningSeen(vm), false));
  if (vm.msgWnd.selCount == 0) {
    std::vector<std::string> texts;
    TakeOperands(vm, &texts);
    if (vm.halted) return;
    ShowItems(vm, texts);
    // Must stand before StopSkippingForChoice, which clears the state that Skipping reads.
    if (!Skipping(vm) && vm.currentProc == 0) engine.input.inputMuteCount = kChoiceInputMuteCycles;
  } else {
    // Items another instruction showed are taken over, to go on after this one.
    if (!ShownHere(vm)) {
      TakeOperands(vm, nullptr);
      if (vm.halted) return;
      c.hoverItem = c.highlightItem = kNoItem;
      c.lastMouseX = c.lastMouseY = -1;
    }
    CountChoice(vm);
    PointAndDecide(vm);
  }

  StopSkippingForChoice(engine.input);
  // Still undecided: ip is not moved to resumeOffset, and the return skips the clean-up below.
  if (vm.msgWnd.selCount != 0) {
    vm.msgWnd.msgWaitKind = kMsgWaitChoice;
    WaitForNextPass(vm);
    return;
  }
  UncountChoice(vm);
  engine.choices.choiceKeyHighlight = 0;
  // A deciding pass has not read the operands, so the offset saved when they were read takes the
  // script past them.
  CurrentFrame(vm).ip = c.sel.resumeOffset;
  vm.msgWnd.msgWaitKind = kMsgWaitNone;
  if (vm.currentProc == 0) engine.sched.mainProcWaiting = false;
  ResumeSkippingAfterChoice(engine.input);
}

void CountChoice(ScriptVm& vm) {
  // The flag makes repeated passes count a choice once.
  if (vm.choice.counted) return;
  vm.choice.counted = true;
  vm.engine.choices.selActiveCount += 1;
}

void UncountChoice(ScriptVm& vm) {
  if (!vm.choice.counted) return;
  vm.choice.counted = false;
  std::atomic<std::int32_t>& count = vm.engine.choices.selActiveCount;
  // Lowered only while above 0, because ForgetChoice sets the shared count to 0 outright.
  if (count.load() > 0) count -= 1;
}

void HideShownChoices(ScriptVm& vm) {
  if (!ChoiceOnScreen(vm)) return;
  DisplayManager& m = vm.engine.displayManager;
  {
    const CountedLockHold hold(vm.engine.drawLock);
    ForgetChoice(vm);
    RequestFrame(m);
    SetClockValue(m.frameClock, 1000);
  }
  WaitFrameTaken(m);
}

void DropShownChoices(ScriptVm& vm) {
  // Unlike HideShownChoices, neither requests a frame nor waits for one; the items vanish with
  // whatever is drawn next.
  if (!ChoiceOnScreen(vm)) return;
  const CountedLockHold hold(vm.engine.drawLock);
  ForgetChoice(vm);
}

void StopSkippingForChoice(InputState& input) {
  input.skipKeyLatch = 0;
  input.skipOn = 0;
  input.skipActive = 0;
}

void ResumeSkippingAfterChoice(InputState& input) {
  // Without this setting, skipping stays off after the decision, as StopSkippingForChoice left it.
  if (input.skipThroughChoices == 0) return;
  input.skipOn = 1;
  input.skipActive = 1;
}

}  // namespace ruvo
