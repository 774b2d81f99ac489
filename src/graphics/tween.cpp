/*
 * Steps one property of a display object towards its target and holds the arithmetic of those
 * steps. Taking the record raises the property's generation, which ends an older worker; the go
 * then counts the tween in, fixes the targets and builds an ease per component. Later steps store
 * the elapsed time, and the write turns it into values, with pauses left out and the speed factor
 * applied. Generation and epoch sit in the object's state, so the worker finds its contents by
 * them, and its end lowers the counts only while the epoch matches. The free functions at the end
 * set final values without a worker.
 */
#include "graphics/tween.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "graphics/tween_values.h"

namespace ruvo {
namespace {

using platform::Rect;

constexpr std::size_t kMaxComponents = 9;
using Values = std::array<double, kMaxComponents>;

// The default covers Alpha, Spin and the two orbits, which ease a single number: the opacity or an
// angle.
std::size_t ComponentCount(TweenKind kind) {
  switch (kind) {
    case TweenKind::Color:
      return 9;
    case TweenKind::RectDest:
    case TweenKind::RectScr:
      return 4;
    case TweenKind::PosDest:
    case TweenKind::PosScr:
      return 2;
    default:
      return 1;
  }
}

bool MovesDest(TweenKind kind) {
  return kind == TweenKind::RectDest || kind == TweenKind::PosDest ||
         kind == TweenKind::PosSpinDest;
}
ObjRectKind RectKindOf(TweenKind kind) {
  return MovesDest(kind) ? ObjRectKind::Dest : ObjRectKind::Scr;
}
bool Orbits(TweenKind kind) {
  return kind == TweenKind::PosSpinDest || kind == TweenKind::PosSpinScr;
}

// Moving, resizing and orbiting the same rectangle share a generation, so a new PosDest tween also
// ends a running RectDest or PosSpinDest one, while source and destination stay independent.
std::uint8_t& GenOf(ObjTweenState& t, TweenKind kind) {
  switch (kind) {
    case TweenKind::Alpha:
      return t.alphaGen;
    case TweenKind::Color:
      return t.toneGen;
    case TweenKind::Spin:
      return t.spinGen;
    default:
      return MovesDest(kind) ? t.destGen : t.srcGen;
  }
}

std::uint16_t& CountOf(ObjTweenState& t, TweenKind kind) {
  switch (kind) {
    case TweenKind::Alpha:
      return t.alphaTweenCount;
    case TweenKind::Color:
      return t.toneTweenCount;
    case TweenKind::Spin:
      return t.spinTweenCount;
    default:
      return MovesDest(kind) ? t.destTweenCount : t.srcTweenCount;
  }
}

Tone ToneOfTargets(const EffectParams& p) { return p.tone; }

// Light, value, sai, each in R, G, B: ToneFromValues and the state's toneTarget rely on the same
// order.
Values ToneValues(const Tone& t) {
  return {double(t.lightR), double(t.lightG), double(t.lightB), double(t.valueR), double(t.valueG),
          double(t.valueB), double(t.saiR),   double(t.saiG),   double(t.saiB)};
}
Tone ToneFromValues(const Values& v) {
  auto c = [&](std::size_t i) { return static_cast<std::int16_t>(v[i]); };
  return {c(0), c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8)};
}

// The targets of the components, from the command's parameters.
Values TargetsOf(TweenKind kind, const EffectParams& p) {
  switch (kind) {
    case TweenKind::Alpha:
      return {double(p.targetAlpha)};
    case TweenKind::Color:
      return ToneValues(ToneOfTargets(p));
    case TweenKind::RectDest:
      return {double(p.destRect.left), double(p.destRect.top), double(p.destRect.right),
              double(p.destRect.bottom)};
    case TweenKind::RectScr:
      return {double(p.srcRect.left), double(p.srcRect.top), double(p.srcRect.right),
              double(p.srcRect.bottom)};
    case TweenKind::PosDest:
      return {double(p.destRect.left), double(p.destRect.top)};
    case TweenKind::PosScr:
      return {double(p.srcRect.left), double(p.srcRect.top)};
    default:
      return {double(p.spinAngle)};
  }
}

// The state's values of the components (an orbit has none in the state: its angle is the worker's).
Values ValuesOf(TweenKind kind, ObjState& s) {
  switch (kind) {
    case TweenKind::Alpha:
      return {double(s.alpha)};
    case TweenKind::Color:
      return ToneValues(ToneOf(s));
    case TweenKind::RectDest:
    case TweenKind::RectScr: {
      const Rect& r = RectOf(s, RectKindOf(kind));
      return {double(r.left), double(r.top), double(r.right), double(r.bottom)};
    }
    case TweenKind::PosDest:
    case TweenKind::PosScr: {
      const Rect& r = RectOf(s, RectKindOf(kind));
      return {double(r.left), double(r.top)};
    }
    case TweenKind::Spin:
      return {s.spinAngle};
    default:
      return {};
  }
}

// The displacement is worked out for the top-left corner and applied to the whole rectangle, so
// the size stays. The worker passes the rectangle from the go, not the last one written, which
// keeps the truncation of one step out of the next.
Rect OrbitedRect(const Rect& r0, std::int32_t degrees, std::int32_t cx, std::int32_t cy) {
  const OrbitShift d = OrbitShiftOf(r0.left, r0.top, cx, cy, degrees);
  return RectOffset(r0, d.dx, d.dy);
}

// Writes the values of the components into the state (not the target copies); invalidates the
// screen area of destination rectangles first.
void StoreValues(DisplayManager& m, TweenKind kind, ObjState& s, const Values& v) {
  switch (kind) {
    case TweenKind::Alpha:
      s.alpha = static_cast<std::uint8_t>(static_cast<std::int64_t>(v[0]));
      break;
    case TweenKind::Color: {
      const Tone t = ToneFromValues(v);
      s.lightR = t.lightR, s.lightG = t.lightG, s.lightB = t.lightB;
      s.valueR = t.valueR, s.valueG = t.valueG, s.valueB = t.valueB;
      s.saiR = t.saiR, s.saiG = t.saiG, s.saiB = t.saiB;
      break;
    }
    case TweenKind::RectDest:
    case TweenKind::RectScr:
      // The area is taken from the rectangle still in the state; after the assignment, the place
      // being left would no longer be known.
      if (MovesDest(kind)) InvalidateObjState(m, s);
      RectOf(s, RectKindOf(kind)) = {Wrapped(std::int64_t(v[0])), Wrapped(std::int64_t(v[1])),
                                     Wrapped(std::int64_t(v[2])), Wrapped(std::int64_t(v[3]))};
      break;
    case TweenKind::PosDest:
    case TweenKind::PosScr: {
      if (MovesDest(kind)) InvalidateObjState(m, s);
      Rect& r = RectOf(s, RectKindOf(kind));
      r = RectMovedTo(r, Wrapped(std::int64_t(v[0])), Wrapped(std::int64_t(v[1])));
      break;
    }
    case TweenKind::Spin:
      InvalidateObjState(m, s);
      RenderObjSpin(s, v[0]);
      break;
    default:
      break;
  }
}

class TweenWorker final : public EffectWorker {
 public:
  TweenWorker(DisplayManager& m, TweenKind kind, int objNo)
      : EffectWorker(m), kind_(kind), objNo_(objNo), components_(ComponentCount(kind)) {}

