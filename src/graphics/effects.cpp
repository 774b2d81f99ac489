/*
 * Copies a screen effect's tone fields to and from a Tone, and reads or resets the atomic effect
 * counters without taking drawLock itself.
 */
#include "graphics/effects.h"

#include "graphics/display_manager.h"

namespace ruvo {

Tone ToneOf(const ScreenEffect& e) {
  return {e.lightR, e.lightG, e.lightB, e.valueR, e.valueG, e.valueB, e.saiR, e.saiG, e.saiB};
}

void SetTone(ScreenEffect& e, const Tone& t) {
  e.lightR = t.lightR, e.lightG = t.lightG, e.lightB = t.lightB;
  e.valueR = t.valueR, e.valueG = t.valueG, e.valueB = t.valueB;
  e.saiR = t.saiR, e.saiG = t.saiG, e.saiB = t.saiB;
}

bool IsScreenEffectRunning(const DisplayManager& m) {
  return m.frame.screenEffectRunning.load() != 0;
}

std::int32_t ProgEffectOnCount(const DisplayManager& m) { return m.frame.progEffectOnCount.load(); }

std::int32_t ProcEffectCount(const DisplayManager& m, std::uint16_t process) {
  // A number past the table counts as no effects, so 256 gives 0 instead of an index past the end.
  return process < kEffectProcessCount ? m.procEffects.procEffectCount[process].load() : 0;
}

void StopAllProcessEffects(DisplayManager& m) {
  // All flags are set before Notify, so a woken worker already finds its own.
  for (std::atomic<std::uint8_t>& stop : m.procEffects.procEffectStop) stop = 1;
  m.effectThreads.Notify();
}

void ClearProcessEffects(DisplayManager& m, std::uint16_t process) {
  if (process >= kEffectProcessCount) return;
  m.procEffects.procEffectCount[process] = 0;
  m.procEffects.procEffectStop[process] = 0;
}

}  // namespace ruvo
