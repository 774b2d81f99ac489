// The effect framework every timed visual effect shares: a command arms a worker on a thread of its
// own, the worker copies the parameters, waits armed until the next commit releases every armed
// worker at one start time, runs its steps (progress and easing against effectClock), and ends:
// at its end, at once (skip, a stop flag, the compositor's report, no duration), superseded by a
// newer worker on its record, or at shutdown. What a family changes is its own class.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "graphics/display_manager.h"
#include "graphics/effects.h"

namespace ruvo {

// How a worker's run ended.
enum class EffectEnd : std::uint8_t {
  Reached,     // its record reached the end
  Finished,    // it finished at once: the record was given its end values
  Superseded,  // a newer worker took the record
  Shutdown,    // the program ends
};

// The start progress of a progress-driven worker: 0 when the record is done, else 255 - progress
// (a superseded effect's successor goes on from where it stopped, mirrored).
constexpr std::uint8_t StartProgress(std::uint8_t progress) {
  return progress == kEffectDone ? 0 : static_cast<std::uint8_t>(255 - progress);
}

// w = s + trunc(E * (255.0 / D)): the factor is taken once at the go.
class ProgressRamp {
 public:
  ProgressRamp() = default;
  ProgressRamp(std::uint8_t start, std::uint32_t durationMs)
      : start_(start), factor_(durationMs == 0 ? 0 : 255.0 / durationMs) {}
  std::int64_t At(std::uint32_t elapsedMs) const {
    return start_ + static_cast<std::int64_t>(elapsedMs * factor_);
  }

 private:
  std::uint8_t start_ = 0;
  double factor_ = 0;
};

// The progress a ramp value stands for: at most 255.
constexpr std::uint8_t ProgressOf(std::int64_t w) {
  return w >= kEffectDone ? kEffectDone : static_cast<std::uint8_t>(w < 0 ? 0 : w);
}
// Whether a ramp value needs a write: its low byte differs from the stored progress.
constexpr bool ProgressChanged(std::int64_t w, std::uint8_t stored) {
  return static_cast<std::uint8_t>(w) != stored;
}

// A value moving from `from` to `to` in `durationMs` by the easing of `accelMode`: 1 eases in, 2
// eases out, others move linearly. The speed of the easing modes gathers its acceleration once per
// elapsed millisecond, in double precision; the value stops at `to`.
class EasedValue {
 public:
  EasedValue() = default;
  EasedValue(std::int32_t from, std::int32_t to, std::uint32_t durationMs, std::uint8_t accelMode);
  // The value `elapsedMs` after the start; calls come with non-decreasing times.
  std::int32_t At(std::uint32_t elapsedMs);
  std::int32_t End() const { return to_; }

 private:
  std::int32_t from_ = 0;
  std::int32_t to_ = 0;
  std::uint32_t durationMs_ = 0;
  bool eased_ = false;
  double speed_ = 0;
  double acceleration_ = 0;
  std::uint32_t steps_ = 0;
};

// One family's work on its record. RunEffectWorker calls these in the order of a worker's life;
// all but TakeOver and Compute run with drawLock held.
class EffectWorker {
 public:
  explicit EffectWorker(DisplayManager& m) : m_(m) {}
  virtual ~EffectWorker() = default;
  EffectWorker(const EffectWorker&) = delete;
  EffectWorker& operator=(const EffectWorker&) = delete;

  // The hand-off (the command holds drawLock): keeps the parameters, takes the record by raising
  // its generation.
  void TakeOver(const EffectParams& params) {
    params_ = params;
    TakeRecord();
  }
  // A newer worker took the record.
  virtual bool Superseded() const = 0;
  // The go: counts itself on the record, copies the parameters into it, takes the start values.
  virtual void Go() = 0;
  // Outside the lock: the values of the step `elapsedMs` after the go.
  virtual void Compute(std::uint32_t elapsedMs) = 0;
  // The record has reached its end.
  virtual bool Reached() const = 0;
  // Writes the step's values that changed, through the write gate.
  virtual void Write() = 0;
  // The record takes its end values at once.
  virtual void Finish() = 0;
  // Writes the end state where the family's rule asks for it and counts itself off the record.
  virtual void End(EffectEnd how) = 0;
  // The compositor's report of a complete new picture ends it at once.
  virtual bool EndsWhenScreenComplete() const { return false; }
  // Whether it counts as a running effect (of its process and of all), which waits wait for.
  virtual bool CountsAsRunning() const { return true; }
  // Whether it runs through a duration on the effect step: without one it finishes at once.
  virtual bool RunsThroughDuration() const { return true; }
  // Milliseconds between two steps; 0 for the presentation's effect step.
  virtual std::uint32_t StepMs() const { return 0; }

  const EffectParams& Params() const { return params_; }
  std::uint16_t Process() const {
    return static_cast<std::uint16_t>(params_.starterProc % kEffectProcessCount);
  }
  // The duration; 0 for a negative one (such an effect finishes at once).
  std::uint32_t DurationMs() const {
    return params_.durationMs <= 0 ? 0 : static_cast<std::uint32_t>(params_.durationMs);
  }

 protected:
  virtual void TakeRecord() = 0;

  DisplayManager& m_;
  EffectParams params_;
};

// The effect clock in whole milliseconds (its scaled reading, truncated), as a 32-bit pattern.
std::uint32_t EffectClockMs(DisplayManager& m);

// The write gate (drawLock held): workers write only while no script change waits for a frame, or
// the waiting frame is the tick's.
bool WorkerMayWrite(const DisplayManager& m);
// After a worker's write (drawLock held): workers changed something since the last frame.
void MarkWorkerDirty(DisplayManager& m);
// At a worker's end state (drawLock held): a frame is requested and workerDirty cleared together.
void RequestFrameAtEffectEnd(DisplayManager& m);

// What every arming command does first, with drawLock held: the frame flags of a drawing command
// (drawPending, the untaken frame request cancelled, drawChangePending) and goFlag cleared, so
// that its workers wait for the next commit. The command then fills `effectParams` (the fields it
// does not fill keep what an earlier command left) and hands off its workers.
void BeginArming(DisplayManager& m);
// Starts `worker` on a thread of its own and returns once it has copied `effectParams`; drawLock
// held. False when no thread could be made: nothing was armed and nothing waits.
bool HandOffEffectWorker(DisplayManager& m, std::unique_ptr<EffectWorker> worker);
// ArmEffectWorker: under drawLock, BeginArming, `fill` on the parameters and one hand-off.
template <class Fill>
bool ArmEffectWorker(DisplayManager& m, Fill&& fill, std::unique_ptr<EffectWorker> worker) {
  CountedLockHold hold(m.drawLock);
  BeginArming(m);
  fill(m.effectParams);
  return HandOffEffectWorker(m, std::move(worker));
}

// Runs a worker through its life on the calling thread (the body of its thread).
void RunEffectWorker(DisplayManager& m, EffectWorker& worker);

// Ends every effect worker and waits for their threads (shutdown, and before the engine goes).
void StopEffectWorkers(DisplayManager& m);

}  // namespace ruvo
