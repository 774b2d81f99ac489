// The commands that choose the click-wait indicator and the voice-repeat button. The message
// window's waits show and hide them (indicators.h).
#include <string>

#include "graphics/load_state.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/picture_command_support.h"
#include "script/engine.h"
#include "script/operands.h"

namespace ruvo {
namespace {

// SetClickOBJ (object, mode, x, y). An object without a picture gets the first picture of its
// pattern table, so that the indicator has a size to be placed by.
void SetClickObj(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  const auto mode = static_cast<std::uint8_t>(FetchInt(vm));
  const std::int32_t x = FetchInt(vm);
  const std::int32_t y = FetchInt(vm);
  DisplayManager& m = vm.engine.displayManager;
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = CheckObjNumber(m, obj);
    if (!error.empty()) return error;
    IndicatorState& ind = vm.engine.indicators;
    ind.clickObjNo = obj;
    ind.clickObjSeparate = mode;
    ind.clickObjX = x;
    ind.clickObjY = y;
    DisplayObject& o = m.objArray[obj];
    if (!HoldsPicture(o.front) && o.back.pattern.patCount != 0) LinkFirstPattern(m, o.back, true);
    if (!HoldsPicture(o.back) && o.front.pattern.patCount != 0) LinkFirstPattern(m, o.front, true);
    return error;
  });
}

// SetKoeRepeatOBJ (object, button): -1 for none. The button number is the button thread's to
// check.
void SetKoeRepeatObj(ScriptVm& vm) {
  const std::int32_t obj = FetchInt(vm);
  const std::int32_t button = FetchInt(vm);
  if (obj != kNoKoeRepeat && (obj < 0 || obj >= vm.engine.displayManager.objCount)) {
    ReportScriptErrorUtf8(vm, "指定レイヤー番号「" + std::to_string(obj) + "」が範囲外です");
    return;
  }
  vm.engine.indicators.koeRepeatObjNo = obj;
  vm.engine.indicators.koeRepeatButtonNo = button;
}

}  // namespace

void RegisterIndicatorCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Indicator,
           {{"SetClickOBJ", SetClickObj}, {"SetKoeRepeatOBJ", SetKoeRepeatObj}});
}

}  // namespace ruvo