  // Follow comes first so that contents moved to the other side aren't mistaken for a takeover.
  // After it, a changed generation means the property was taken or ended, and a changed epoch that
  // the counts were reset.
  bool Superseded() const override {
    Follow();
    ObjState& s = S();
    return GenOf(s.tween, kind_) != gen_ || s.tween.countEpoch != epoch_ ||
           O().effect.layerSwapStop != 0;
  }

  // Needs TakeRecord to have run, because Follow compares the generation and epoch taken there.
  // The targets and the orbit's rectangle are set before Restart and WriteTargetCopy, which read
  // them.
  void Go() override {
    Follow();
    ObjState& s = S();
    DisplayObject& o = O();
    share_.Raise(o.effect);
    if (s.tween.runningTweens < std::numeric_limits<std::uint8_t>::max()) ++s.tween.runningTweens;
    ++CountOf(s.tween, kind_);
    counted_ = true;
    target_ = TargetsOf(kind_, params_);
    if (Orbits(kind_)) start0_ = RectOf(s, RectKindOf(kind_));
    Restart(s, 0);
    WriteTargetCopy(s);
  }

  void Compute(std::uint32_t elapsedMs) override { elapsed_ = elapsedMs; }

  // Exact comparison works because the eases stop on the target itself once past it. An orbit is
  // judged by its angle, since after 360 degrees the rectangle is back where it began.
  bool Reached() const override {
    if (finished_) return true;
    Follow();
    if (Orbits(kind_)) return phi_ == static_cast<std::int64_t>(target_[0]);
    const Values v = ValuesOf(kind_, S());
    for (std::size_t i = 0; i < components_; ++i) {
      if (!SameValue(v[i], target_[i])) return false;
    }
    return true;
  }

