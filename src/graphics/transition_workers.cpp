// The transition workers. The alpha and mask-move families are written once over their record:
// the screen effect for the full-screen transitions, one object's effect state for the object
// transitions; the colour and zoom families exist for the screen only.
#include "graphics/transition_workers.h"

#include <array>
#include <cmath>

namespace ruvo {
namespace {

// The progress a moving mask is drawn at.
constexpr std::uint8_t kMaskMoveProgress = 127;
// A colour flash shows the old picture until its middle, the new one from there.
constexpr std::uint8_t kColorFirstHalfProgress = 1;
constexpr int kLastFirstHalfStep = 127;

// What a worker copies from the parameters into its record at the go.
enum class RecordCopy { KindMaskTone, KindMask, Kind };

// The screen effect as the record of a full-screen transition (generation `transitionGen`).
class ScreenRecord : public EffectWorker {
 public:
  using EffectWorker::EffectWorker;
  bool Superseded() const override { return m_.screenEffect.transitionGen != gen_; }
  bool EndsWhenScreenComplete() const override { return true; }

 protected:
  ScreenEffect& R() const { return m_.screenEffect; }
  void TakeRecord() override { gen_ = ++m_.screenEffect.transitionGen; }
  // A running transition redraws the whole picture: nothing to mark.
  void MarkChanged() {}

  void GoRecord(RecordCopy copy) {
    ScreenEffect& e = R();
    ++e.runningWorkers;
    e.goneGen = gen_;
    m_.frame.screenEffectComplete = 0;
    m_.frame.screenEffectRunning = 1;
    e.kind = params_.kind;
    if (copy == RecordCopy::Kind) return;
    e.maskNo = static_cast<std::int16_t>(params_.maskNo);
    e.maskX = params_.maskX;
    e.maskY = params_.maskY;
    e.maskSharpness = params_.maskSharpness;
    if (copy == RecordCopy::KindMaskTone) SetTone(e, params_.tone);
  }

  // The end state when it is due: no transition, the whole screen redrawn. A transition committed
  // or running after this one owns the record by then and keeps it.
  void EndRecord(bool endStateDue) {
    ScreenEffect& e = R();
    const bool newerCommitted = e.transitionGen != gen_ && m_.frame.goFlag.load() != 0;
    if (endStateDue && e.goneGen == gen_ && !newerCommitted) {
      e.kind = EF_KIND_NONE;
      SetTone(e, Tone{});
      e.progress = kEffectDone;
      m_.transitionKind = kNoTransition;
      InvalidateScreenRect(m_, m_.screenRect);
      RequestFrameAtEffectEnd(m_);
    }
    if (e.runningWorkers > 0) --e.runningWorkers;
    if (e.goneGen == gen_) m_.frame.screenEffectRunning = 0;
  }

 private:
  std::uint8_t gen_ = 0;
};

// One object's effect state as the record of an object transition (generation `effectGen`).
class ObjectRecord : public EffectWorker {
 public:
  ObjectRecord(DisplayManager& m, int objNo) : EffectWorker(m), objNo_(objNo) {}
  bool Superseded() const override { return R().effectGen != gen_; }

 protected:
  ObjEffectState& R() const { return m_.objArray[objNo_].effect; }
  void TakeRecord() override { gen_ = ++R().effectGen; }
  void MarkChanged() { m_.objArray[objNo_].dirty = 1; }

  void GoRecord(RecordCopy) {
    ObjEffectState& e = R();
    share_.Raise(e);
    e.goneGen = gen_;
    e.kind = params_.kind;
    e.maskNo = static_cast<std::int16_t>(params_.maskNo);
    e.maskX = params_.maskX;
    e.maskY = params_.maskY;
    e.maskSharpness = params_.maskSharpness;
  }

  // The end state when it is due, unless a newer transition on the object went meanwhile.
  void EndRecord(bool endStateDue) {
    ObjEffectState& e = R();
    if (endStateDue && e.goneGen == gen_) {
      e.kind = EF_KIND_NONE;
      e.progress = kEffectDone;
      MarkChanged();
      RequestFrameAtEffectEnd(m_);
    }
    share_.Lower(e);
  }

