/*
 * Switches program effects on and off for a head object and the group linked to it, and keeps the
 * counters tied to them balanced. ProgramEffectOn counts up only when the head was not already on;
 * TurnOff, through which the other three functions end effects, counts down only when it was.
 * progEFStarter joins the two halves: it is stored at the start and picks the counters to lower at
 * the end.
 */
#include "script/program_effects.h"

#include <atomic>

#include "graphics/program_effect.h"
#include "script/engine.h"

namespace ruvo {
namespace {

// A failed exchange reloads `left`, so the test runs again on the fresh value and a count that
// another thread brought to 0 is not pushed to -1.
void DecrementIfPositive(std::atomic<std::int32_t>& count) {
  std::int32_t left = count.load();
  while (left > 0 && !count.compare_exchange_weak(left, left - 1)) {
  }
}

// The object is drawn as it is again.
void LeaveEffect(DisplayObject& o) {
  o.effect.kind = EF_KIND_NONE;
  o.effect.progress = kEffectDone;
  o.dirty = 1;
}

// Ends the program effect of `head` (when it is on) and dissolves the group after it.
void TurnOff(Engine& engine, int head) {
  DisplayManager& m = engine.displayManager;
  DisplayObject& h = m.objArray[head];
  ObjEffectState& e = h.effect;
  const bool wasOn = e.kind == EF_KIND_PROG;
  if (wasOn) {
    StopClock(e.progEFClock);
    if (e.runningEffects > 0) --e.runningEffects;
    ++e.progAlphaGen;
    ++e.progMaskGen;
    LeaveEffect(h);
  }
  // Members directly follow their head, so the walk stops at the first object that is not linked.
  // The group dissolves even when the head had no effect on.
  for (int k = head + 1; k < m.objCount && m.objArray[k].groupLinked == 1; ++k) {
    m.objArray[k].groupLinked = 0;
    LeaveEffect(m.objArray[k]);
  }
  SetFrameFlags(m, frame_flag::kDrawPending | frame_flag::kFrameRequested);
  SetClockValue(m.frameClock, 1000);
  m.effectThreads.Notify();
  if (!wasOn) return;
  DecrementIfPositive(engine.sched.saveLoadLockCount);
  DecrementIfPositive(m.frame.progEffectOnCount);
  // LeaveEffect does not touch progEFStarter, so it still holds the slot that ProgramEffectOn
  // counted up.
  if (e.progEFStarter == 0) DecrementIfPositive(engine.input.skipLockCount);
  std::atomic<std::int32_t>& count = m.procEffects.procEffectCount[e.progEFStarter];
  DecrementIfPositive(count);
  if (count.load() == 0) m.procEffects.procEffectStop[e.progEFStarter] = 0;
}

}  // namespace

void ProgramEffectOn(Engine& engine, int head, std::uint16_t proc) {
  DisplayManager& m = engine.displayManager;
  ObjEffectState& e = m.objArray[head].effect;
  const bool wasOn = e.kind == EF_KIND_PROG;
  // A fade or mask move of the effect before ends; the workers count themselves off.
  ++e.progAlphaGen;
  ++e.progMaskGen;
  e.kind = EF_KIND_PROG;
  e.progress = 0;
  e.maskNo = -1;
  e.maskX = e.maskY = e.maskSharpness = 0;
  e.progEFSinceDisp = 1;
  if (!e.progEFClock.Running()) StartClock(e.progEFClock, 1);
  m.effectThreads.Notify();
  if (wasOn) return;
  ++e.runningEffects;
  // The remainder keeps the slot below kEffectProcessCount, as it indexes the per-process counters
  // here and in TurnOff.
  e.progEFStarter = static_cast<std::uint16_t>(proc % kEffectProcessCount);
  engine.sched.saveLoadLockCount.fetch_add(1);
  m.frame.progEffectOnCount.fetch_add(1);
  if (e.progEFStarter == 0) engine.input.skipLockCount.fetch_add(1);
  m.procEffects.procEffectCount[e.progEFStarter].fetch_add(1);
}

void ProgramEffectOff(Engine& engine, int n) {
  TurnOff(engine, ProgramEffectHead(engine.displayManager, n));
}

void FormProgramEffectGroup(Engine& engine, int lo, int hi) {
  DisplayManager& m = engine.displayManager;
  // Runs before the linking because TurnOff also unlinks the objects after k. With lo = 3 and hi =
  // 5, object 3 then becomes the head and 4 and 5 get groupLinked 1.
  for (int k = lo + 1; k <= hi; ++k) {
    if (m.objArray[k].effect.kind == EF_KIND_PROG) TurnOff(engine, k);
  }
  m.objArray[lo].groupLinked = 0;
  for (int k = lo + 1; k <= hi; ++k) m.objArray[k].groupLinked = 1;
}

void EndAllProgramEffects(Engine& engine) {
  DisplayManager& m = engine.displayManager;
  for (int n = 0; n < m.objCount; ++n) {
    if (m.objArray[n].effect.kind == EF_KIND_PROG) TurnOff(engine, n);
  }
}

}  // namespace ruvo
