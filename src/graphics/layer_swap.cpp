/*
 * Moves a state's source rectangle, place, size and angle to their targets over time and renders
 * the picture that belongs to them. Go takes the start values and sets up one easing per value;
 * Compute only notes the elapsed time, and Write turns it into tween time, stores the eased values
 * and, for the image and resize kinds, renders. The state itself holds the progress: CurrentOf
 * reads back what Store wrote, and Reached compares that with the targets. Finish stores the exact
 * targets, and End gives back the counts Go took.
 */
#include "graphics/layer_swap.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "graphics/cg_header.h"
#include "graphics/followed_state.h"
#include "graphics/load_state.h"
#include "graphics/transformed_picture.h"
#include "graphics/tween_values.h"

namespace ruvo {
namespace {

// The animation worker only moves numbers; the rendering workers step on the effect step.
constexpr std::uint32_t kAnimationStepMs = 20;
// A rendering worker renders at most this often, and only once the last rendering was composed.
constexpr std::uint32_t kRenderIntervalMs = 18;
// The fast interpolation of the renderings during the run.
constexpr int kRunInterpolation = 1;

// The meaning of the fields depends on the kind, so a set is only comparable with one made for the
// same kind. The comparison is exact, the angle included.
struct TransformValues {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  double angle = 0;
  bool operator==(const TransformValues&) const = default;
};

TransformValues TargetsOf(const EffectParams& p) {
  return {p.transformX, p.transformY, p.transformW, p.transformH, p.transformAngle};
}

// The present values: the source rectangle and the angle; for a resize the place is the
// destination rectangle's corner and the size the source rectangle's.
TransformValues CurrentOf(const ObjState& s, LayerSwapKind kind) {
  // The size comes from transformSrcW and transformSrcH even for a resize, because Render replaces
  // the size of destRect with the rendered one, which may differ from the eased values.
  TransformValues v{s.transformSrcX, s.transformSrcY, s.transformSrcW, s.transformSrcH,
                    s.transformAngle};
  if (kind == LayerSwapKind::ReSize) {
    v.x = s.destRect.left;
    v.y = s.destRect.top;
  }
  return v;
}

// The counterpart of CurrentOf: reading back with the same kind must return v, or Reached would
// never see the targets.
void Store(ObjState& s, LayerSwapKind kind, const TransformValues& v) {
  s.transformSrcW = v.w;
  s.transformSrcH = v.h;
  s.transformAngle = v.angle;
  if (kind == LayerSwapKind::ReSize) {
    s.transformSrcX = s.transformSrcY = 0;
    s.srcRect = {0, 0, v.w, v.h};
    s.destRect = {v.x, v.y, v.x + v.w, v.y + v.h};
  } else {
    s.transformSrcX = v.x;
    s.transformSrcY = v.y;
  }
}

bool SideFits(std::int64_t side) { return side >= 1 && side <= kMaxPictureSide; }

// Renders the stored values from `source` into the state's own picture. A size of 0 or less, or
// one no picture can have, leaves the state without a picture.
void Render(DisplayManager& m, ObjState& s, LayerSwapKind kind, const ImageSurface& source,
            int interpolation) {
  // The source must be loaded, as its header is read unchecked. With an 800x600 source, a resize
  // to 400x300 renders all of it into 400x300, while the image kind takes a 400x300 source
  // rectangle and renders that into 800x600.
  const int sourceW = source.header->width;
  const int sourceH = source.header->height;
  SurfaceTransform t;
  if (kind == LayerSwapKind::ReSize) {
    t.width = s.transformSrcW;
    t.height = s.transformSrcH;
    t.srcWidth = sourceW;
    t.srcHeight = sourceH;
  } else {
    t.width = sourceW;
    t.height = sourceH;
    t.srcX = s.transformSrcX;
    t.srcY = s.transformSrcY;
    t.srcWidth = s.transformSrcW;
    t.srcHeight = s.transformSrcH;
  }
  t.angleDegrees = s.transformAngle;
  t.interpolation = interpolation;
  // Called before the picture is replaced and again at the end, so that it sees the old picture
  // first and then the new one.
  InvalidateStatePicture(m, s);
  auto out = std::make_unique<ImageSurface>();
  int width = 0;
  int height = 0;
  // The side checks come first, so a bad size never reaches the renderer. On failure the stored
  // transform values stay and only the picture goes.
  const bool rendered = SideFits(t.width) && SideFits(t.height) && SideFits(t.srcWidth) &&
                        SideFits(t.srcHeight) &&
                        RenderTransformedPicture(source, t, *out, width, height);
  SetOwnedImage(s, rendered ? std::move(out) : nullptr);
  s.imageLink = kOwnChangedPicture;
  if (rendered && kind == LayerSwapKind::ReSize) {
    s.srcRect = {0, 0, width, height};
    s.destRect = {s.destRect.left, s.destRect.top, AddWrapped(s.destRect.left, width),
                  AddWrapped(s.destRect.top, height)};
  }
  InvalidateStatePicture(m, s);
}

// The angle's easing: that of EasedValue, in double precision and not truncated.
class EasedAngle {
 public:
  EasedAngle() = default;
  // From 0 to 90 in 100 ms, the value at 50 ms is 45 without easing, 22.5 in mode 1 (speed rising
  // from 0) and 67.5 in mode 2 (speed falling from twice the mean); all arrive at 100 ms. A
  // duration of 0 leaves the speed at 0, so At keeps returning the start value.
  EasedAngle(double from, double to, std::uint32_t durationMs, std::uint8_t accelMode)
      : from_(from), to_(to), durationMs_(durationMs), eased_(accelMode == 1 || accelMode == 2) {
    if (durationMs == 0) return;
    const double v = (to - from) / durationMs;
    if (accelMode == 1) {
      acceleration_ = v / durationMs;
    } else if (accelMode == 2) {
      speed_ = 2 * v;
      acceleration_ = -v / durationMs;
    } else {
      speed_ = v;
    }
  }
  // The speed is built up one step per millisecond and kept between calls, so the times passed in
  // must not go backwards. Steps stop at the duration; after that the clamp holds the value at to_
  // itself, which the exact comparison in Reached needs.
  double At(std::uint32_t elapsedMs) {
    if (eased_) {
      while (elapsedMs > steps_ && durationMs_ > steps_) {
        ++steps_;
        speed_ += acceleration_;
      }
    }
    double value = from_ + elapsedMs * speed_;
    if (speed_ > 0) value = std::min(value, to_);
    if (speed_ < 0) value = std::max(value, to_);
    return value;
  }

