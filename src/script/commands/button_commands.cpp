// The button commands: setting layer and rectangle buttons with their scripts, the keyboard chain,
// choosing, releasing and stopping buttons, the button stack, and how presses reach the buttons.
// Every change of the button set is made under inputLock, which the button thread holds while it
// tests; an error is reported only after the lock is left.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/counted_lock.h"
#include "platform/codepage.h"
#include "script/button_state.h"
#include "script/buttons.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/picture_command_support.h"
#include "script/engine.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

constexpr const char* kOutOfRangeText = "指定ボタン番号が範囲外です";
constexpr const char* kChainTooLongText = "ボタンチェーンの登録数がボタンの数より多いです";
constexpr const char* kEmptyStackText =
    "ボタンスタックにデータが無いのに「ButtonPop」が実行されました";

// Runs `change` (returning an error text in the game code page, empty for none) under inputLock
// and reports the error after leaving it.
template <class Change>
void UnderInputLock(ScriptVm& vm, Change&& change) {
  ScriptErrorText error;
  {
    const CountedLockHold hold(vm.engine.inputLock);
    error = std::forward<Change>(change)();
  }
  if (!error.empty()) ReportScriptError(vm, error);
}

ScriptErrorText Utf8Error(const char* text) { return platform::FromUtf8(text); }

ButtonState& Buttons(ScriptVm& vm) { return vm.engine.buttons; }

ButtonRecord* RecordOf(ScriptVm& vm, std::int32_t n) {
  ButtonSet& set = Buttons(vm).live;
  if (n < 0 || static_cast<std::size_t>(n) >= set.table.size()) return nullptr;
  return &set.table[static_cast<std::size_t>(n)];
}

void FetchScriptRef(ScriptVm& vm, ButtonScriptRef& script) {
  script.seen = FetchInt(vm);
  StrBuffer label;
  FetchStr(vm, label);
  platform::CopyToField(script.label, sizeof script.label, BufferText(label));
}

// The script operands and the value shared by both setting commands.
void FetchScriptsAndValue(ScriptVm& vm, ButtonRecord& record) {
  FetchScriptRef(vm, record.click);
  FetchScriptRef(vm, record.enter);
  FetchScriptRef(vm, record.leave);
  record.userValue = FetchInt(vm);
}

// The record takes the fetched button; a record that was free counts as one more button in use.
ScriptErrorText PlaceButton(ScriptVm& vm, std::int32_t n, ButtonRecord fetched,
                            std::uint8_t state) {
  ButtonRecord* record = RecordOf(vm, n);
  if (record == nullptr) return Utf8Error(kOutOfRangeText);
  const bool wasFree = record->state == kButtonFree;
  fetched.ownerProc = vm.currentProc;
  fetched.state = state;
  *record = fetched;
  if (wasFree) Buttons(vm).buttonActiveCount += 1;
  InvalidateHitTest(Buttons(vm));
  return {};
}

void SetButtonRect(ScriptVm& vm) {
  const std::int32_t n = FetchInt(vm);
  ButtonRecord fetched;
  fetched.hoverProc = static_cast<std::uint16_t>(FetchInt(vm));
  fetched.rect.left = FetchInt(vm);
  fetched.rect.top = FetchInt(vm);
  fetched.rect.right = FetchInt(vm);
  fetched.rect.bottom = FetchInt(vm);
  fetched.clickIsCall = static_cast<std::uint8_t>(FetchInt(vm));
  FetchScriptsAndValue(vm, fetched);
  UnderInputLock(vm, [&] { return PlaceButton(vm, n, fetched, kRectButton); });
}

void SetButtonOBJ(ScriptVm& vm) {
  const std::int32_t n = FetchInt(vm);
  ButtonRecord fetched;
  fetched.hoverProc = static_cast<std::uint16_t>(FetchInt(vm));
  fetched.layer = FetchNumber16(vm);
  fetched.clickIsCall = static_cast<std::uint8_t>(FetchInt(vm));
  FetchScriptsAndValue(vm, fetched);
  UnderInputLock(vm, [&] {
    if (RecordOf(vm, n) == nullptr) return Utf8Error(kOutOfRangeText);
    if (ScriptErrorText bad = CheckObjNumber(vm.engine.displayManager, fetched.layer); !bad.empty())
      return bad;
    return PlaceButton(vm, n, fetched, kLayerButton);
  });
}