 private:
  int objNo_;
  std::uint8_t gen_ = 0;
  RunningEffectShare share_;
};

bool EndedItself(EffectEnd how) { return how == EffectEnd::Reached || how == EffectEnd::Finished; }

// AllAlphaWorker, ObjAlphaWorker: the progress rises from its start to 255.
template <class Record>
class AlphaWorker : public Record {
 public:
  using Record::Record;
  void Go() override {
    this->GoRecord(RecordCopy::KindMaskTone);
    StartRamp();
  }
  void Compute(std::uint32_t elapsedMs) override { w_ = ramp_.At(elapsedMs); }
  bool Reached() const override { return this->R().progress == kEffectDone; }
  void Write() override {
    auto& e = this->R();
    if (!ProgressChanged(w_, e.progress) || !WorkerMayWrite(this->m_)) return;
    e.progress = ProgressOf(w_);
    WriteWithProgress();
    this->MarkChanged();
    MarkWorkerDirty(this->m_);
  }
  void Finish() override { this->R().progress = kEffectDone; }
  void End(EffectEnd how) override { this->EndRecord(EndedItself(how)); }

 protected:
  void StartRamp() {
    auto& e = this->R();
    const std::uint8_t s = StartProgress(e.progress);
    e.progress = s;
    ramp_ = ProgressRamp(s, this->DurationMs());
  }
  // What else a write of the progress carries.
  virtual void WriteWithProgress() {}

  ProgressRamp ramp_;
  std::int64_t w_ = 0;
};

// A mask moving from the parameters' start point to their end point.
class MaskMove {
 public:
  void Start(const EffectParams& p, std::uint32_t durationMs) {
    x_ = EasedValue(p.maskStartX, p.maskX, durationMs, p.accelMode);
    y_ = EasedValue(p.maskStartY, p.maskY, durationMs, p.accelMode);
  }
  void Compute(std::uint32_t elapsedMs) {
    x = x_.At(elapsedMs);
    y = y_.At(elapsedMs);
  }
  template <class Effect>
  static void PlaceAtStart(Effect& e, const EffectParams& p) {
    e.maskX = p.maskStartX;
    e.maskY = p.maskStartY;
  }
  template <class Effect>
  static void PlaceAtEnd(Effect& e, const EffectParams& p) {
    e.maskX = p.maskX;
    e.maskY = p.maskY;
  }

  std::int32_t x = 0, y = 0;

 private:
  EasedValue x_, y_;
};

// AllAlphaMskMoveWorker, ObjAlphaMskMoveWorker: the progress rises and the mask moves with it (its
// position is written only with a change of the progress).
template <class Record>
class AlphaMskMoveWorker : public AlphaWorker<Record> {
 public:
  using AlphaWorker<Record>::AlphaWorker;
  void Go() override {
    this->GoRecord(RecordCopy::KindMaskTone);
    MaskMove::PlaceAtStart(this->R(), this->params_);
    this->StartRamp();
    move_.Start(this->params_, this->DurationMs());
  }
  void Compute(std::uint32_t elapsedMs) override {
    AlphaWorker<Record>::Compute(elapsedMs);
    move_.Compute(elapsedMs);
  }
  void Finish() override {
    AlphaWorker<Record>::Finish();
    MaskMove::PlaceAtEnd(this->R(), this->params_);
  }