 private:
  double from_ = 0, to_ = 0;
  std::uint32_t durationMs_ = 0;
  bool eased_ = false;
  double speed_ = 0, acceleration_ = 0;
  std::uint32_t steps_ = 0;
};

// The state's tween time: the effect clock's milliseconds scaled by the state's effect speed and
// standing still while the state is paused. Under drawLock.
class StateTweenTime {
 public:
  void Advance(std::uint32_t elapsedMs, const ObjTweenState& t) {
    const std::uint32_t delta = elapsedMs - last_;
    // Updated during a pause as well, so the paused time is dropped and not added on resuming.
    // Adding up differences also means that a new speed affects only the time after it: 20 ms at
    // speed 2 add 40.
    last_ = elapsedMs;
    if (t.effectPaused == 0 && t.effectSpeed > 0) total_ += delta * t.effectSpeed;
  }
  std::uint32_t Ms() const {
    // Held at the largest 32-bit value, since converting a larger double would be undefined.
    return total_ >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(total_);
  }

 private:
  std::uint32_t last_ = 0;
  double total_ = 0;
};

class LayerSwapWorker : public EffectWorker {
 public:
  LayerSwapWorker(DisplayManager& m, int objNo, LayerSwapKind kind,
                  std::unique_ptr<ImageSurface> source)
      : EffectWorker(m), objNo_(objNo), kind_(kind), source_(std::move(source)) {}

  bool Superseded() const override {
    return S().tween.transformGen != gen_ || O().effect.layerSwapStop != 0;
  }
  std::uint32_t StepMs() const override {
    return kind_ == LayerSwapKind::Animation ? kAnimationStepMs : 0;
  }

