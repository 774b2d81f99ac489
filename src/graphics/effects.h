// The effect records the compositor reads: the effect fields of every display object, the display
// manager's full-screen effect record, the effect kinds, and the shared state through which the
// effect workers start together at a commit.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/window.h"
#include "base/clock.h"

namespace ruvo {

constexpr std::uint8_t EF_KIND_NONE = 0;
constexpr std::uint8_t EF_KIND_ALPHA = 1;      // blend by progress
constexpr std::uint8_t EF_KIND_MSK = 2;        // blend through a mask slot
constexpr std::uint8_t EF_KIND_MSK_COLOR = 3;  // screen only: mask blend with the tone
constexpr std::uint8_t EF_KIND_ZOOM = 4;  // screen only: the new picture grows out of a rectangle
constexpr std::uint8_t EF_KIND_ZOOM_BAK =
    5;                                     // screen only: the old picture shrinks into a rectangle
constexpr std::uint8_t EF_KIND_PROG = 10;  // objects only: program effect

struct ObjEffectState {
  std::uint8_t kind = EF_KIND_NONE;
  std::uint8_t progress = 255;  // 255 = done; for a program effect the opacity
  std::int16_t maskNo = -1;
  std::int32_t maskX = 0;
  std::int32_t maskY = 0;
  std::int32_t maskSharpness = 0;
  std::int32_t runningEffects = 0;  // workers on the object, plus 1 while a program effect is on
  std::uint8_t effectGen = 0;
  std::uint8_t layerSwapStop = 0;
  std::int32_t progWorkers = 0;
  std::uint8_t progAlphaGen = 0;
  std::uint8_t progMaskGen = 0;
  Clock progEFClock;
  std::uint8_t progEFSinceDisp = 0;
};

struct ScreenEffect {
  std::uint8_t kind = EF_KIND_NONE;
  platform::Rect zoomRect;
  std::uint8_t progress = 255;
  std::int16_t lightR = 0, lightG = 0, lightB = 0;
  std::int16_t valueR = 0, valueG = 0, valueB = 0;
  std::int16_t saiR = 100, saiG = 100, saiB = 100;
  std::int16_t maskNo = 0;
  std::int32_t maskX = 0;
  std::int32_t maskY = 0;
  std::int32_t maskSharpness = 0;
  std::array<std::int16_t, 9> toneTargets{};
  std::int32_t runningWorkers = 0;
  std::uint8_t transitionGen = 0;
  std::uint8_t shakeGen = 0;
};

// The hand-over between the script's commits, the effect workers and the compositor. Atomic: the
// script, the workers and the paint thread use them without a lock.
struct FrameProtocol {
  // Set by every drawing command, cleared by the commit; the scheduler keeps running the same
  // process while it is set.
  std::atomic<std::uint8_t> drawChangePending{0};
  // Cleared by every command that arms a worker, set by the commit; armed workers poll it.
  std::atomic<std::uint8_t> goFlag{0};
  // The common start time of the workers released by a commit, in effectClock milliseconds.
  std::atomic<std::uint32_t> effectStartMs{0};
  // Workers started and still waiting for goFlag; composition waits for them.
  std::atomic<std::int32_t> armedWorkerCount{0};
  // Workers past goFlag and not yet ended; while it is not 0 no frame statistics are kept.
  std::atomic<std::int32_t> runningEffectCount{0};
  // Set by the compositor when a transition blit reports the new picture complete.
  std::atomic<std::uint8_t> screenEffectComplete{0};
};

// A full-screen transition runs.
bool IsScreenEffectRunning();
// Running program effects (ProgEFON) of all processes.
std::int32_t ProgEffectOnCount();
// Running workers and ProgEFON count of one process (procEffectCount).
std::int32_t ProcEffectCount(std::uint16_t process);
// Sets the stop flag of every process (procEffectStop): each running worker finishes at once at its
// next step.
void StopAllProcessEffects();
// Clears a process's effect counter and stop flag.
void ClearProcessEffects(std::uint16_t process);

}  // namespace ruvo
