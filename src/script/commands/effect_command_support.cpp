#include "script/commands/effect_command_support.h"

#include <string>

#include "platform/codepage.h"
#include "script/operands.h"

namespace ruvo {

ScriptErrorText CheckMaskNumber(const DisplayManager& m, std::uint16_t n) {
  if (n < m.mskCount) return {};
  return platform::FromUtf8("指定エフェクトマスク番号『" + std::to_string(n) + "』が範囲外です");
}

Tone FetchTone(ScriptVm& vm) {
  Tone t;
  for (std::int16_t* value : {&t.lightR, &t.lightG, &t.lightB, &t.valueR, &t.valueG, &t.valueB,
                              &t.saiR, &t.saiG, &t.saiB}) {
    *value = static_cast<std::int16_t>(FetchInt(vm));
  }
  return t;
}

bool MayStartEffects(const ScriptVm& vm) {
  return vm.currentProc == 0 && vm.engine.input.skipActive == 0;
}

void FetchMaskPlace(ScriptVm& vm, MaskOperands& mask) {
  mask.x = FetchInt(vm);
  mask.y = FetchInt(vm);
  mask.sharpness = FetchInt(vm);
}

void FetchMaskMove(ScriptVm& vm, MaskOperands& mask) {
  mask.startX = FetchInt(vm);
  mask.startY = FetchInt(vm);
  mask.x = FetchInt(vm);
  mask.y = FetchInt(vm);
  mask.sharpness = FetchInt(vm);
  mask.accelMode = static_cast<std::uint8_t>(FetchInt(vm));
}

void FillMask(EffectParams& p, const MaskOperands& mask, bool moves) {
  p.maskNo = mask.maskNo;
  p.maskSharpness = mask.sharpness;
  p.maskX = mask.x;
  p.maskY = mask.y;
  if (!moves) return;
  p.maskStartX = mask.startX;
  p.maskStartY = mask.startY;
  p.accelMode = mask.accelMode;
}

}  // namespace ruvo