  void Go() override {
    // Everything raised here is lowered again in End, so the two must stay in step.
    share_.Raise(O().effect);
    ObjTweenState& t = S().tween;
    ++t.runningTweens;
    ++t.transformTweenCount;
    target_ = TargetsOf(params_);
    t.transformTarget = {target_.x, target_.y, target_.w, target_.h, target_.angle};
    const TransformValues from = CurrentOf(S(), kind_);
    const std::uint32_t d = DurationMs();
    const std::uint8_t accel = params_.accelMode;
    x_ = EasedValue(from.x, target_.x, d, accel);
    y_ = EasedValue(from.y, target_.y, d, accel);
    w_ = EasedValue(from.w, target_.w, d, accel);
    h_ = EasedValue(from.h, target_.h, d, accel);
    angle_ = EasedAngle(from.angle, target_.angle, d, accel);
  }
  void Compute(std::uint32_t elapsedMs) override { elapsedMs_ = elapsedMs; }
  bool Reached() const override { return CurrentOf(S(), kind_) == target_; }
  void Write() override {
    // Time advances before any return below, so a skipped write loses nothing: the values are not
    // stored, still differ at the next call and are then computed for the later time.
    time_.Advance(elapsedMs_, S().tween);
    const std::uint32_t t = time_.Ms();
    const TransformValues v{x_.At(t), y_.At(t), w_.At(t), h_.At(t), angle_.At(t)};
    if (v == CurrentOf(S(), kind_) || !WorkerMayWrite(m_)) return;
    if (kind_ == LayerSwapKind::Animation) {
      Store(S(), kind_, v);
      S().transformChanged = 1;
    } else {
      const std::uint32_t now = EffectClockMs(m_);
      const bool renders = source_ != nullptr && IsLoaded(*source_);
      // After a rendering at 100 ms, one at 110 has to wait and one at 118 may go ahead. The first
      // rendering does not wait for the interval.
      if (renders && (O().dirty != 0 || (rendered_ && now - lastRenderMs_ < kRenderIntervalMs)))
        return;
      // Has to come before Store, which already overwrites the rectangles of a resize.
      InvalidateStatePicture(m_, S());
      Store(S(), kind_, v);
      RenderSource(kRunInterpolation);
      rendered_ = true;
      lastRenderMs_ = now;
    }
    O().dirty = 1;
    MarkWorkerDirty(m_);
  }
  void Finish() override {
    InvalidateStatePicture(m_, S());
    // Stored without regard to the easing or the rendering interval, so the last skipped write
    // cannot leave the state short of its targets.
    Store(S(), kind_, target_);
    if (kind_ == LayerSwapKind::Animation) S().transformChanged = 1;
    RenderSource(S().transformInterpolation);
    O().dirty = 1;
  }
  void End(EffectEnd how) override {
    // The values reached are rendered once more at the state's quality, unless the state was
    // emptied or taken by a newer transform worker meanwhile.
    if (how != EffectEnd::Finished && S().tween.transformGen == gen_ &&
        kind_ != LayerSwapKind::Animation) {
      RenderSource(S().transformInterpolation);
      O().dirty = 1;
      MarkWorkerDirty(m_);
    }
    ObjTweenState& t = S().tween;
    // The checks keep the counts from dropping below zero if they were reset during the run.
    if (t.transformTweenCount > 0) --t.transformTweenCount;
    if (t.runningTweens > 0) --t.runningTweens;
    share_.Lower(O().effect);
  }

 protected:
  void TakeRecord() override {
    state_.Choose(O());
    // Raising the state's number makes an older transform worker on the same state see itself as
    // superseded. The state must be chosen first, as the number belongs to it.
    gen_ = ++state_.Get().tween.transformGen;
  }

 private:
  DisplayObject& O() const { return m_.objArray[objNo_]; }
  // Looked up anew on each use, because the followed state can change from back to front during
  // the run.
  ObjState& S() const { return state_.Get(); }
  void RenderSource(int interpolation) {
    if (source_ == nullptr || !IsLoaded(*source_)) return;
    Render(m_, S(), kind_, *source_, interpolation);
    state_.PictureChanged();
  }

  int objNo_;
  LayerSwapKind kind_;
  std::unique_ptr<ImageSurface> source_;
  FollowedState state_;
  std::uint8_t gen_ = 0;
  RunningEffectShare share_;
  TransformValues target_;
  EasedValue x_, y_, w_, h_;
  EasedAngle angle_;
  StateTweenTime time_;
  std::uint32_t elapsedMs_ = 0;
  bool rendered_ = false;
  std::uint32_t lastRenderMs_ = 0;
};

}  // namespace

std::unique_ptr<EffectWorker> MakeLayerSwapWorker(DisplayManager& m, int objNo, LayerSwapKind kind,
                                                  std::unique_ptr<ImageSurface> source) {
  return std::make_unique<LayerSwapWorker>(m, objNo, kind, std::move(source));
}

// Takes the same steps as Finish without a worker. It leaves transformGen alone, so it does not by
// itself supersede a running worker.
void ApplyLayerSwapEnd(DisplayManager& m, ObjState& s, LayerSwapKind kind,
                       const EffectParams& targets, const ImageSurface* source) {
  InvalidateStatePicture(m, s);
  Store(s, kind, TargetsOf(targets));
  if (kind == LayerSwapKind::Animation) s.transformChanged = 1;
  if (source != nullptr && IsLoaded(*source)) Render(m, s, kind, *source, s.transformInterpolation);
}

}  // namespace ruvo
