// The choice commands: SEL and what the script reads of the choice on screen (how many items, the
// objects of an item and where they stand, whether an option of the current choice point was
// chosen before). SEL itself is in script/choices.cpp.
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/counted_lock.h"
#include "script/choice_items.h"
#include "script/choice_masks.h"
#include "script/choices.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/message_window.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

constexpr const char* kNoItemText = "%s(%d)：選択肢の項目番号が範囲外です";
constexpr const char* kNoPartText = "%s(%d)：選択肢の部品番号が範囲外です";

void ReportNumber(ScriptVm& vm, const char* format, std::int32_t value) {
  char text[128];
  std::snprintf(text, sizeof text, format, std::string(vm.commandName).c_str(), value);
  ReportScriptErrorUtf8(vm, text);
}

// Item i and part p as the script gives them (their low 16 bits); false after a script error when
// they name no object of the items the configuration has.
bool CheckItemPart(ScriptVm& vm, std::int32_t item, std::int32_t part) {
  const int i = static_cast<std::uint16_t>(item);
  const int p = static_cast<std::uint16_t>(part);
  if (i >= vm.msgWnd.maxSelCount) {
    ReportNumber(vm, kNoItemText, item);
    return false;
  }
  if (p >= choice_part::kCount) {
    ReportNumber(vm, kNoPartText, part);
    return false;
  }
  return true;
}

void Sel(ScriptVm& vm) { RunSel(vm); }

void GetSelCount(ScriptVm& vm) { FetchIntRef(vm) = vm.msgWnd.selCount; }

void GetSelObjNo(ScriptVm& vm) {
  std::int32_t& result = FetchIntRef(vm);
  const std::int32_t item = FetchInt(vm);
  const std::int32_t part = FetchInt(vm);
  if (!CheckItemPart(vm, item, part)) return;
  result = MessageWindowObjectNumbers(vm.engine).firstChoice +
           choice_part::kCount * static_cast<std::uint16_t>(item) +
           static_cast<std::uint16_t>(part);
}

void GetSelObjPos(ScriptVm& vm) {
  std::int32_t& x = FetchIntRef(vm);
  std::int32_t& y = FetchIntRef(vm);
  const std::int32_t item = FetchInt(vm);
  const std::int32_t part = FetchInt(vm);
  if (!CheckItemPart(vm, item, part)) return;
  const CountedLockHold hold(vm.engine.drawLock);
  const DisplayObject* o =
      ChoiceObject(vm, static_cast<std::uint16_t>(item), static_cast<std::uint16_t>(part));
  if (o == nullptr) return;
  x = o->front.destRect.left;
  y = o->front.destRect.top;
}

void GetSelKidoku(ScriptVm& vm) {
  std::int32_t& result = FetchIntRef(vm);
  const std::int32_t option = FetchInt(vm);
  if (option < 0) {
    ReportNumber(vm, kNoItemText, option);
    return;
  }
  const std::uint32_t* mask = ChoiceMask(vm, RunningSeen(vm), true);
  if (mask != nullptr) result = OptionChosen(mask, option) ? 1 : 0;
}

}  // namespace

void RegisterChoiceCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Choice, {{"SEL", Sel},
                                   {"GetSelCount", GetSelCount},
                                   {"GetSelObjNo", GetSelObjNo},
                                   {"GetSelObjPos", GetSelObjPos},
                                   {"GetSelKidoku", GetSelKidoku}});
}

}  // namespace ruvo
