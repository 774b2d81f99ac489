// The object transitions: the change of one object (EFObj...), of every object changed since the
// last frame (EFAObj..., one worker each) or of a range of objects joined into a group that is
// blended as one picture (EFGObj..., one worker on the group's head) appears through a blend or a
// mask once the next commit releases the workers.
#include <algorithm>

#include "graphics/effect_worker.h"
#include "graphics/transition_workers.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/effect_command_support.h"
#include "script/operands.h"

namespace ruvo {
namespace {

using W = ObjTransitionWorkerKind;

// Which objects a form works on.
enum class Targets : std::uint8_t { One, Changed, Group };
// What follows the objects: the duration alone, or a mask with its place or its move.
enum class Layout : std::uint8_t { Duration, Mask, MaskMove };

struct ObjTransitionForm {
  Targets targets;
  Layout layout;
  W worker;
};

struct ObjTransitionOperands {
  std::uint16_t first = 0, last = 0;  // the object, or the group's two ends
  std::int32_t durationMs = 0;
  MaskOperands mask;
};

// The object or the two ends; then the mask, the duration and the mask's place or move.
ObjTransitionOperands FetchOperands(ScriptVm& vm, const ObjTransitionForm& form) {
  ObjTransitionOperands o;
  if (form.targets != Targets::Changed) o.first = o.last = FetchNumber16(vm);
  if (form.targets == Targets::Group) o.last = FetchNumber16(vm);
  if (form.layout != Layout::Duration) o.mask.maskNo = FetchNumber16(vm);
  o.durationMs = FetchInt(vm);
  if (form.layout == Layout::Mask) FetchMaskPlace(vm, o.mask);
  if (form.layout == Layout::MaskMove) FetchMaskMove(vm, o.mask);
  return o;
}

ScriptErrorText CheckOperands(const DisplayManager& m, const ObjTransitionForm& form,
                              const ObjTransitionOperands& o) {
  if (form.targets != Targets::Changed) {
    if (ScriptErrorText e = CheckObjNumber(m, o.first); !e.empty()) return e;
  }
  if (form.targets == Targets::Group) {
    if (ScriptErrorText e = CheckObjNumber(m, o.last); !e.empty()) return e;
  }
  if (form.layout != Layout::Duration) return CheckMaskNumber(m, o.mask.maskNo);
  return {};
}

// Objects lo..hi become one group headed by lo, which is dirty when any of them is; the head's
// worker blends the group.
int FormGroup(DisplayManager& m, int a, int b) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  bool changed = false;
  for (int k = lo; k <= hi; ++k) changed = changed || m.objArray[k].dirty != 0;
  if (changed) m.objArray[lo].dirty = 1;
  m.objArray[lo].groupLinked = 0;
  for (int k = lo + 1; k <= hi; ++k) m.objArray[k].groupLinked = 1;
  return lo;
}

// Hands off one worker per target object; drawLock held. Stops at the first worker that cannot
// start: the rest could not either, and their objects change at once with the commit.
void HandOffWorkers(DisplayManager& m, const ObjTransitionForm& form,
                    const ObjTransitionOperands& o) {
  const auto start = [&](int n) {
    return HandOffEffectWorker(m, MakeObjTransitionWorker(m, form.worker, n));
  };
  switch (form.targets) {
    case Targets::One:
      start(o.first);
      break;
    case Targets::Group:
      start(FormGroup(m, o.first, o.last));
      break;
    case Targets::Changed:
      for (int n = 0; n < m.objCount; ++n) {
        if (m.objArray[n].dirty && !start(n)) break;
      }
      break;
  }
}

void StartObjTransition(ScriptVm& vm, const ObjTransitionForm& form) {
  const ObjTransitionOperands o = FetchOperands(vm, form);
  DisplayManager& m = vm.engine.displayManager;
  if (ScriptErrorText error = CheckOperands(m, form, o); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  if (!MayStartEffects(vm)) return;
  CountedLockHold hold(m.drawLock);
  BeginArming(m);
  EffectParams& p = m.effectParams;
  p.starterProc = vm.currentProc;
  p.durationMs = o.durationMs;
  p.kind = form.layout == Layout::Duration ? EF_KIND_ALPHA : EF_KIND_MSK;
  if (form.layout != Layout::Duration) FillMask(p, o.mask, form.layout == Layout::MaskMove);
  HandOffWorkers(m, form, o);
}

template <ObjTransitionForm F>
void EfObj(ScriptVm& vm) {
  StartObjTransition(vm, F);
}

}  // namespace

void RegisterObjectTransitionCommands(CommandRegistry& r) {
  using T = Targets;
  using L = Layout;
  using F = ObjTransitionForm;
  r.Family(CommandFamily::ObjectTransition,
           {
               {"EFObjAlpha", EfObj<F{T::One, L::Duration, W::Alpha}>},
               {"EFObjAlphaMsk", EfObj<F{T::One, L::Mask, W::Alpha}>},
               {"EFObjAlphaMskMove", EfObj<F{T::One, L::MaskMove, W::AlphaMskMove}>},
               {"EFObjMskMove", EfObj<F{T::One, L::MaskMove, W::MskMove}>},
               {"EFAObjAlpha", EfObj<F{T::Changed, L::Duration, W::Alpha}>},
               {"EFAObjAlphaMsk", EfObj<F{T::Changed, L::Mask, W::Alpha}>},
               {"EFAObjAlphaMskMove", EfObj<F{T::Changed, L::MaskMove, W::AlphaMskMove}>},
               {"EFAObjMskMove", EfObj<F{T::Changed, L::MaskMove, W::MskMove}>},
               {"EFGObjAlpha", EfObj<F{T::Group, L::Duration, W::Alpha}>},
               {"EFGObjAlphaMsk", EfObj<F{T::Group, L::Mask, W::Alpha}>},
               {"EFGObjAlphaMskMove", EfObj<F{T::Group, L::MaskMove, W::AlphaMskMove}>},
               {"EFGObjMskMove", EfObj<F{T::Group, L::MaskMove, W::MskMove}>},
           });
}

}  // namespace ruvo
