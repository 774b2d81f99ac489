#include "graphics/shake.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "graphics/compositor.h"
#include "graphics/followed_state.h"
#include "graphics/load_state.h"

namespace ruvo {
namespace {

// Both shakes step every millisecond.
constexpr std::uint32_t kShakeStepMs = 1;
constexpr int kMaxPointsPerStep = 4096;

// From `from` toward `to` in `stepMs`: the part of the way `elapsedMs` has covered, not past `to`.
std::int32_t Along(std::int32_t from, std::int32_t to, std::uint64_t elapsedMs,
                   std::uint32_t stepMs) {
  if (stepMs == 0 || elapsedMs >= stepMs) return to;
  const std::int64_t way = static_cast<std::int64_t>(to) - from;
  return static_cast<std::int32_t>(from + way * static_cast<std::int64_t>(elapsedMs) /
                                              static_cast<std::int64_t>(stepMs));
}

// The milliseconds since the go as 64 bits: the 32-bit readings wrap after 49 days, an endless
// shake goes on.
class ShakeTime {
 public:
  void Advance(std::uint32_t elapsedMs) {
    total_ += static_cast<std::uint32_t>(elapsedMs - last_);
    last_ = elapsedMs;
  }
  std::uint64_t Ms() const { return total_; }

 private:
  std::uint32_t last_ = 0;
  std::uint64_t total_ = 0;
};

class ScreenShakeWorker : public EffectWorker {
 public:
  ScreenShakeWorker(DisplayManager& m, ShakeSchedule schedule)
      : EffectWorker(m), path_(std::move(schedule)) {}
  bool Superseded() const override { return m_.screenEffect.shakeGen != gen_; }
  bool CountsAsRunning() const override { return !path_.Endless(); }
  bool RunsThroughDuration() const override { return false; }
  std::uint32_t StepMs() const override { return kShakeStepMs; }

  void Go() override {
    ++m_.screenEffect.runningWorkers;
    showsPicture_ = params_.shakeScreenBrush != 0;
    path_.Start();
  }
  void Compute(std::uint32_t elapsedMs) override { time_.Advance(elapsedMs); }
  bool Reached() const override { return path_.Played(); }
  void Write() override {
    const ShakePoint p = path_.At(time_.Ms());
    const CountedLockHold present(m_.presentLock);
    if (p.x == m_.pictureOffsetX && p.y == m_.pictureOffsetY) return;
    m_.pictureOffsetX = p.x;
    m_.pictureOffsetY = p.y;
    m_.shakeShowsPicture = showsPicture_ ? 1 : 0;
    PresentWhenAlone();
  }
  // The end state is rest, whatever ends the shake.
  void Finish() override {}
  void End(EffectEnd) override {
    {
      const CountedLockHold present(m_.presentLock);
      const bool moved = m_.pictureOffsetX != 0 || m_.pictureOffsetY != 0;
      m_.pictureOffsetX = m_.pictureOffsetY = 0;
      if (moved) PresentWhenAlone();
    }
    if (m_.screenEffect.runningWorkers > 0) --m_.screenEffect.runningWorkers;
  }

 protected:
  void TakeRecord() override { gen_ = ++m_.screenEffect.shakeGen; }

 private:
  // The last composed frame at the offset, unless other effects of the process run: their frames
  // carry the offset then. presentLock held.
  void PresentWhenAlone() {
    const std::int32_t others =
        ProcEffectCount(m_, Process()) - (CountsAsRunning() ? std::int32_t{1} : std::int32_t{0});
    if (others <= 0) RepaintFrame(m_, true);
  }

  ShakePath path_;
  ShakeTime time_;
  std::uint8_t gen_ = 0;
  bool showsPicture_ = false;
};

class ObjShakeWorker : public EffectWorker {
 public:
  ObjShakeWorker(DisplayManager& m, int objNo, ShakeSchedule schedule)
      : EffectWorker(m), objNo_(objNo), path_(std::move(schedule)) {}
  // A newer shake or destination tween of the state, or StopEffectLS on the object.
  bool Superseded() const override {
    return S().tween.destGen != gen_ || O().effect.layerSwapStop != 0;
  }
  bool CountsAsRunning() const override { return !path_.Endless(); }
  bool RunsThroughDuration() const override { return false; }
  std::uint32_t StepMs() const override { return kShakeStepMs; }

  void Go() override {
    share_.Raise(O().effect);
    ObjTweenState& t = S().tween;
    ++t.runningTweens;
    rest_ = S().destRect;
    ++t.destTweenCount;
    t.destTarget = rest_;  // a save taken meanwhile keeps the rest position
    path_.Start();
  }
  void Compute(std::uint32_t elapsedMs) override { time_.Advance(elapsedMs); }
  // Played, and no script change or tick frame is pending: the rest position never falls into
  // the same frame as the last shaken one.
  bool Reached() const override {
    return path_.Played() &&
           !TestFrameFlags(m_, frame_flag::kDrawPending | frame_flag::kTickPending);
  }
  void Write() override {
    if (path_.Played()) return;
    const ShakePoint p = path_.At(time_.Ms());
    if (p == applied_ || !WorkerMayWrite(m_)) return;
    InvalidateStatePicture(m_, S());
    S().destRect = Moved(p);
    applied_ = p;
    O().dirty = 1;
    MarkWorkerDirty(m_);
  }
  void Finish() override {}
  void End(EffectEnd) override {
    ObjTweenState& t = S().tween;
    if (t.destTweenCount > 0) --t.destTweenCount;
    // The rectangle goes back to rest unless the state took another picture meanwhile.
    if (t.destGen == gen_ || S().image == state_.Image()) {
      InvalidateStatePicture(m_, S());
      S().destRect = rest_;
      O().dirty = 1;
      RequestFrameAtEffectEnd(m_);
    }
    if (t.runningTweens > 0) --t.runningTweens;
    share_.Lower(O().effect);
  }