  void Write() override {
    ObjState& s = S();
    // Paused time is collected step by step and subtracted, so the tween resumes where it stood.
    // With the last step at 300 ms and paused steps at 550 and 800, paused_ becomes 500, and a
    // step at 900 counts as 400.
    if (s.tween.effectPaused != 0) {
      paused_ += elapsed_ - lastElapsed_;
      lastElapsed_ = elapsed_;
      return;
    }
    lastElapsed_ = elapsed_;
    const std::uint32_t now = elapsed_ - paused_;
    if (s.tween.effectSpeed != factor_) Rescale(s, now);
    if (factor_ <= 0 || !(factor_ == factor_) || durationMs_ == 0) {
      // No time is left to run through: the tween ends at its target.
      Finish();
      return;
    }
    const std::uint32_t t = now - base_;
    Values v = ValuesOf(kind_, s);
    bool changed = false;
    for (std::size_t i = 0; i < components_; ++i) {
      // A rotation keeps its fraction of a degree; the other kinds take whole values, so a step
      // short of the next whole number writes nothing.
      const double next =
          kind_ == TweenKind::Spin ? ease_[i].HeldAt(t) : double(ease_[i].WholeAt(t));
      if (Orbits(kind_)) {
        changed = next != double(phi_);
        v[0] = next;
      } else if (!SameValue(next, v[i])) {
        changed = true;
        v[i] = next;
      }
    }
    // Leaving here changes neither the state nor phi_, so a later step still sees a difference and
    // writes the value due by then.
    if (!changed || !WorkerMayWrite(m_)) return;
    // While the flag set below is still up, no further rotation is rendered; the angles in between
    // are skipped, not queued.
    if (kind_ == TweenKind::Spin && s.spinRenderPending != 0) return;
    if (Orbits(kind_)) {
      phi_ = static_cast<std::int64_t>(v[0]);
      if (MovesDest(kind_)) InvalidateObjState(m_, s);
      RectOf(s, RectKindOf(kind_)) =
          OrbitedRect(start0_, static_cast<std::int32_t>(phi_), params_.orbitX, params_.orbitY);
    } else {
      StoreValues(m_, kind_, s, v);
      if (kind_ == TweenKind::Spin) s.spinRenderPending = 1;
    }
    O().dirty = 1;
    MarkWorkerDirty(m_);
  }