 private:
  void WriteWithProgress() override {
    this->R().maskX = move_.x;
    this->R().maskY = move_.y;
  }
  MaskMove move_;
};

// AllMskMoveWorker, ObjMskMoveWorker: the mask moves at a fixed progress of 127 and the worker
// ends when it arrives. Whenever it ends with one of the coordinates at its end (also superseded),
// the record gets its end state.
template <class Record>
class MskMoveWorker : public Record {
 public:
  using Record::Record;
  void Go() override {
    this->GoRecord(RecordCopy::KindMaskTone);
    MaskMove::PlaceAtStart(this->R(), this->params_);
    this->R().progress = kMaskMoveProgress;
    move_.Start(this->params_, this->DurationMs());
  }
  void Compute(std::uint32_t elapsedMs) override { move_.Compute(elapsedMs); }
  bool Reached() const override {
    return this->R().maskX == this->params_.maskX && this->R().maskY == this->params_.maskY;
  }
  void Write() override {
    auto& e = this->R();
    if ((move_.x == e.maskX && move_.y == e.maskY) || !WorkerMayWrite(this->m_)) return;
    e.maskX = move_.x;
    e.maskY = move_.y;
    this->MarkChanged();
    MarkWorkerDirty(this->m_);
  }
  void Finish() override { MaskMove::PlaceAtEnd(this->R(), this->params_); }
  void End(EffectEnd how) override {
    const auto& e = this->R();
    const bool oneAtEnd = e.maskX == this->params_.maskX || e.maskY == this->params_.maskY;
    this->EndRecord(how != EffectEnd::Shutdown && oneAtEnd);
  }

 private:
  MaskMove move_;
};

// The nine tone values of the screen effect in the order of `toneTargets`: light, value and sai,
// each red, green, blue.
constexpr std::array<std::int16_t, 9> kNeutralTone{0, 0, 0, 0, 0, 0, 100, 100, 100};

std::array<std::int16_t*, 9> ToneFields(ScreenEffect& e) {
  return {&e.lightR, &e.lightG, &e.lightB, &e.valueR, &e.valueG,
          &e.valueB, &e.saiR,   &e.saiG,   &e.saiB};
}

std::array<std::int16_t, 9> ToneValues(const Tone& t) {
  return {t.lightR, t.lightG, t.lightB, t.valueR, t.valueG, t.valueB, t.saiR, t.saiG, t.saiB};
}

// The colour ramp at progress w (0..255): every value with a target of its own rises from neutral
// towards the target until the middle and comes back to neutral at 255, never passing it.
void RampTone(ScreenEffect& e, int w) {
  const std::array<std::int16_t*, 9> fields = ToneFields(e);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int target = e.toneTargets[i];
    const int neutral = kNeutralTone[i];
    if (target == neutral) continue;
    const double span = target - neutral;
    const int previous = *fields[i];
    int value;
    if (w <= kLastFirstHalfStep) {
      value = static_cast<int>(std::trunc(span / 255 * (2 * w) + neutral));
    } else {
      const int d = 2 * w - 254;
      value = static_cast<int>(std::trunc(span - d * (span / 255) + neutral));
      if ((previous > neutral && value < neutral) || (previous < neutral && value > neutral))
        value = neutral;
    }
    *fields[i] = static_cast<std::int16_t>(value);
  }
}

// The values the ramp moves are back at neutral.
bool RampedToneNeutral(ScreenEffect& e) {
  const std::array<std::int16_t*, 9> fields = ToneFields(e);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (e.toneTargets[i] != kNeutralTone[i] && *fields[i] != kNeutralTone[i]) return false;
  }
  return true;
}

// AllAlphaColorWorker: a cross-fade under a colour swell.
class AllAlphaColorWorker : public AlphaWorker<ScreenRecord> {
 public:
  using AlphaWorker::AlphaWorker;
  void Go() override {
    GoRecord(RecordCopy::KindMask);
    R().toneTargets = ToneValues(params_.tone);
    StartRamp();
  }

 private:
  void WriteWithProgress() override { RampTone(R(), R().progress); }
};