void SetButtonOrgData(ScriptVm& vm) {
  const std::int32_t n = FetchInt(vm);
  const std::int32_t value = FetchInt(vm);
  UnderInputLock(vm, [&] {
    ButtonRecord* record = RecordOf(vm, n);
    if (record == nullptr) return Utf8Error(kOutOfRangeText);
    record->userValue = value;
    return ScriptErrorText();
  });
}

// The list is read to its end; what does not fit the chain is dropped.
void SetButtonChain(ScriptVm& vm) {
  std::vector<std::int32_t> entries;
  bool tooLong = false;
  const std::size_t capacity = Buttons(vm).live.chain.size();
  while (!vm.halted && HasMoreArgs(vm)) {
    const std::int32_t button = FetchInt(vm);
    if (entries.size() < capacity) {
      entries.push_back(button);
    } else {
      tooLong = true;
    }
  }
  UnderInputLock(vm, [&] {
    ButtonState& buttons = Buttons(vm);
    std::fill(buttons.live.chain.begin(), buttons.live.chain.end(), 0);
    std::copy(entries.begin(), entries.end(), buttons.live.chain.begin());
    buttons.buttonChainCount = static_cast<std::int32_t>(entries.size());
    WakeButtonThread(buttons);
    return tooLong ? Utf8Error(kChainTooLongText) : ScriptErrorText();
  });
}

void ReleaseButtonChain(ScriptVm& vm) {
  UnderInputLock(vm, [&] {
    ButtonState& buttons = Buttons(vm);
    std::fill(buttons.live.chain.begin(), buttons.live.chain.end(), 0);
    buttons.buttonChainCount = 0;
    WakeButtonThread(buttons);
    return ScriptErrorText();
  });
}

void SelectButton(ScriptVm& vm) {
  const std::int32_t n = FetchInt(vm);
  UnderInputLock(vm, [&] {
    const bool known = RecordOf(vm, n) != nullptr;
    Buttons(vm).hoveredButton = known ? n : kNoButton;
    return known ? ScriptErrorText() : Utf8Error(kOutOfRangeText);
  });
}

// What the hover state becomes when the hovered button goes: without `reset` its leave script
// does not run either.
void ForgetHover(ButtonState& buttons, bool reset) {
  buttons.hoveredButton = kNoButton;
  if (!reset) buttons.prevHoveredButton = kNoButton;
}

void Release(ScriptVm& vm, bool reset) {
  const std::int32_t n = FetchInt(vm);
  UnderInputLock(vm, [&] {
    ButtonState& buttons = Buttons(vm);
    ButtonRecord* record = RecordOf(vm, n);
    if (record == nullptr) {
      ForgetHover(buttons, reset);
      return Utf8Error(kOutOfRangeText);
    }
    if (record->state != kButtonFree) {
      record->state = kButtonFree;
      buttons.buttonActiveCount -= 1;
    }
    if (buttons.hoveredButton == n) {
      ForgetHover(buttons, reset);
      InvalidateHitTest(buttons);
    }
    WakeButtonThread(buttons);
    return ScriptErrorText();
  });
}

void ReleaseButton(ScriptVm& vm) { Release(vm, true); }
void ReleaseButtonNoReset(ScriptVm& vm) { Release(vm, false); }

// With inputLock held: every record of the live set free.
void FreeLiveRecords(ButtonState& buttons) {
  for (ButtonRecord& record : buttons.live.table) record.state = kButtonFree;
  buttons.buttonActiveCount = 0;
}

void ReleaseAll(ScriptVm& vm, bool reset) {
  UnderInputLock(vm, [&] {
    ButtonState& buttons = Buttons(vm);
    FreeLiveRecords(buttons);
    std::fill(buttons.live.chain.begin(), buttons.live.chain.end(), 0);
    buttons.buttonChainCount = 0;
    ForgetHover(buttons, reset);
    InvalidateHitTest(buttons);
    return ScriptErrorText();
  });
}

