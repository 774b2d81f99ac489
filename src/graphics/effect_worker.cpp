#include "graphics/effect_worker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/worker_protocol.h"

namespace ruvo {
namespace {

namespace flag = frame_flag;

// Nobody tells a waiting worker that the program stops (stopWorkers is a plain flag): it looks
// this often.
constexpr std::uint32_t kStopCheckMs = 50;
// An effect step of 0, or one that is negative as a signed value, leaves nothing to show on the
// way: such effects finish at once.
constexpr std::uint32_t kMaxEffectStepMs = std::numeric_limits<std::int32_t>::max();

bool Stopping(const DisplayManager& m) {
  return m.workers.Stopping() || m.effectThreads.Stopping();
}

bool MainProcessFastForward(const DisplayManager& m) {
  return m.mainProcessFastForward && m.mainProcessFastForward();
}

// What finishes a running effect at once: process 0 skipping, its process's stop flag, the
// compositor's report of a complete picture (full-screen transitions), or nothing to run through.
bool FinishesAtOnce(const DisplayManager& m, const EffectWorker& w) {
  const std::uint16_t p = w.Process();
  if (p == 0 && MainProcessFastForward(m)) return true;
  if (m.procEffects.procEffectStop[p].load() != 0) return true;
  if (w.EndsWhenScreenComplete() && m.frame.screenEffectComplete.load() != 0) return true;
  if (!w.RunsThroughDuration()) return false;
  const std::uint32_t stepMs = m.presentation.effectStepMs.load();
  return w.DurationMs() == 0 || stepMs == 0 || stepMs > kMaxEffectStepMs;
}

// A sleeping worker wakes early for what ends it at once.
bool WakesEarly(const DisplayManager& m, const EffectWorker& w) {
  return Stopping(m) || m.procEffects.procEffectStop[w.Process()].load() != 0 ||
         (w.Process() == 0 && MainProcessFastForward(m)) ||
         (w.EndsWhenScreenComplete() && m.frame.screenEffectComplete.load() != 0);
}

// Waits armed until the commit's go. True when the worker runs (counted, its start time in `t0`);
// false when it leaves without running: a newer worker took its record, or the program ends.
bool AwaitGo(DisplayManager& m, EffectWorker& w, std::uint32_t& t0) {
  std::uint32_t handOffs = m.frame.handOffCount.load();
  for (;;) {
    bool go = false;
    m.effectThreads.WaitFor(
        [&] {
          go = m.frame.goFlag.load() != 0;
          return go || Stopping(m) || m.frame.handOffCount.load() != handOffs;
        },
        kStopCheckMs);
    handOffs = m.frame.handOffCount.load();
    CountedLockHold hold(m.drawLock);
    const bool leaves = Stopping(m) || w.Superseded();
    if (!go && !leaves) continue;
    m.frame.armedWorkerCount.fetch_sub(1);
    if (!leaves) {
      if (w.CountsAsRunning()) {
        m.frame.runningEffectCount.fetch_add(1);
        m.procEffects.procEffectCount[w.Process()].fetch_add(1);
      }
      t0 = m.frame.effectStartMs.load();
      w.Go();
    }
    m.effectThreads.Notify();
    return !leaves;
  }
}

// One step under drawLock: the end conditions in their order, else the step's writes. The way the
// worker ends when one of them holds.
std::optional<EffectEnd> StepLocked(DisplayManager& m, EffectWorker& w) {
  if (Stopping(m)) return EffectEnd::Shutdown;
  if (w.Reached()) return EffectEnd::Reached;
  if (w.Superseded()) return EffectEnd::Superseded;
  if (FinishesAtOnce(m, w)) {
    w.Finish();
    return EffectEnd::Finished;
  }
  w.Write();
  return std::nullopt;
}

// The end under drawLock: the family's end state, then the counters; a process whose effects are
// all over loses its stop flag.
void EndLocked(DisplayManager& m, EffectWorker& w, EffectEnd how) {
  w.End(how);
  if (!w.CountsAsRunning()) return;
  m.frame.runningEffectCount.fetch_sub(1);
  // Not below 0: a process's count may have been cleared meanwhile (a new script context).
  std::atomic<std::int32_t>& count = m.procEffects.procEffectCount[w.Process()];
  std::int32_t left = count.load();
  while (left > 0 && !count.compare_exchange_weak(left, left - 1)) {
  }
  if (left <= 1) m.procEffects.procEffectStop[w.Process()] = 0;
}

void RunSteps(DisplayManager& m, EffectWorker& w, std::uint32_t t0) {
  for (;;) {
    w.Compute(EffectClockMs(m) - t0);
    {
      CountedLockHold hold(m.drawLock);
      if (const std::optional<EffectEnd> how = StepLocked(m, w)) {
        EndLocked(m, w, *how);
        return;
      }
    }
    const std::uint32_t stepMs = w.StepMs();
    m.effectThreads.WaitFor([&] { return WakesEarly(m, w); },
                            stepMs != 0 ? stepMs : m.presentation.effectStepMs.load());
  }
}

}  // namespace

EasedValue::EasedValue(std::int32_t from, std::int32_t to, std::uint32_t durationMs,
                       std::uint8_t accelMode)
    : from_(from), to_(to), durationMs_(durationMs), eased_(accelMode == 1 || accelMode == 2) {
  if (durationMs == 0) return;  // never stepped: such effects finish at once
  const double d = durationMs;
  const double v = (static_cast<double>(to) - from) / d;
  if (accelMode == 1) {
    acceleration_ = v / d;
  } else if (accelMode == 2) {
    speed_ = 2 * v;
    acceleration_ = (v - 2 * v) / d;
  } else {
    speed_ = v;
  }
}

std::int32_t EasedValue::At(std::uint32_t elapsedMs) {
  if (eased_) {
    while (elapsedMs > steps_ && durationMs_ > steps_) {
      ++steps_;
      speed_ += acceleration_;
    }
  }
  double value = from_ + std::trunc(elapsedMs * speed_);
  if (speed_ > 0) value = std::min(value, static_cast<double>(to_));
  if (speed_ < 0) value = std::max(value, static_cast<double>(to_));
  return static_cast<std::int32_t>(value);
}

std::uint32_t EffectClockMs(DisplayManager& m) {
  const double ms = ReadScaledClock(m.effectClock);
  if (!(ms >= 0 && ms < 1.8e19)) return 0;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

bool WorkerMayWrite(const DisplayManager& m) {
  const std::uint32_t flags = m.frameFlags.load();
  return (flags & flag::kDrawPending) == 0 || (flags & flag::kTickPending) != 0;
}

void MarkWorkerDirty(DisplayManager& m) { SetFrameFlags(m, flag::kWorkerDirty); }

void RequestFrameAtEffectEnd(DisplayManager& m) {
  std::uint32_t flags = m.frameFlags.load();
  while (!m.frameFlags.compare_exchange_weak(
      flags, (flags | flag::kFrameRequested) & ~flag::kWorkerDirty)) {
  }
  WakePaintThread(m);
}

void BeginArming(DisplayManager& m) {
  SetFrameFlags(m, flag::kDrawPending);
  ClearFrameFlags(m, flag::kFrameRequested);
  m.frame.drawChangePending = 1;
  m.frame.goFlag = 0;
}

bool HandOffEffectWorker(DisplayManager& m, std::unique_ptr<EffectWorker> worker) {
  std::shared_ptr<EffectWorker> shared(std::move(worker));
  m.frame.effectParamsPending = 1;
  if (!m.effectThreads.Start([&m, shared] { RunEffectWorker(m, *shared); })) {
    m.frame.effectParamsPending = 0;
    return false;
  }
  // The worker copies the parameters first thing, without drawLock.
  while (!m.effectThreads.WaitFor([&] { return m.frame.effectParamsPending.load() == 0; },
                                  kStopCheckMs)) {
  }
  return true;
}

void RunEffectWorker(DisplayManager& m, EffectWorker& w) {
  CountedWorker counted(m.workers);
  // The hand-off: the command holds drawLock and waits for effectParamsPending to clear.
  m.frame.armedWorkerCount.fetch_add(1);
  w.TakeOver(m.effectParams);
  m.procEffects.procEffectStop[w.Process()] = 0;
  m.frame.handOffCount.fetch_add(1);
  m.frame.effectParamsPending = 0;
  m.effectThreads.Notify();

  std::uint32_t t0 = 0;
  if (!AwaitGo(m, w, t0)) return;
  RunSteps(m, w, t0);
  m.effectThreads.Notify();
  WakeScript(m);  // a wait for the process's effects may end now
}

void StopEffectWorkers(DisplayManager& m) { m.effectThreads.StopAll(); }

}  // namespace ruvo