  void Finish() override {
    finished_ = true;
    Follow();
    ObjState& s = S();
    // GiveTweenEndValue would turn the present rectangle by the whole angle on top of the part
    // already run, so an orbit takes the end rectangle that WriteTargetCopy stored at the go.
    if (Orbits(kind_)) {
      if (MovesDest(kind_)) InvalidateObjState(m_, s);
      RectOf(s, RectKindOf(kind_)) = TargetOf(s, RectKindOf(kind_));
      phi_ = static_cast<std::int64_t>(target_[0]);
    } else {
      GiveTweenEndValue(m_, s, kind_, params_);
    }
    O().dirty = 1;
    RequestFrameAtEffectEnd(m_);
  }

  void End(EffectEnd) override {
    if (!counted_) return;
    Follow();
    ObjState& s = S();
    // Counts set back to 0 since (the state was emptied, copied or moved) have lost this worker.
    if (s.tween.countEpoch == epoch_) {
      std::uint16_t& count = CountOf(s.tween, kind_);
      if (count > 0) --count;
      if (s.tween.runningTweens > 0) --s.tween.runningTweens;
    }
    // The share belongs to the object's effect, not to one of its states, so it is lowered even
    // when the epoch has moved on.
    share_.Lower(O().effect);
  }

 protected:
  // onBack_ is set first, as S() depends on it. The raised generation makes an older worker on
  // this property superseded, and this worker keeps the new number as its own.
  void TakeRecord() override {
    DisplayObject& o = O();
    onBack_ = HoldsPicture(o.back);
    ObjState& s = S();
    gen_ = ++GenOf(s.tween, kind_);
    epoch_ = s.tween.countEpoch;
    factor_ = s.tween.effectSpeed;
    durationD_ = DurationMs();
  }

 private:
  DisplayObject& O() const { return m_.objArray[objNo_]; }
  ObjState& S() const { return onBack_ ? O().back : O().front; }

  // The compositor moves a state's contents to the other state of the object (a commit, or an
  // object that appears through its effect): the contents carry this worker's generation and
  // epoch, and the worker follows them.
  void Follow() const {
    ObjState& here = S();
    ObjState& there = onBack_ ? O().front : O().back;
    // Switching sides takes both signs: the marks no longer match here, and both match over there.
    // If neither side matches, onBack_ stays and Superseded reports the loss.
    const bool lost = GenOf(here.tween, kind_) != gen_ || here.tween.countEpoch != epoch_;
    if (lost && HoldsPicture(there) && GenOf(there.tween, kind_) == gen_ &&
        there.tween.countEpoch == epoch_) {
      onBack_ = !onBack_;
    }
  }

  static bool SameValue(double a, double b) { return a == b; }

  // A (re)start at `now` ms after the go from the state's present values, over the time the
  // factor leaves.
  void Restart(ObjState& s, std::uint32_t now) {
    base_ = now;
    // For a duration of 1000 ms: the factor goes from 1 to 2 at 400, correction_ stays 0, 600 are
    // left and durationMs_ is 300. Back to 1 at 500, the 100 ms at double speed add 100 to
    // correction_, so 1000 - (500 + 100) = 400 are left.
    const double left = double(durationD_) - (double(now) + correction_);
    // No time left (the factors ran it through already, or none is positive): it ends at once.
    durationMs_ = factor_ > 0 && left > 0 ? TweenMs(left / factor_) : 0;
    Values start = ValuesOf(kind_, s);
    if (Orbits(kind_)) start[0] = double(phi_);
    for (std::size_t i = 0; i < components_; ++i) {
      // Opacity and tone run linearly whatever accelMode says. For the other kinds a restart
      // begins the curve afresh, so an ease-in sets off from speed 0 again.
      const std::uint8_t accel =
          kind_ == TweenKind::Alpha || kind_ == TweenKind::Color ? 0 : params_.accelMode;
      ease_[i] = TweenEase::Make(start[i], target_[i], durationMs_, accel);
    }
  }