 protected:
  void TakeRecord() override {
    state_.Choose(O());
    gen_ = ++state_.Get().tween.destGen;
  }

 private:
  DisplayObject& O() const { return m_.objArray[objNo_]; }
  ObjState& S() const { return state_.Get(); }
  platform::Rect Moved(ShakePoint p) const {
    return {rest_.left + p.x, rest_.top + p.y, rest_.right + p.x, rest_.bottom + p.y};
  }

  int objNo_;
  ShakePath path_;
  ShakeTime time_;
  FollowedState state_;
  std::uint8_t gen_ = 0;
  RunningEffectShare share_;
  platform::Rect rest_;
  ShakePoint applied_;
};

}  // namespace

ShakeSchedule ShakeSchedule::FromList(std::vector<ShakeStep> steps) {
  ShakeSchedule s;
  s.list_ = std::move(steps);
  return s;
}

ShakeSchedule ShakeSchedule::Generated(std::int32_t a, std::uint32_t periodX, std::int32_t c,
                                       std::uint32_t periodY, std::uint32_t totalMs) {
  ShakeSchedule s;
  s.generated_ = true;
  s.x_.amplitude = 2 * static_cast<std::int64_t>(a);
  s.y_.amplitude = 2 * static_cast<std::int64_t>(c);
  // A counter at or above a period of 0 changes the axis every millisecond.
  s.x_.period = std::max<std::uint64_t>(periodX, 1);
  s.y_.period = std::max<std::uint64_t>(periodY, 1);
  s.endless_ = static_cast<std::int32_t>(totalMs) < 0;
  s.totalMs_ = s.endless_ ? std::numeric_limits<std::uint64_t>::max() : totalMs;
  return s;
}

void ShakeSchedule::Axis::Change() {
  std::int64_t v = 0;
  switch (phase) {
    case 0:
      v = amplitude / 2;
      phase = 2;
      break;
    case 1:
      v = amplitude;
      phase = 2;
      break;
    default:
      v = -amplitude;
      phase = 1;
      break;
  }
  value = static_cast<std::int32_t>(v);
}

std::optional<ShakeStep> ShakeSchedule::Next() {
  if (!generated_) {
    if (nextInList_ >= list_.size()) return std::nullopt;
    return list_[nextInList_++];
  }
  // The next change of either axis: the next multiple of its period.
  std::uint64_t at = std::numeric_limits<std::uint64_t>::max();
  for (const Axis* axis : {&x_, &y_}) {
    if (axis->amplitude != 0) at = std::min(at, (lastChangeMs_ / axis->period + 1) * axis->period);
  }
  if (at == std::numeric_limits<std::uint64_t>::max() || at > totalMs_) return std::nullopt;
  for (Axis* axis : {&x_, &y_}) {
    if (axis->amplitude != 0 && at % axis->period == 0) axis->Change();
  }
  const ShakeStep step{static_cast<std::uint32_t>(at - lastChangeMs_), x_.value, y_.value};
  lastChangeMs_ = at;
  return step;
}

void ShakePath::Start() {
  current_ = schedule_.Next();
  from_ = {};
  stepStartMs_ = 0;
}

ShakePoint ShakePath::At(std::uint64_t elapsedMs) {
  // A jump of the clock over many points passes them over several steps, each holding drawLock
  // briefly.
  for (int passed = 0; current_ && passed < kMaxPointsPerStep; ++passed) {
    const ShakeStep& s = *current_;
    const ShakePoint target{s.targetX, s.targetY};
    const std::uint64_t inStep = elapsedMs > stepStartMs_ ? elapsedMs - stepStartMs_ : 0;
    const ShakePoint p{Along(from_.x, s.targetX, inStep, s.stepMs),
                       Along(from_.y, s.targetY, inStep, s.stepMs)};
    if (!(p == target)) return p;
    // Reached: a point where the shake already stood takes no time.
    if (!(from_ == target)) stepStartMs_ += s.stepMs;
    from_ = target;
    current_ = schedule_.Next();
  }
  return from_;
}

std::unique_ptr<EffectWorker> MakeScreenShakeWorker(DisplayManager& m, ShakeSchedule schedule) {
  return std::make_unique<ScreenShakeWorker>(m, std::move(schedule));
}

std::unique_ptr<EffectWorker> MakeObjShakeWorker(DisplayManager& m, int objNo,
                                                 ShakeSchedule schedule) {
  return std::make_unique<ObjShakeWorker>(m, objNo, std::move(schedule));
}

}  // namespace ruvo
