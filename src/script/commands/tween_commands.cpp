// The tween commands: a tween of one object's opacity, tone, rectangles, orbit or rotation, the
// offset forms on every object in use of the selected ranges, and the speed factor and pause of an
// object's tweens. A tween works on the back state when it holds a picture, else on the front;
// the commands arm its worker for the next commit or, while process 0 skips, give the state its
// end value at once.
#include <cstdint>

#include "graphics/display_manager.h"
#include "graphics/effect_worker.h"
#include "graphics/tween.h"
#include "graphics/tween_values.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/effect_command_support.h"
#include "script/commands/object_property_support.h"
#include "script/commands/picture_command_support.h"
#include "script/engine.h"
#include "script/operands.h"

namespace ruvo {
namespace {

using platform::Rect;

bool EndsAtOnce(const ScriptVm& vm) {
  return vm.currentProc == 0 && vm.engine.input.skipActive != 0;
}

// The target rectangle R picks the worker: the position worker when R keeps the current size.
TweenKind RectWorker(const Rect& current, const Rect& r, ObjRectKind which) {
  const bool sameSize =
      std::int64_t{r.right} - r.left == std::int64_t{current.right} - current.left &&
      std::int64_t{r.bottom} - r.top == std::int64_t{current.bottom} - current.top;
  if (which == ObjRectKind::Dest) return sameSize ? TweenKind::PosDest : TweenKind::RectDest;
  return sameSize ? TweenKind::PosScr : TweenKind::RectScr;
}

void SetTargetRect(EffectParams& p, ObjRectKind which, const Rect& r) {
  (which == ObjRectKind::Dest ? p.destRect : p.srcRect) = r;
}

// What a command asks of each object's tween: it fills the parameters from the object's state and
// names the worker.
struct TweenRequest {
  virtual ~TweenRequest() = default;
  virtual TweenKind Prepare(EffectParams& p, ObjState& s) const = 0;
};

// Hands a tween of object n to its worker, drawLock held and the arming flags set.
void HandOff(DisplayManager& m, int n, TweenKind kind, const EffectParams& p) {
  m.effectParams = p;
  m.objArray[n].effect.layerSwapStop = 0;
  HandOffEffectWorker(m, MakeTweenWorker(m, kind, n));
}

// The EFS commands after their operands.
void StartTween(ScriptVm& vm, std::uint16_t n, std::int32_t durationMs, const TweenRequest& r) {
  UnderDrawLock(vm, [&] {
    DisplayManager& m = vm.engine.displayManager;
    ScriptErrorText error = CheckObjNumber(m, n);
    if (!error.empty()) return error;
    ObjState& s = TweenedState(m.objArray[n]);
    EffectParams p = m.effectParams;
    p.starterProc = vm.currentProc;
    p.durationMs = durationMs;
    const TweenKind kind = r.Prepare(p, s);
    if (EndsAtOnce(vm)) {
      MarkObjectChanged(m, n);
      GiveTweenEndValue(m, s, kind, p);
      return error;
    }
    BeginArming(m);
    HandOff(m, n, kind, p);
    return error;
  });
}

bool InUse(const DisplayObject& o) {
  return o.visibleNow || o.visibleRequested || o.visibleBefore || HoldsPicture(o.front) ||
         HoldsPicture(o.back);
}

// An object of the range that is not in use takes the change on its back at once, without a
// target copy.
void ChangeUnused(ObjState& s, TweenKind kind, const EffectParams& p) {
  switch (kind) {
    case TweenKind::Color:
      s.lightR = p.tone.lightR, s.lightG = p.tone.lightG, s.lightB = p.tone.lightB;
      s.valueR = p.tone.valueR, s.valueG = p.tone.valueG, s.valueB = p.tone.valueB;
      s.saiR = p.tone.saiR, s.saiG = p.tone.saiG, s.saiB = p.tone.saiB;
      break;
    case TweenKind::RectDest:
    case TweenKind::PosDest:
      s.destRect = kind == TweenKind::PosDest
                       ? RectMovedTo(s.destRect, p.destRect.left, p.destRect.top)
                       : p.destRect;
      break;
    default:
      s.srcRect = kind == TweenKind::PosScr ? RectMovedTo(s.srcRect, p.srcRect.left, p.srcRect.top)
                                            : p.srcRect;
      break;
  }
}

// The EFAS commands after their operands.
void StartRangeTweens(ScriptVm& vm, std::uint16_t mask, std::int32_t durationMs,
                      const TweenRequest& r) {
  DisplayManager& m = vm.engine.displayManager;
  CountedLockHold hold(vm.engine.drawLock);
  const bool atOnce = EndsAtOnce(vm);
  // Skipping arms nothing: the workers of earlier commands still wait for the next commit.
  if (atOnce) {
    MarkDrawChange(m);
  } else {
    BeginArming(m);
  }
  for (int n = 0; n < m.objCount; ++n) {
    if (!InObjRanges(m, mask, n)) continue;
    DisplayObject& o = m.objArray[n];
    const bool inUse = InUse(o);
    EffectParams p = m.effectParams;
    p.starterProc = vm.currentProc;
    p.durationMs = durationMs;
    if (atOnce) {
      ObjState& s = TweenedState(o);
      const TweenKind kind = r.Prepare(p, s);
      if (inUse) o.dirty = 1;
      GiveTweenEndValue(m, s, kind, p);
    } else if (inUse) {
      HandOff(m, n, r.Prepare(p, TweenedState(o)), p);
    } else {
      ChangeUnused(o.back, r.Prepare(p, o.back), p);
    }
  }
}

struct AlphaRequest final : TweenRequest {
  std::uint8_t alpha = 0;
  TweenKind Prepare(EffectParams& p, ObjState&) const override {
    p.targetAlpha = alpha;
    return TweenKind::Alpha;
  }
};

struct ColorRequest final : TweenRequest {
  Tone tone;
  TweenKind Prepare(EffectParams& p, ObjState&) const override {
    p.tone = tone;
    return TweenKind::Color;
  }
};

// A rectangle given whole, or as offsets of the four edges from the state's rectangle.
struct RectRequest final : TweenRequest {
  ObjRectKind which = ObjRectKind::Dest;
  Rect values;
  bool offsets = false;
  std::uint8_t accel = 0;
  TweenKind Prepare(EffectParams& p, ObjState& s) const override {
    const Rect& current = RectOf(s, which);
    const Rect r =
        !offsets ? values
                 : Rect{AddWrapped(current.left, values.left), AddWrapped(current.top, values.top),
                        AddWrapped(current.right, values.right),
                        AddWrapped(current.bottom, values.bottom)};
    SetTargetRect(p, which, r);
    p.accelMode = accel;
    return RectWorker(current, r, which);
  }
};

// A top-left given, or as an offset from the state's.
struct PosRequest final : TweenRequest {
  ObjRectKind which = ObjRectKind::Dest;
  std::int32_t x = 0, y = 0;
  bool offsets = false;
  std::uint8_t accel = 0;
  TweenKind Prepare(EffectParams& p, ObjState& s) const override {
    const Rect& current = RectOf(s, which);
    const std::int32_t left = offsets ? AddWrapped(current.left, x) : x;
    const std::int32_t top = offsets ? AddWrapped(current.top, y) : y;
    SetTargetRect(p, which, RectMovedTo(current, left, top));
    p.accelMode = accel;
    return which == ObjRectKind::Dest ? TweenKind::PosDest : TweenKind::PosScr;
  }
};

struct SpinRequest final : TweenRequest {
  std::int32_t angle = 0;
  std::uint8_t accel = 0;
  TweenKind Prepare(EffectParams& p, ObjState&) const override {
    p.spinAngle = angle;
    p.accelMode = accel;
    return TweenKind::Spin;
  }
};

struct OrbitRequest final : TweenRequest {
  ObjRectKind which = ObjRectKind::Dest;
  std::int32_t angle = 0, cx = 0, cy = 0;
  std::uint8_t accel = 0;
  TweenKind Prepare(EffectParams& p, ObjState&) const override {
    p.spinAngle = angle;
    p.orbitX = cx;
    p.orbitY = cy;
    p.accelMode = accel;
    return which == ObjRectKind::Dest ? TweenKind::PosSpinDest : TweenKind::PosSpinScr;
  }
};

std::uint8_t FetchAccel(ScriptVm& vm) { return static_cast<std::uint8_t>(FetchInt(vm)); }

Rect FetchRect(ScriptVm& vm) {
  Rect r;
  r.left = FetchInt(vm);
  r.top = FetchInt(vm);
  r.right = FetchInt(vm);
  r.bottom = FetchInt(vm);
  return r;
}

// The object (or mask) and the duration, first of every tween command.
struct TweenHead {
  std::uint16_t target = 0;
  std::int32_t durationMs = 0;
};
TweenHead FetchHead(ScriptVm& vm) {
  TweenHead h;
  h.target = FetchNumber16(vm);
  h.durationMs = FetchInt(vm);
  return h;
}

template <bool Range, class Request>
void Start(ScriptVm& vm, const TweenHead& h, const Request& r) {
  if constexpr (Range) {
    StartRangeTweens(vm, h.target, h.durationMs, r);
  } else {
    StartTween(vm, h.target, h.durationMs, r);
  }
}

void EfsObjAlpha(ScriptVm& vm) {
  const TweenHead h = FetchHead(vm);
  AlphaRequest r;
  r.alpha = static_cast<std::uint8_t>(FetchInt(vm));
  Start<false>(vm, h, r);
}

template <bool Range>
void EfsObjColor(ScriptVm& vm) {
  const TweenHead h = FetchHead(vm);
  ColorRequest r;
  r.tone = FetchTone(vm);
  Start<Range>(vm, h, r);
}

void FetchRectValues(ScriptVm& vm, RectRequest& r) { r.values = FetchRect(vm); }
void FetchPosValues(ScriptVm& vm, PosRequest& r) {
  r.x = FetchInt(vm);
  r.y = FetchInt(vm);
}

// The rectangle and position forms: which rectangle, absolute or by offsets; their values, then
// the easing.
template <bool Range, ObjRectKind Which, bool Offsets, class Request,
          void (*FetchValues)(ScriptVm&, Request&)>
void EfsObjRectForm(ScriptVm& vm) {
  const TweenHead h = FetchHead(vm);
  Request r;
  r.which = Which;
  r.offsets = Offsets;
  FetchValues(vm, r);
  r.accel = FetchAccel(vm);
  Start<Range>(vm, h, r);
}

template <bool Range, ObjRectKind Which, bool Offsets>
void EfsObjRect(ScriptVm& vm) {
  EfsObjRectForm<Range, Which, Offsets, RectRequest, FetchRectValues>(vm);
}

template <bool Range, ObjRectKind Which, bool Offsets>
void EfsObjPos(ScriptVm& vm) {
  EfsObjRectForm<Range, Which, Offsets, PosRequest, FetchPosValues>(vm);
}

void EfsObjSpin(ScriptVm& vm) {
  const TweenHead h = FetchHead(vm);
  SpinRequest r;
  r.angle = FetchInt(vm);
  r.accel = FetchAccel(vm);
  Start<false>(vm, h, r);
}

template <ObjRectKind Which>
void EfsObjPosSpin(ScriptVm& vm) {
  const TweenHead h = FetchHead(vm);
  OrbitRequest r;
  r.which = Which;
  r.angle = FetchInt(vm);
  r.cx = FetchInt(vm);
  r.cy = FetchInt(vm);
  r.accel = FetchAccel(vm);
  Start<false>(vm, h, r);
}

// EFSObjXspeed and EFSObjPouse: a field of the tweens in both states of the object, read by its
// workers at every step.
template <class Set>
void SetTweenControl(ScriptVm& vm, Set&& set) {
  const std::uint16_t n = FetchNumber16(vm);
  const std::int32_t value = FetchInt(vm);
  UnderDrawLock(vm, [&] {
    DisplayManager& m = vm.engine.displayManager;
    ScriptErrorText error = CheckObjNumber(m, n);
    if (!error.empty()) return error;
    for (ObjState* s : {&m.objArray[n].front, &m.objArray[n].back}) set(s->tween, value);
    return error;
  });
}

void EfsObjXspeed(ScriptVm& vm) {
  SetTweenControl(vm, [](ObjTweenState& t, std::int32_t v) { t.effectSpeed = v / 1000.0; });
}

void EfsObjPouse(ScriptVm& vm) {
  SetTweenControl(
      vm, [](ObjTweenState& t, std::int32_t v) { t.effectPaused = static_cast<std::uint8_t>(v); });
}

constexpr ObjRectKind kDest = ObjRectKind::Dest;
constexpr ObjRectKind kScr = ObjRectKind::Scr;

}  // namespace

void RegisterTweenCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Tween, {{"EFSObjAlpha", EfsObjAlpha},
                                  {"EFSObjColor", EfsObjColor<false>},
                                  {"EFSObjRectDest", EfsObjRect<false, kDest, false>},
                                  {"EFSObjRectScr", EfsObjRect<false, kScr, false>},
                                  {"EFSObjRectDestOffset", EfsObjRect<false, kDest, true>},
                                  {"EFSObjRectScrOffset", EfsObjRect<false, kScr, true>},
                                  {"EFSObjPosDest", EfsObjPos<false, kDest, false>},
                                  {"EFSObjPosScr", EfsObjPos<false, kScr, false>},
                                  {"EFSObjPosDestOffset", EfsObjPos<false, kDest, true>},
                                  {"EFSObjPosScrOffset", EfsObjPos<false, kScr, true>},
                                  {"EFSObjSpin", EfsObjSpin},
                                  {"EFSObjPosSpinDest", EfsObjPosSpin<kDest>},
                                  {"EFSObjPosSpinScr", EfsObjPosSpin<kScr>},
                                  {"EFASObjColor", EfsObjColor<true>},
                                  {"EFASObjRectDestOffset", EfsObjRect<true, kDest, true>},
                                  {"EFASObjRectScrOffset", EfsObjRect<true, kScr, true>},
                                  {"EFASObjPosDestOffset", EfsObjPos<true, kDest, true>},
                                  {"EFASObjPosScrOffset", EfsObjPos<true, kScr, true>},
                                  {"EFSObjXspeed", EfsObjXspeed},
                                  {"EFSObjPouse", EfsObjPouse}});
}

}  // namespace ruvo