  // The stretch since base_ ran at the old factor, so it is booked into correction_ before the
  // factor is replaced.
  void Rescale(ObjState& s, std::uint32_t now) {
    const double run = double(now) - double(base_);
    correction_ += run * factor_ - run;
    factor_ = s.tween.effectSpeed;
    Restart(s, now);
  }

  void WriteTargetCopy(ObjState& s) {
    switch (kind_) {
      case TweenKind::Alpha:
        s.tween.alphaTarget = params_.targetAlpha;
        break;
      case TweenKind::Color:
        for (std::size_t i = 0; i < 9; ++i)
          s.tween.toneTarget[i] = static_cast<std::int16_t>(target_[i]);
        break;
      case TweenKind::RectDest:
        s.tween.destTarget = params_.destRect;
        break;
      case TweenKind::RectScr:
        s.tween.srcTarget = params_.srcRect;
        break;
      case TweenKind::PosDest:
      case TweenKind::PosScr:
        TargetOf(s, RectKindOf(kind_)) =
            RectMovedTo(RectOf(s, RectKindOf(kind_)), static_cast<std::int32_t>(target_[0]),
                        static_cast<std::int32_t>(target_[1]));
        break;
      case TweenKind::PosSpinDest:
      case TweenKind::PosSpinScr:
        TargetOf(s, RectKindOf(kind_)) =
            OrbitedRect(start0_, params_.spinAngle, params_.orbitX, params_.orbitY);
        break;
      case TweenKind::Spin:
        s.tween.spinTarget = params_.spinAngle;
        break;
    }
  }

  TweenKind kind_;
  int objNo_;
  std::size_t components_;
  mutable bool onBack_ = false;
  std::uint8_t gen_ = 0;
  RunningEffectShare share_;
  std::uint32_t epoch_ = 0;
  bool counted_ = false;
  bool finished_ = false;
  double factor_ = 1.0;
  std::uint32_t durationD_ = 0;
  std::uint32_t durationMs_ = 0;
  double correction_ = 0;     // A: the time the factors took off or added so far
  std::uint32_t base_ = 0;    // B: the last (re)start, paused time left out
  std::uint32_t paused_ = 0;  // P
  std::uint32_t elapsed_ = 0;
  std::uint32_t lastElapsed_ = 0;
  Values target_{};
  std::array<TweenEase, kMaxComponents> ease_{};
  Rect start0_;           // an orbit's rectangle at the go
  std::int64_t phi_ = 0;  // an orbit's last written angle
};

}  // namespace

TweenEase TweenEase::Make(double start, double target, std::uint32_t durationMs,
                          std::uint8_t accelMode) {
  TweenEase e;
  e.start = start;
  e.target = target;
  e.durationMs = durationMs;
  if (durationMs == 0) return e;
  const double t = durationMs;
  const double mean = (target - start) / t;
  // From 0 to 100 over 1000 ms the mean speed is 0.1. At 500 ms, ease-in has speed 0.05 and stands
  // at 25, linear at 50, and ease-out has speed 0.15 and stands at 75.
  if (accelMode == 1) {
    e.acceleration = mean / t;
  } else if (accelMode == 2) {
    e.speed0 = 2 * mean;
    e.acceleration = -mean / t;
  } else {
    e.speed0 = mean;
  }
  return e;
}

double TweenEase::SpeedAt(std::uint32_t t) const {
  // Only the speed stops changing at the duration. RawAt goes on multiplying by the full t, so a
  // late step overshoots and has to be held.
  return speed0 + double(std::min(t, durationMs)) * acceleration;
}

double TweenEase::RawAt(std::uint32_t t) const { return start + double(t) * SpeedAt(t); }

double TweenEase::HeldAt(std::uint32_t t) const {
  const double speed = SpeedAt(t);
  const double v = RawAt(t);
  // The sign of the speed gives the direction, so rising values are capped at the target and
  // falling ones floored. At speed 0 the value is the start and needs no limit.
  if (speed > 0) return std::min(v, target);
  if (speed < 0) return std::max(v, target);
  return v;
}

