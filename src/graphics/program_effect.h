// Program effects: the script drives the opacity and the mask position of one object, or of a
// group headed by it, through the head's effect state (kind EF_KIND_PROG). Besides the values the
// script sets, a fade of the opacity and a move of the mask run as workers that start at once
// (no commit releases them) and are not counted as running effects; ProgEFWait waits for them.
#pragma once

#include <cstdint>

#include "graphics/display_manager.h"

namespace ruvo {

// The object whose effect state a program effect of object n uses: n, or, while n is linked to
// the objects before it, the nearest of them that is not linked. n must be one of the objects.
int ProgramEffectHead(const DisplayManager& m, int n);

// What a program-effect worker animates, with its target (the opacity, or the mask's end point)
// and its duration; a duration of 0 or below reaches the target at once.
struct ProgramEffectMove {
  std::uint16_t starterProc = 0;
  std::int32_t durationMs = 0;
  std::uint8_t targetAlpha = 0;       // fades
  std::int32_t maskX = 0, maskY = 0;  // mask moves
  std::uint8_t accelMode = 0;         // mask moves: the easing
};

enum class ProgramEffectWorker : std::uint8_t {
  AlphaFade,  // ProgEFAlphaFadeWorker: the opacity to its target (progAlphaGen)
  MaskMove,   // ProgEFMskMoveWorker: the mask position to its target, eased (progMaskGen)
};

// Under drawLock: takes the head's generation of the kind (a running worker of it ends), counts the
// worker in the head's progWorkers and starts it on a thread of its own, its clock starting now.
// False when no thread could be made: nothing changed but the generation.
bool StartProgramEffectWorker(DisplayManager& m, int head, ProgramEffectWorker kind,
                              const ProgramEffectMove& move);

}  // namespace ruvo
