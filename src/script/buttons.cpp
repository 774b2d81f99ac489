/*
 * Turns the published hover and the player's decide input into running scripts. On each call
 * RunButtonScripts compares hoveredButton, which the button thread writes, with prevHoveredButton,
 * which is changed here once the enter and leave scripts have been started. A click instead moves
 * the current process to the button's label, or calls it. The block functions carry the counts and
 * the hover to and from the button stack and the saves, and the reset empties everything and has
 * the button thread test again.
 */
#include "script/buttons.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "graphics/frame_cycle.h"
#include "script/button_hit_test.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/jumps.h"
#include "script/process_commands.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

constexpr const char* kNoHoverProcessText =
    "ボタン表示切り替え処理：メインプロセス又は存在しないプロセス番号ですサブプロセス作成に失敗しま"
    "した";

// A label that fills its field has no terminator, so the length is bounded by the field. The view
// points into the record, which must outlive it.
std::string_view LabelOf(const ButtonScriptRef& script) {
  return {script.label, strnlen(script.label, sizeof script.label)};
}

// A copy of the record: the scripts it starts may run button commands that change the table.
bool CopyRecord(const ButtonState& buttons, std::int32_t button, ButtonRecord& record) {
  if (button < 0 || static_cast<std::size_t>(button) >= buttons.live.table.size()) return false;
  record = buttons.live.table[static_cast<std::size_t>(button)];
  return true;
}

// A keyboard decide acts on a button only while no choice is in progress and the cursor came
// along the chain.
bool DecideActsOnButtons(ScriptVm& vm) {
  const InputState& input = vm.engine.input;
  if (input.decideByKey == 0) return true;
  return vm.engine.choices.selActiveCount == 0 &&
         InButtonChain(vm.engine.buttons, vm.engine.buttons.prevHoveredButton);
}

// Takes the decide input and sends the current process to the click script. The input is cleared
// first, so that the same press does not run a second script.
void RunClickScript(ScriptVm& vm, const ButtonRecord& button) {
  InputState& input = vm.engine.input;
  StopSkipKey(input);
  input.skipActive = 0;
  input.decideInput = kDecideNone;
  input.decideByMouse = 0;
  input.decideByKey = 0;
  ScriptFrame& frame = CurrentFrame(vm);
  if (button.clickIsCall == 1) {
    StopClock(frame.waitClock);
    // The call is pushed before the jump, while the frame still stands where the script was
    // interrupted.
    PushCall(vm, vm.currentProc, CallKind::Ordinary);
  } else {
    // A jump does not come back, so the wait and the count in progress are given up; a call leaves
    // countClock and both states alone.
    StopClock(frame.waitClock);
    StopClock(frame.countClock);
    frame.waitRunning = 0;
    frame.countState = kCountStopped;
  }
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
  JumpToLabel(vm, static_cast<std::uint16_t>(button.click.seen), LabelOf(button.click));
}

// The enter or leave script restarts the button's hover process with the button's value; false
// when the button names no process a script may run in.
bool StartHoverScript(ScriptVm& vm, const ButtonRecord& button, const ButtonScriptRef& script) {
  if (button.hoverProc < kFirstSubProcess || button.hoverProc > kLastSubProcess) return false;
  // prevHoveredButton is still the button being left, since RunButtonScripts moves it on only
  // after both scripts are started. The flag therefore tells whether that button is in the chain,
  // for the enter script too.
  vm.hoverFromChain = InButtonChain(vm.engine.buttons, vm.engine.buttons.prevHoveredButton) ? 1 : 0;
  StartSubProcess(vm, button.hoverProc, static_cast<std::uint16_t>(script.seen), LabelOf(script))
      .procOrgData = button.userValue;
  return true;
}

}  // namespace

