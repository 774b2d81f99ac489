// The tween members of every display-object state: counts of the running tweens by property, the
// values they head for, and the generation counters by which a newer worker ends an older one.
#pragma once

#include <array>
#include <cstdint>

#include "platform/window.h"

namespace ruvo {

struct TransformTarget {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  double angle = 0;
};

struct ObjTweenState {
  std::uint16_t destTweenCount = 0;
  std::uint16_t srcTweenCount = 0;
  std::uint16_t alphaTweenCount = 0;
  std::uint16_t toneTweenCount = 0;
  std::uint16_t spinTweenCount = 0;
  std::uint16_t transformTweenCount = 0;
  platform::Rect destTarget;
  platform::Rect srcTarget;
  std::uint8_t alphaTarget = 0;
  std::array<std::int16_t, 9> toneTarget{};  // light R, G, B, value R, G, B, sai R, G, B
  double spinTarget = 0;
  TransformTarget transformTarget;
  std::uint8_t runningTweens = 0;
  std::uint8_t alphaGen = 0, srcGen = 0, destGen = 0, toneGen = 0;
  std::uint8_t animationGen = 0;
  std::uint8_t spinGen = 0;
  std::uint8_t transformGen = 0;
  double effectSpeed = 1.0;
  std::uint8_t effectPaused = 0;
  // Moves on whenever the counts above are set back to 0 without their workers (the state was
  // emptied, moved or copied): a worker lowers the counts at its end only when the epoch it counted
  // itself in is still the state's.
  std::uint32_t countEpoch = 0;
};

// The generations of every property move on: the workers on them stop at their next step.
inline void BumpPropertyGenerations(ObjTweenState& t) {
  ++t.alphaGen;
  ++t.srcGen;
  ++t.destGen;
  ++t.toneGen;
  ++t.spinGen;
  ++t.transformGen;
}

// Ends every tween on the state without its end values: their workers stop and the counts start
// again from 0.
inline void EndStateTweens(ObjTweenState& t) {
  BumpPropertyGenerations(t);
  t.destTweenCount = t.srcTweenCount = t.alphaTweenCount = 0;
  t.toneTweenCount = t.spinTweenCount = t.transformTweenCount = 0;
  t.runningTweens = 0;
  ++t.countEpoch;
}

}  // namespace ruvo
