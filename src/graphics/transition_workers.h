// The workers of the full-screen transitions, which animate the display manager's screen effect,
// and of the object transitions, which animate one object's effect state (the head's, for a
// group). The compositor draws what they leave in the records.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/effect_worker.h"

namespace ruvo {

enum class TransitionWorkerKind : std::uint8_t {
  Alpha,         // AllAlphaWorker: progress; kind, mask and tone fixed at the go
  AlphaColor,    // AllAlphaColorWorker: progress, and the tone out to its targets and back
  Color,         // AllColorWorker: the tone out and back; progress 1, then 255 from the middle
  AlphaMskMove,  // AllAlphaMskMoveWorker: progress and the mask position
  MskMove,       // AllMskMoveWorker: the mask position; progress fixed at 127
  AlphaZoom,     // AllAlphaZoomWorker: progress and the zoom rectangle
};

enum class ObjTransitionWorkerKind : std::uint8_t {
  Alpha,         // ObjAlphaWorker
  AlphaMskMove,  // ObjAlphaMskMoveWorker
  MskMove,       // ObjMskMoveWorker
};

std::unique_ptr<EffectWorker> MakeTransitionWorker(DisplayManager& m, TransitionWorkerKind kind);
// A worker on object `objNo`, which must be one of the manager's objects.
std::unique_ptr<EffectWorker> MakeObjTransitionWorker(DisplayManager& m,
                                                      ObjTransitionWorkerKind kind, int objNo);

}  // namespace ruvo