int RunButtonScripts(ScriptVm& vm, int mode) {
  ButtonState& buttons = vm.engine.buttons;
  if (mode == 0 && buttons.buttonActiveCount != 0) WakeButtonThreadOnChange(vm.engine);
  const std::int32_t hovered = buttons.hoveredButton;
  ButtonRecord record;
  const bool overButton = CopyRecord(buttons, hovered, record);
  // Only the process that set the button takes its click. When one of these tests fails the decide
  // input is left standing, so another process or a later pass can still act on it.
  if (overButton && vm.engine.input.decideInput != 0 && record.ownerProc == vm.currentProc &&
      vm.slots[vm.currentProc].frame != nullptr && DecideActsOnButtons(vm) &&
      !IsDrawPending(vm.engine.displayManager) && record.click.seen != kNoScript) {
    RunClickScript(vm, record);
  }
  if (mode != 0 || vm.halted) return 0;
  // While a draw is pending prevHoveredButton stays as it was, so the change of hover is still
  // seen on a later pass.
  if (hovered == buttons.prevHoveredButton || IsDrawPending(vm.engine.displayManager)) return 0;
  int failures = 0;
  if (overButton && record.enter.seen != kNoScript && !StartHoverScript(vm, record, record.enter))
    ++failures;
  ButtonRecord left;
  if (CopyRecord(buttons, buttons.prevHoveredButton, left) && left.leave.seen != kNoScript &&
      !StartHoverScript(vm, left, left.leave)) {
    ++failures;
  }
  // Moved on even after a failure, so that a button without a usable process is reported once and
  // not at every pass. Going from button 2 to 5 starts the enter script of 5, then the leave
  // script of 2, and stores 5.
  buttons.prevHoveredButton = hovered;
  return failures;
}

bool ButtonScriptsMayRun(const ScriptVm& vm) {
  Engine& engine = vm.engine;
  const ButtonState& buttons = engine.buttons;
  // Compared before the active count, because a hovered button may still need its leave script
  // when no button is set any more.
  if (buttons.hoveredButton.load() != buttons.prevHoveredButton.load()) return true;
  if (buttons.buttonActiveCount.load() == 0) return false;
  // A click waits for its button's script; a changed gate for the button thread's next test.
  return engine.input.decideInput.load() != 0 ||
         CurrentHitTestGate(engine) != buttons.testedGate.load();
}

int LeaveHoveredButton(ScriptVm& vm) {
  if (vm.engine.buttons.prevHoveredButton == kNoButton) return 0;
  // With no button hovered, RunButtonScripts finds neither a click nor an enter script to run,
  // which leaves only the leave script.
  vm.engine.buttons.hoveredButton = kNoButton;
  return RunButtonScripts(vm, 0);
}

void ReportHoverScriptFailures(ScriptVm& vm, int failures) {
  for (int i = 0; i < failures; ++i) ReportScriptErrorUtf8(vm, kNoHoverProcessText);
}

ButtonStateBlock LiveBlock(const Engine& engine) {
  const ButtonState& buttons = engine.buttons;
  return {.buttonsStopped = static_cast<std::uint8_t>(buttons.buttonsStopped ? 1 : 0),
          .buttonActiveCount = buttons.buttonActiveCount,
          .buttonChainCount = buttons.buttonChainCount,
          .hoveredButton = buttons.hoveredButton,
          .prevHoveredButton = buttons.prevHoveredButton,
          .selActiveCount = engine.choices.selActiveCount};
}

// The records and the chain are not in the block; whoever restores a set has to put them back as
// well.
void RestoreLiveBlock(Engine& engine, const ButtonStateBlock& block) {
  ButtonState& buttons = engine.buttons;
  buttons.buttonsStopped = block.buttonsStopped != 0;
  buttons.buttonActiveCount = block.buttonActiveCount;
  buttons.buttonChainCount = block.buttonChainCount;
  buttons.hoveredButton = block.hoveredButton;
  buttons.prevHoveredButton = block.prevHoveredButton;
  engine.choices.selActiveCount = block.selActiveCount;
}

void ResetButtons(ScriptVm& vm) {
  ButtonState& buttons = vm.engine.buttons;
  for (ButtonRecord& record : buttons.live.table) record.state = kButtonFree;
  std::fill(buttons.live.chain.begin(), buttons.live.chain.end(), 0);
  buttons.buttonActiveCount = 0;
  buttons.buttonChainCount = 0;
  buttons.hoveredButton = kNoButton;
  buttons.prevHoveredButton = kNoButton;
  vm.engine.choices.selActiveCount = 0;
  vm.buttonStack.clear();
  InvalidateHitTest(buttons);
}

}  // namespace ruvo