std::int64_t TweenEase::WholeAt(std::uint32_t t) const {
  const double speed = SpeedAt(t);
  // The distance is cut, not the sum, so both directions move alike: from 10, a distance of 2.7
  // gives 12 and one of -2.7 gives 8.
  double v = start + std::trunc(double(t) * speed);
  if (speed > 0) v = std::min(v, target);
  if (speed < 0) v = std::max(v, target);
  constexpr double kLimit = 9.0e18;
  return static_cast<std::int64_t>(std::clamp(v, -kLimit, kLimit));
}

std::uint32_t TweenMs(double x) {
  if (!std::isfinite(x)) return 0x80000000u;
  const double cut = std::trunc(x);
  // Outside this range the cast to a signed number would be undefined. Inside it a negative x
  // wraps: -1.5 becomes -1, then 4294967295.
  if (cut >= 2147483648.0 || cut < -2147483648.0) return 0x80000000u;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(cut));
}

std::unique_ptr<EffectWorker> MakeTweenWorker(DisplayManager& m, TweenKind kind, int objNo) {
  return std::make_unique<TweenWorker>(m, kind, objNo);
}

ObjState& TweenedState(DisplayObject& o) { return HoldsPicture(o.back) ? o.back : o.front; }

void GiveTweenEndValue(DisplayManager& m, ObjState& s, TweenKind kind, const EffectParams& p) {
  const ObjRectKind which = RectKindOf(kind);
  switch (kind) {
    case TweenKind::Alpha:
      SetObjAlpha(s, p.targetAlpha);
      break;
    case TweenKind::Color:
      SetObjTone(s, p.tone);
      break;
    case TweenKind::RectDest:
    case TweenKind::RectScr:
      if (MovesDest(kind)) InvalidateObjState(m, s);
      SetObjRect(s, which, kind == TweenKind::RectDest ? p.destRect : p.srcRect);
      break;
    case TweenKind::PosDest:
    case TweenKind::PosScr: {
      if (MovesDest(kind)) InvalidateObjState(m, s);
      const Rect& to = kind == TweenKind::PosDest ? p.destRect : p.srcRect;
      MoveObjRectTo(s, which, to.left, to.top);
      break;
    }
    case TweenKind::PosSpinDest:
    case TweenKind::PosSpinScr:
      if (MovesDest(kind)) InvalidateObjState(m, s);
      // Turns the rectangle as it stands by the whole angle, so a second call carries it further
      // round.
      RectOf(s, which) = OrbitedRect(RectOf(s, which), p.spinAngle, p.orbitX, p.orbitY);
      break;
    case TweenKind::Spin:
      InvalidateObjState(m, s);
      RenderObjSpin(s, p.spinAngle);
      break;
  }
}

// The counts tell which target copies are in force, so they are read before EndStateTweens clears
// them. That call also moves the epoch on, which keeps the old workers from lowering counts they
// no longer belong to.
void SettleCarriedTweens(ObjState& s) {
  ObjTweenState& t = s.tween;
  if (t.destTweenCount != 0) s.destRect = t.destTarget;
  if (t.srcTweenCount != 0) s.srcRect = t.srcTarget;
  if (t.alphaTweenCount != 0) s.alpha = t.alphaTarget;
  if (t.toneTweenCount != 0) {
    const auto& v = t.toneTarget;
    s.lightR = v[0], s.lightG = v[1], s.lightB = v[2];
    s.valueR = v[3], s.valueG = v[4], s.valueB = v[5];
    s.saiR = v[6], s.saiG = v[7], s.saiB = v[8];
  }
  if (t.spinTweenCount != 0 && s.spinAngle != t.spinTarget) RenderObjSpin(s, t.spinTarget);
  EndStateTweens(t);
}

}  // namespace ruvo
