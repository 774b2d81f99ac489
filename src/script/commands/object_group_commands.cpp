// The object copy, move, exchange and range commands: whole objects copied, moved or exchanged,
// the shown state taken back for editing, and showing, releasing and the property setters on every
// object of the selected object ranges.
//
// Workers (tweens, object transitions) run on the object number they were started for. Contents
// that leave that number, or copies of them, would carry counts that no worker lowers: such
// contents take their tweens' targets at once and their counts start again from 0, and an object
// transition that was running on them is shown finished.
#include <cstdint>
#include <tuple>
#include <utility>

#include "base/clock.h"
#include "graphics/display_manager.h"
#include "graphics/tween.h"
#include "graphics/tween_values.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/object_property_support.h"
#include "script/commands/picture_command_support.h"
#include "script/operands.h"
#include "script/program_effects.h"

namespace ruvo {
namespace {

template <class Visit>
void ForSelected(DisplayManager& m, std::uint16_t mask, Visit&& visit) {
  for (int n = 0; n < m.objCount; ++n) {
    if (InObjRanges(m, mask, n)) visit(n, m.objArray[n]);
  }
}

bool HoldsAnyPicture(const DisplayObject& o) {
  return HoldsPicture(o.front) || HoldsPicture(o.back);
}

// Every field of the effect state but its clock, which stays with its object, and the count epoch,
// which belongs to the workers of the object number.
auto EffectFields(ObjEffectState& e) {
  return std::tie(e.kind, e.progress, e.maskNo, e.maskX, e.maskY, e.maskSharpness, e.runningEffects,
                  e.effectGen, e.goneGen, e.layerSwapStop, e.progWorkers, e.progAlphaGen,
                  e.progMaskGen, e.progEFSinceDisp, e.progEFStarter);
}

// What a program-effect clock shows: whether it runs, and its reading. Each object keeps its own
// clock (and the timer that clock owns); copies, moves and exchanges carry only this state.
struct ProgramClockState {
  bool running = false;
  std::uint32_t ms = 0;
};

ProgramClockState ProgramClockOf(ObjEffectState& e) {
  return {e.progEFClock.Running(), ReadClock(e.progEFClock)};
}

void SetProgramClock(ObjEffectState& e, const ProgramClockState& state) {
  if (!state.running) StopClock(e.progEFClock);
  SetClockValue(e.progEFClock, state.ms);
  // A clock that runs already goes on from the value; the program-effect clocks step by 1 ms.
  if (state.running) StartClock(e.progEFClock, 1);
}

// The flags and clips of an object, without its states and effect.
auto ObjectFlags(DisplayObject& o) {
  return std::tie(o.dirty, o.visibleNow, o.visibleRequested, o.visibleBefore, o.inTransition,
                  o.groupLinked, o.aniSkippable, o.drawnThisFrame, o.backSourceClip, o.backClip,
                  o.frontSourceClip, o.frontClip);
}

// Contents now on an object number their workers do not run on: tweens at their targets, the
// counts from 0, a running object transition shown finished, the workers' records left behind.
void CutFromWorkers(DisplayObject& o) {
  SettleCarriedTweens(o.front);
  SettleCarriedTweens(o.back);
  // The animation threads of this number leave: the generation the contents carried here could
  // equal the one a thread of this number holds, which would take them for its own.
  ++o.front.tween.animationGen;
  ++o.back.tween.animationGen;
  ObjEffectState& e = o.effect;
  if (e.runningEffects > 0 && e.kind != EF_KIND_PROG) {
    e.kind = EF_KIND_NONE;
    e.progress = kEffectDone;
  }
  // Workers still running on this number count no longer here; a program effect the contents
  // carry stays counted once.
  e.runningEffects = e.kind == EF_KIND_PROG ? 1 : 0;
  ++e.countEpoch;
  ++e.effectGen;
}

void SwapObjects(DisplayObject& a, DisplayObject& b) {
  auto aFlags = ObjectFlags(a);
  auto bFlags = ObjectFlags(b);
  aFlags.swap(bFlags);
  std::swap(a.front, b.front);
  std::swap(a.back, b.back);
  auto aEffect = EffectFields(a.effect);
  auto bEffect = EffectFields(b.effect);
  aEffect.swap(bEffect);
  const ProgramClockState aClock = ProgramClockOf(a.effect);
  const ProgramClockState bClock = ProgramClockOf(b.effect);
  SetProgramClock(a.effect, bClock);
  SetProgramClock(b.effect, aClock);
}

// The source of a move whose program effect went with its contents: counted once, on the
// destination, it is off here (its clock stopped, its fades and mask moves ended).
void LeaveMovedProgramEffect(ObjEffectState& e) {
  if (e.kind != EF_KIND_PROG) return;
  StopClock(e.progEFClock);
  if (e.runningEffects > 0) --e.runningEffects;
  ++e.progAlphaGen;
  ++e.progMaskGen;
  e.kind = EF_KIND_NONE;
  e.progress = kEffectDone;
}

void InvalidatePictures(DisplayManager& m, const DisplayObject& o) {
  for (const ObjState* s : {&o.front, &o.back}) {
    if (HoldsPicture(*s)) InvalidateObjState(m, *s);
  }
}

// The two object operands checked in order; the first bad number is reported.
bool CheckPair(ScriptVm& vm, std::uint16_t a, std::uint16_t b) {
  const ScriptErrorText error = FirstError(
      {CheckObjNumber(vm.engine.displayManager, a), CheckObjNumber(vm.engine.displayManager, b)});
  if (error.empty()) return true;
  ReportScriptError(vm, error);
  return false;
}

// What CopyOBJ and MoveOBJ share: the numbers checked, then under drawLock the destination
// emptied (its pictures' area redrawn), given the source's flags and effect, and its states filled
// by `fill(to, from)`; a copy is drawn without the effect.
template <class Fill>
void ReplaceObject(ScriptVm& vm, bool keepsEffectKind, Fill&& fill) {
  const std::uint16_t d = FetchNumber16(vm);
  const std::uint16_t s = FetchNumber16(vm);
  if (!CheckPair(vm, d, s) || d == s) return;
  DisplayManager& m = vm.engine.displayManager;
  CountedLockHold hold(vm.engine.drawLock);
  MarkDrawChange(m);
  DisplayObject& to = m.objArray[d];
  DisplayObject& from = m.objArray[s];
  InvalidatePictures(m, to);
  // A program effect on the destination ends with its contents: nothing could turn it off (and
  // bring its counts down) once they are gone.
  if (to.effect.kind == EF_KIND_PROG) ProgramEffectOff(vm.engine, d);
  ClearObjState(to.front);
  ClearObjState(to.back);
  ObjectFlags(to) = ObjectFlags(from);
  fill(to, from);
  EffectFields(to.effect) = EffectFields(from.effect);
  SetProgramClock(to.effect, ProgramClockOf(from.effect));
  if (keepsEffectKind) {
    LeaveMovedProgramEffect(from.effect);
  } else {
    to.effect.kind = EF_KIND_NONE;
  }
  CutFromWorkers(to);
  to.dirty = 1;
  RestartObjectAnimations(vm.engine, d, true);
}

// CopyOBJ: the destination becomes a copy of the source with pictures of its own, drawn without
// the source's effect.
void CopyObj(ScriptVm& vm) {
  ReplaceObject(vm, false, [](DisplayObject& to, DisplayObject& from) {
    CloneObjState(to.front, from.front);
    CloneObjState(to.back, from.back);
  });
}

// MoveOBJ: the destination takes the source's contents, pictures and effect kind; the source
// keeps its other fields but no picture (and no program effect: it went along), and is hidden.
void MoveObj(ScriptVm& vm) {
  ReplaceObject(vm, true, [](DisplayObject& to, DisplayObject& from) {
    MoveObjState(to.front, from.front);
    MoveObjState(to.back, from.back);
    from.visibleNow = from.visibleBefore = from.inTransition = from.visibleRequested = 0;
  });
}

// ChengeOBJ: the two objects exchange their contents. Each one's old area is the other's new
// area, which the compositor redraws because both are dirty.
void ChangeObj(ScriptVm& vm) {
  const std::uint16_t a = FetchNumber16(vm);
  const std::uint16_t b = FetchNumber16(vm);
  if (!CheckPair(vm, a, b) || a == b) return;
  DisplayManager& m = vm.engine.displayManager;
  CountedLockHold hold(vm.engine.drawLock);
  MarkDrawChange(m);
  SwapObjects(m.objArray[a], m.objArray[b]);
  for (std::uint16_t n : {a, b}) {
    CutFromWorkers(m.objArray[n]);
    m.objArray[n].dirty = 1;
  }
  for (std::uint16_t n : {a, b}) RestartObjectAnimations(vm.engine, n, true);
}

// The back becomes a copy of the front (drawLock held, flags set by the caller).
void TakeFrontBack(DisplayObject& o) {
  o.dirty = 1;
  CloneObjState(o.back, o.front);
  SettleCarriedTweens(o.back);
}

bool TakesFrontBack(const DisplayObject& o, bool onlyIfBackEmpty) {
  return HoldsPicture(o.front) && !(onlyIfBackEmpty && HoldsPicture(o.back));
}

void BakToObj(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  const bool onlyIfBackEmpty = FetchInt(vm) != 0;
  bool taken = false;
  UnderDrawLock(vm, [&] {
    DisplayManager& m = vm.engine.displayManager;
    ScriptErrorText error = CheckObjNumber(m, n);
    if (!error.empty() || !TakesFrontBack(m.objArray[n], onlyIfBackEmpty)) return error;
    MarkDrawChange(m);
    TakeFrontBack(m.objArray[n]);
    taken = true;
    return error;
  });
  if (taken) RestartObjectAnimations(vm.engine, n, false);
}

void AllBakToObj(ScriptVm& vm) {
  const std::uint16_t mask = FetchNumber16(vm);
  const bool onlyIfBackEmpty = FetchInt(vm) != 0;
  DisplayManager& m = vm.engine.displayManager;
  CountedLockHold hold(vm.engine.drawLock);
  MarkDrawChange(m);
  ForSelected(m, mask, [&](int, DisplayObject& o) {
    if (TakesFrontBack(o, onlyIfBackEmpty)) TakeFrontBack(o);
  });
}

void AllShowObj(ScriptVm& vm) {
  const std::uint16_t mask = FetchNumber16(vm);
  const bool show = FetchInt(vm) != 0;
  DisplayManager& m = vm.engine.displayManager;
  CountedLockHold hold(vm.engine.drawLock);
  MarkDrawChange(m);
  ForSelected(m, mask, [&](int, DisplayObject& o) {
    if (!HoldsAnyPicture(o)) return;
    o.dirty = 1;
    o.visibleRequested = show ? 1 : 0;
  });
}

void HideNow(DisplayObject& o) {
  o.visibleRequested = o.visibleNow = o.visibleBefore = o.inTransition = 0;
}

void EmptyObject(DisplayObject& o) {
  o.aniSkippable = 0;
  ClearObjState(o.front);
  ClearObjState(o.back);
}

// AllReleaseOBJ: every selected object emptied; those shown now are hidden and their area
// redrawn.
void AllReleaseObj(ScriptVm& vm) {
  const std::uint16_t mask = FetchNumber16(vm);
  DisplayManager& m = vm.engine.displayManager;
  CountedLockHold hold(vm.engine.drawLock);
  MarkDrawChange(m);
  ForSelected(m, mask, [&](int, DisplayObject& o) {
    if (!o.visibleNow) return;
    o.dirty = 1;
    InvalidatePictures(m, o);
    HideNow(o);
  });
  ForSelected(m, mask, [&](int, DisplayObject& o) { EmptyObject(o); });
}

// AllHideReleaseOBJ: the selected objects not shown now are emptied; the screen stays.
void AllHideReleaseObj(ScriptVm& vm) {
  const std::uint16_t mask = FetchNumber16(vm);
  DisplayManager& m = vm.engine.displayManager;
  CountedLockHold hold(vm.engine.drawLock);
  ForSelected(m, mask, [&](int, DisplayObject& o) {
    if (o.visibleNow) return;
    HideNow(o);
    EmptyObject(o);
  });
}

// The range forms of the setters: the mask, then N value operands; every selected object is
// changed, whether it holds a picture or not.
template <std::size_t N, void (*Change)(ObjState&, const PropertyValues&)>
void AllSetter(ScriptVm& vm) {
  const std::uint16_t mask = FetchNumber16(vm);
  PropertyValues v{};
  for (std::size_t i = 0; i < N; ++i) v[i] = FetchInt(vm);
  DisplayManager& m = vm.engine.displayManager;
  CountedLockHold hold(vm.engine.drawLock);
  MarkDrawChange(m);
  ForSelected(m, mask, [&](int n, DisplayObject&) {
    Change(*BeginObjectChange(m, n), v);
    RestartObjectAnimations(vm.engine, n, false);
  });
}

}  // namespace

void RegisterObjectGroupCommands(CommandRegistry& r) {
  using namespace property_change;
  r.Family(CommandFamily::ObjectGroup, {{"CopyOBJ", CopyObj},
                                        {"MoveOBJ", MoveObj},
                                        {"ChengeOBJ", ChangeObj},
                                        {"BakToOBJ", BakToObj},
                                        {"AllShowOBJ", AllShowObj},
                                        {"AllReleaseOBJ", AllReleaseObj},
                                        {"AllHideReleaseOBJ", AllHideReleaseObj},
                                        {"AllObjPosDestOffset", AllSetter<2, PosDestOffset>},
                                        {"AllObjPosScrOffset", AllSetter<2, PosScrOffset>},
                                        {"AllObjSizDestOffset", AllSetter<2, SizDestOffset>},
                                        {"AllObjSizScrOffset", AllSetter<2, SizScrOffset>},
                                        {"AllObjSizOffset", AllSetter<2, SizOffset>},
                                        {"AllObjRectDestOffset", AllSetter<4, RectDestOffset>},
                                        {"AllObjRectScrOffset", AllSetter<4, RectScrOffset>},
                                        {"AllObjRectOffset", AllSetter<4, RectOffsetBoth>},
                                        {"AllObjAlpha", AllSetter<1, Alpha>},
                                        {"AllObjColor", AllSetter<9, Color>},
                                        {"AllObjValue", AllSetter<3, Value>},
                                        {"AllObjLight", AllSetter<3, Light>},
                                        {"AllObjSai", AllSetter<3, Sai>},
                                        {"AllBakToOBJ", AllBakToObj}});
}

}  // namespace ruvo
