// Object tweens: one property of a display object (opacity, tone, a rectangle moved, resized or
// carried along a circle, the rotation) moved to a target over a duration, on a worker of the
// effect framework. The worker follows its state when the compositor moves the contents between
// the object's back and front, holds still while the state's tweens are paused, rescales its
// remaining time when the state's speed factor changes, and ends at its target, at once (skip,
// stop flag, a duration or factor that leaves no time), when a newer tween of its property takes
// the state, or when the state is emptied.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/effect_worker.h"

namespace ruvo {

enum class TweenKind : std::uint8_t {
  Alpha,        // ObjAlphaTweenWorker
  Color,        // ObjColorTweenWorker
  RectDest,     // ObjRectDestTweenWorker
  RectScr,      // ObjRectScrTweenWorker
  PosDest,      // ObjPosDestTweenWorker: the top-left moves, the size stays
  PosScr,       // ObjPosScrTweenWorker
  PosSpinDest,  // ObjPosSpinDestTweenWorker: the top-left turns about a centre
  PosSpinScr,   // ObjPosSpinScrTweenWorker
  Spin,         // ObjSpinTweenWorker
};

// One component's ease from its start value towards its target over T ms (T > 0): linear (mode 0
// and unknown modes), ease-in (1: the speed grows from 0 to the mean speed m over T) or ease-out
// (2: it falls from 2m to m). The value t ms after the start is start + t x speed(t), with
// speed(t) = speed0 + min(t, T) x acceleration: at T it is the target in every mode.
struct TweenEase {
  double start = 0;
  double target = 0;
  double speed0 = 0;
  double acceleration = 0;
  std::uint32_t durationMs = 0;

  static TweenEase Make(double start, double target, std::uint32_t durationMs,
                        std::uint8_t accelMode);
  double SpeedAt(std::uint32_t t) const;
  // start + t x speed(t), not yet held at the target.
  double RawAt(std::uint32_t t) const;
  // The value cut toward zero and held at the target in the direction it moves.
  std::int64_t WholeAt(std::uint32_t t) const;
  double HeldAt(std::uint32_t t) const;
};

// ms(x) of the tweens: x cut toward zero to a signed 32-bit number, taken as unsigned; an infinite
// or undefined x gives 2^31.
std::uint32_t TweenMs(double x);

// A tween worker on object `objNo`, which must be one of the manager's objects. The command fills
// effectParams (durationMs, the target of its member, accelMode, starterProc) before the hand-off.
std::unique_ptr<EffectWorker> MakeTweenWorker(DisplayManager& m, TweenKind kind, int objNo);

// The state a tween command and its worker work on: the back when it holds a picture, else the
// front.
ObjState& TweenedState(DisplayObject& o);

// The end values a tween of `kind` with parameters `p` leaves at once on the state (the skip path
// of the commands), drawLock held: the targets; rectangles are invalidated before they move; an
// orbit moves the rectangle by the displacement of its whole angle. Target copies of the spin
// and orbit are not written.
void GiveTweenEndValue(DisplayManager& m, ObjState& s, TweenKind kind, const EffectParams& p);

// The tweens the state carries (its counts not 0) jump to their target copies and end; the
// counts start again from 0. For contents that leave the object number their workers run on
// (copies, moves, exchanges), so that no count is left without a worker to lower it.
void SettleCarriedTweens(ObjState& s);

}  // namespace ruvo