void ReleaseButtonAll(ScriptVm& vm) { ReleaseAll(vm, true); }
void ReleaseButtonAllNoReset(ScriptVm& vm) { ReleaseAll(vm, false); }

void Stop(ScriptVm& vm, bool reset) {
  const std::int32_t on = FetchInt(vm);
  UnderInputLock(vm, [&] {
    ButtonState& buttons = Buttons(vm);
    buttons.buttonsStopped = on != 0;
    ForgetHover(buttons, reset);
    InvalidateHitTest(buttons);
    return ScriptErrorText();
  });
}

void StopButton(ScriptVm& vm) { Stop(vm, true); }
void StopButtonNoReset(ScriptVm& vm) { Stop(vm, false); }

// The buttons beneath a menu are kept; the menu starts with none. The button the pointer was over
// gets its leave script first. The thread tests the pointer again against the new set.
void ButtonPush(ScriptVm& vm) {
  int hoverFailures = 0;
  {
    const CountedLockHold hold(vm.engine.inputLock);
    ButtonState& buttons = Buttons(vm);
    hoverFailures = LeaveHoveredButton(vm);
    vm.buttonStack.push_back({LiveBlock(vm.engine), std::move(buttons.live)});
    buttons.live =
        MakeButtonSet(static_cast<std::uint32_t>(vm.buttonStack.back().set.table.size()));
    buttons.buttonActiveCount = 0;
    buttons.buttonChainCount = 0;
    vm.engine.choices.selActiveCount = 0;
    InvalidateHitTest(buttons);
  }
  ReportHoverScriptFailures(vm, hoverFailures);
}

void ButtonPop(ScriptVm& vm) {
  int hoverFailures = 0;
  bool stackEmpty = false;
  {
    const CountedLockHold hold(vm.engine.inputLock);
    ButtonState& buttons = Buttons(vm);
    hoverFailures = LeaveHoveredButton(vm);
    FreeLiveRecords(buttons);
    stackEmpty = vm.buttonStack.empty();
    if (!stackEmpty) {
      ButtonStackNode& top = vm.buttonStack.back();
      buttons.live = std::move(top.set);
      RestoreLiveBlock(vm.engine, top.block);
      vm.buttonStack.pop_back();
      InvalidateHitTest(buttons);
    }
  }
  ReportHoverScriptFailures(vm, hoverFailures);
  if (stackEmpty) ReportScriptError(vm, Utf8Error(kEmptyStackText));
}

// The pushed sets are only the script's: the button thread never reads them.
void ReleaseButtonStack(ScriptVm& vm) { vm.buttonStack.clear(); }

void SetButtonUpDown(ScriptVm& vm) {
  const std::int32_t onRelease = FetchInt(vm);
  UnderInputLock(vm, [&] {
    vm.engine.input.decideOnRelease = (onRelease & 0xFF) != 0;
    return ScriptErrorText();
  });
}

void ButtonInputOneLock(ScriptVm& vm) {
  UnderInputLock(vm, [&] {
    Buttons(vm).buttonInputOneLock = true;
    return ScriptErrorText();
  });
}

}  // namespace

void RegisterButtonCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Button, {{"SetButtonOrgData", SetButtonOrgData},
                                   {"SetButtonRect", SetButtonRect},
                                   {"SetButtonOBJ", SetButtonOBJ},
                                   {"SetButtonChain", SetButtonChain},
                                   {"ReleaseButtonChain", ReleaseButtonChain},
                                   {"SelectButton", SelectButton},
                                   {"ReleaseButton", ReleaseButton},
                                   {"ReleaseButtonAll", ReleaseButtonAll},
                                   {"StopButton", StopButton},
                                   {"ButtonPush", ButtonPush},
                                   {"ButtonPop", ButtonPop},
                                   {"ReleaseButtonStack", ReleaseButtonStack},
                                   {"SetButtonUpDown", SetButtonUpDown},
                                   {"ButtonInputOneLock", ButtonInputOneLock},
                                   {"StopButtonNoReset", StopButtonNoReset},
                                   {"ReleaseButtonNoReset", ReleaseButtonNoReset},
                                   {"ReleaseButtonAllNoReset", ReleaseButtonAllNoReset}});
}

}  // namespace ruvo