// AllColorWorker: the old picture takes on the colour, then the new one loses it.
class AllColorWorker : public ScreenRecord {
 public:
  using ScreenRecord::ScreenRecord;
  void Go() override {
    GoRecord(RecordCopy::Kind);
    ScreenEffect& e = R();
    e.toneTargets = ToneValues(params_.tone);
    const std::uint8_t s = StartProgress(e.progress);
    e.progress = s;
    ramp_ = ProgressRamp(s, DurationMs());
  }
  void Compute(std::uint32_t elapsedMs) override { w_ = ProgressOf(ramp_.At(elapsedMs)); }
  bool Reached() const override { return R().progress == kEffectDone && RampedToneNeutral(R()); }
  void Write() override {
    if (w_ == lastW_ || !WorkerMayWrite(m_)) return;
    ScreenEffect& e = R();
    e.progress = w_ <= kLastFirstHalfStep ? kColorFirstHalfProgress : kEffectDone;
    RampTone(e, w_);
    lastW_ = w_;
    MarkWorkerDirty(m_);
  }
  void Finish() override {
    R().progress = kEffectDone;
    SetTone(R(), Tone{});
  }
  void End(EffectEnd how) override { EndRecord(EndedItself(how)); }

 private:
  ProgressRamp ramp_;
  int w_ = 0;
  int lastW_ = -1;
};

// AllAlphaZoomWorker: the zoom rectangle moves edge by edge from `zoomFrom` to `zoomTo` while the
// progress rises from 0.
class AllAlphaZoomWorker : public AlphaWorker<ScreenRecord> {
 public:
  using AlphaWorker::AlphaWorker;
  void Go() override {
    GoRecord(RecordCopy::KindMaskTone);
    ScreenEffect& e = R();
    e.zoomRect = params_.zoomFrom;
    e.progress = 0;
    const platform::Rect& from = params_.zoomFrom;
    const platform::Rect& to = params_.zoomTo;
    const std::uint32_t d = DurationMs();
    const std::uint8_t mode = params_.accelMode;
    edges_ = {EasedValue(from.left, to.left, d, mode), EasedValue(from.top, to.top, d, mode),
              EasedValue(from.right, to.right, d, mode),
              EasedValue(from.bottom, to.bottom, d, mode)};
  }
  void Compute(std::uint32_t elapsedMs) override {
    const std::uint32_t d = DurationMs();
    w_ = d == 0 ? 0 : static_cast<std::int64_t>(elapsedMs * 255.0 / d);
    zoom_ = {edges_[0].At(elapsedMs), edges_[1].At(elapsedMs), edges_[2].At(elapsedMs),
             edges_[3].At(elapsedMs)};
  }
  void Finish() override {
    AlphaWorker::Finish();
    R().zoomRect = params_.zoomTo;
  }

 private:
  void WriteWithProgress() override { R().zoomRect = zoom_; }
  std::array<EasedValue, 4> edges_;
  platform::Rect zoom_;
};

}  // namespace

std::unique_ptr<EffectWorker> MakeTransitionWorker(DisplayManager& m, TransitionWorkerKind kind) {
  switch (kind) {
    case TransitionWorkerKind::Alpha:
      return std::make_unique<AlphaWorker<ScreenRecord>>(m);
    case TransitionWorkerKind::AlphaColor:
      return std::make_unique<AllAlphaColorWorker>(m);
    case TransitionWorkerKind::Color:
      return std::make_unique<AllColorWorker>(m);
    case TransitionWorkerKind::AlphaMskMove:
      return std::make_unique<AlphaMskMoveWorker<ScreenRecord>>(m);
    case TransitionWorkerKind::MskMove:
      return std::make_unique<MskMoveWorker<ScreenRecord>>(m);
    case TransitionWorkerKind::AlphaZoom:
      return std::make_unique<AllAlphaZoomWorker>(m);
  }
  return nullptr;
}

std::unique_ptr<EffectWorker> MakeObjTransitionWorker(DisplayManager& m,
                                                      ObjTransitionWorkerKind kind, int objNo) {
  switch (kind) {
    case ObjTransitionWorkerKind::Alpha:
      return std::make_unique<AlphaWorker<ObjectRecord>>(m, objNo);
    case ObjTransitionWorkerKind::AlphaMskMove:
      return std::make_unique<AlphaMskMoveWorker<ObjectRecord>>(m, objNo);
    case ObjTransitionWorkerKind::MskMove:
      return std::make_unique<MskMoveWorker<ObjectRecord>>(m, objNo);
  }
  return nullptr;
}

}  // namespace ruvo
