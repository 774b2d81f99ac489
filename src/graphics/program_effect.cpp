/*
 * Animates an object's opacity or mask position on a thread of its own. StartProgramEffectWorker
 * records the start values under the caller's drawLock, takes a new generation and launches Run,
 * which in each pass takes drawLock, checks whether to end, writes the values for the elapsed time
 * and then waits unlocked. The head's effect state is shared: a changed generation ends an older
 * worker, and progWorkers rises before the launch and falls as the worker ends.
 */
#include "graphics/program_effect.h"

#include <algorithm>
#include <cmath>

#include "base/worker_protocol.h"
#include "graphics/effect_worker.h"

namespace ruvo {
namespace {

// The workers step every millisecond.
constexpr std::uint32_t kProgramEffectStepMs = 1;

struct ProgramEffectRun {
  DisplayManager& m;
  int head;
  ProgramEffectWorker kind;
  ProgramEffectMove move;
  std::uint8_t gen;
  std::uint32_t t0;
  // Fades: the start opacity and the change per millisecond. Moves: the eased coordinates.
  std::int32_t a0 = 0;
  double rate = 0;
  EasedValue x, y;

  ObjEffectState& R() const { return m.objArray[head].effect; }
  // The remainder keeps the number a valid index into procEffectStop.
  std::uint16_t Process() const {
    return static_cast<std::uint16_t>(move.starterProc % kEffectProcessCount);
  }
  // Fades and mask moves have separate generations, so one of each can run on the same head. A
  // superseded worker ends without jumping to its target.
  bool Superseded() const {
    return (kind == ProgramEffectWorker::AlphaFade ? R().progAlphaGen : R().progMaskGen) != gen;
  }
  bool Reached() const {
    const ObjEffectState& e = R();
    return kind == ProgramEffectWorker::AlphaFade ? e.progress == move.targetAlpha
                                                  : e.maskX == move.maskX && e.maskY == move.maskY;
  }
  bool FinishesAtOnce() const {
    const std::uint16_t p = Process();
    return (p == 0 && m.mainProcessFastForward && m.mainProcessFastForward()) ||
           m.procEffects.procEffectStop[p].load() != 0 || move.durationMs <= 0;
  }
  bool Stopping() const { return m.workers.Stopping() || m.effectThreads.Stopping(); }

  // Under drawLock: the target at once, with a frame to show it.
  void Finish() {
    ObjEffectState& e = R();
    if (kind == ProgramEffectWorker::AlphaFade) {
      e.progress = move.targetAlpha;
    } else {
      e.maskX = move.maskX;
      e.maskY = move.maskY;
    }
    m.objArray[head].dirty = 1;
    RequestFrameAtEffectEnd(m);
  }

  // Under drawLock: the values `elapsed` after the start, where they changed, through the gate.
  void Step(std::uint32_t elapsed) {
    ObjEffectState& e = R();
    if (kind == ProgramEffectWorker::AlphaFade) {
      // Worked out from the start value, so late passes add no drift: 200 to 100 in 50 ms has rate
      // -2 and gives 180 at 10 ms. At 60 ms the sum is 80, which the clamp below holds at 100.
      std::int64_t a = a0 + static_cast<std::int64_t>(std::trunc(elapsed * rate));
      if (static_cast<std::uint8_t>(a) == e.progress || !WorkerMayWrite(m)) return;
      a = rate > 0 ? std::min<std::int64_t>(a, move.targetAlpha)
                   : std::max<std::int64_t>(a, move.targetAlpha);
      e.progress = static_cast<std::uint8_t>(a);
    } else {
      const std::int32_t nx = x.At(elapsed);
      const std::int32_t ny = y.At(elapsed);
      if ((nx == e.maskX && ny == e.maskY) || !WorkerMayWrite(m)) return;
      e.maskX = nx;
      e.maskY = ny;
    }
    m.objArray[head].dirty = 1;
    MarkWorkerDirty(m);
  }

  void Run() {
    CountedWorker counted(m.workers);
    for (;;) {
      // Unsigned subtraction stays right when the 32-bit clock wraps.
      const std::uint32_t elapsed = EffectClockMs(m) - t0;
      {
        CountedLockHold hold(m.drawLock);
        bool ends = Stopping() || Superseded() || Reached();
        if (!ends && FinishesAtOnce()) {
          Finish();
          ends = true;
        }
        if (ends) {
          ObjEffectState& e = R();
          if (e.progWorkers > 0) --e.progWorkers;
          break;
        }
        Step(elapsed);
      }
      const std::uint16_t p = Process();
      // drawLock is free during the wait. A process stop or fast-forward cuts it short, and the
      // next pass then jumps to the target.
      m.effectThreads.WaitFor(
          [&] {
            return Stopping() || m.procEffects.procEffectStop[p].load() != 0 ||
                   (p == 0 && m.mainProcessFastForward && m.mainProcessFastForward());
          },
          kProgramEffectStepMs);
    }
    m.effectThreads.Notify();
    WakeScript(m);  // a wait for the object's program effects may end now
  }
};

}  // namespace

// With 4 and 5 linked and 3 not, 5 gives 3; object 0 ends the walk even if linked.
int ProgramEffectHead(const DisplayManager& m, int n) {
  while (n > 0 && m.objArray[n].groupLinked == 1) --n;
  return n;
}

bool StartProgramEffectWorker(DisplayManager& m, int head, ProgramEffectWorker kind,
                              const ProgramEffectMove& move) {
  ObjEffectState& e = m.objArray[head].effect;
  std::uint8_t& genOfKind = kind == ProgramEffectWorker::AlphaFade ? e.progAlphaGen : e.progMaskGen;
  auto run = std::make_shared<ProgramEffectRun>(
      ProgramEffectRun{m, head, kind, move, ++genOfKind, EffectClockMs(m), 0, 0.0, {}, {}});
  const std::uint32_t d = move.durationMs <= 0 ? 0 : static_cast<std::uint32_t>(move.durationMs);
  if (kind == ProgramEffectWorker::AlphaFade) {
    run->a0 = e.progress;
    run->rate = d == 0 ? 0 : (static_cast<double>(move.targetAlpha) - e.progress) / d;
  } else {
    run->x = EasedValue(e.maskX, move.maskX, d, move.accelMode);
    run->y = EasedValue(e.maskY, move.maskY, d, move.accelMode);
  }
  // A stop left set from earlier would make the new worker jump to its target in its first pass.
  m.procEffects.procEffectStop[run->Process()] = 0;
  ++e.progWorkers;
  // The closure shares ownership of the run, which must outlive this call. On failure no worker
  // will lower the count, so it is lowered here.
  if (!m.effectThreads.Start([run] { run->Run(); })) {
    --e.progWorkers;
    return false;
  }
  return true;
}

}  // namespace ruvo
