// Shake, ShakeBC, ShakeEx, ShakeBCEx, ObjShake, ObjShakeEx: the screen or one object shakes along
// a list of points or along a schedule made from amplitudes and periods, and comes back to rest.
// Each shake is an effect worker that the next commit releases.
//
// The list forms start in every process but process 0 while it skips; the generated forms only in
// process 0 and not while it skips.
#include <optional>
#include <utility>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/effect_worker.h"
#include "graphics/shake.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/effect_command_support.h"
#include "script/commands/picture_command_support.h"
#include "script/engine.h"
#include "script/operands.h"

namespace ruvo {
namespace {

// Triples of milliseconds, x and y up to the end of the list.
ShakeSchedule FetchStepList(ScriptVm& vm) {
  std::vector<ShakeStep> steps;
  while (HasMoreArgs(vm) && !vm.halted) {
    ShakeStep s;
    s.stepMs = static_cast<std::uint32_t>(FetchInt(vm));
    s.targetX = FetchInt(vm);
    s.targetY = FetchInt(vm);
    steps.push_back(s);
  }
  return ShakeSchedule::FromList(std::move(steps));
}

// Amplitude x, period x, amplitude y, period y, total milliseconds.
ShakeSchedule FetchGenerated(ScriptVm& vm) {
  const std::int32_t a = FetchInt(vm);
  const auto periodX = static_cast<std::uint32_t>(FetchInt(vm));
  const std::int32_t c = FetchInt(vm);
  const auto periodY = static_cast<std::uint32_t>(FetchInt(vm));
  const auto totalMs = static_cast<std::uint32_t>(FetchInt(vm));
  return ShakeSchedule::Generated(a, periodX, c, periodY, totalMs);
}

bool ListMayStart(const ScriptVm& vm) {
  return !(vm.engine.input.skipActive != 0 && vm.currentProc == 0);
}

// `screenBrush` only for the screen shakes; the object shakes leave it as it is.
void ArmShake(ScriptVm& vm, std::optional<std::uint8_t> screenBrush,
              std::unique_ptr<EffectWorker> worker) {
  ArmEffectWorker(
      vm.engine.displayManager,
      [&](EffectParams& p) {
        p.starterProc = vm.currentProc;
        if (screenBrush) p.shakeScreenBrush = *screenBrush;
      },
      std::move(worker));
}

// The picture brush fills the uncovered strip for the plain forms, the background colour for the
// BC forms.
template <std::uint8_t kScreenBrush, bool kGenerated>
void ScreenShake(ScriptVm& vm) {
  ShakeSchedule schedule = kGenerated ? FetchGenerated(vm) : FetchStepList(vm);
  if (!(kGenerated ? MayStartEffects(vm) : ListMayStart(vm))) return;
  ArmShake(vm, kScreenBrush, MakeScreenShakeWorker(vm.engine.displayManager, std::move(schedule)));
}

template <bool kGenerated>
void ObjShake(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  ShakeSchedule schedule = kGenerated ? FetchGenerated(vm) : FetchStepList(vm);
  DisplayManager& m = vm.engine.displayManager;
  if (ScriptErrorText error = CheckObjNumber(m, obj); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  if (!(kGenerated ? MayStartEffects(vm) : ListMayStart(vm))) return;
  ArmShake(vm, std::nullopt, MakeObjShakeWorker(m, obj, std::move(schedule)));
}

}  // namespace

void RegisterShakeCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Shake, {
                                     {"ObjShake", ObjShake<false>},
                                     {"ObjShakeEx", ObjShake<true>},
                                     {"Shake", ScreenShake<1, false>},
                                     {"ShakeBC", ScreenShake<0, false>},
                                     {"ShakeEx", ScreenShake<1, true>},
                                     {"ShakeBCEx", ScreenShake<0, true>},
                                 });
}

}  // namespace ruvo
