// The effect records the compositor reads: the effect fields of every display object, the display
// manager's full-screen effect record, the effect kinds, the parameter block through which a
// command hands its operands to the worker it starts, and the shared state through which the
// effect workers start together at a commit and are counted per process.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/clock.h"
#include "graphics/tone.h"
#include "platform/window.h"

namespace ruvo {

struct DisplayManager;

constexpr std::uint8_t EF_KIND_NONE = 0;
constexpr std::uint8_t EF_KIND_ALPHA = 1;      // blend by progress
constexpr std::uint8_t EF_KIND_MSK = 2;        // blend through a mask slot
constexpr std::uint8_t EF_KIND_MSK_COLOR = 3;  // screen only: mask blend with the tone
constexpr std::uint8_t EF_KIND_ZOOM = 4;  // screen only: the new picture grows out of a rectangle
constexpr std::uint8_t EF_KIND_ZOOM_BAK =
    5;                                     // screen only: the old picture shrinks into a rectangle
constexpr std::uint8_t EF_KIND_PROG = 10;  // objects only: program effect

// Processes whose effects are counted: every process number is below it.
constexpr std::size_t kEffectProcessCount = 256;

// The progress of a finished effect.
constexpr std::uint8_t kEffectDone = 255;

struct ObjEffectState {
  std::uint8_t kind = EF_KIND_NONE;
  std::uint8_t progress = kEffectDone;  // 255 = done; for a program effect the opacity
  std::int16_t maskNo = -1;
  std::int32_t maskX = 0;
  std::int32_t maskY = 0;
  std::int32_t maskSharpness = 0;
  std::int32_t runningEffects = 0;  // workers on the object, plus 1 while a program effect is on
  std::uint8_t effectGen = 0;
  // The generation of the newest object transition worker that passed its go: an older worker
  // that ends after it leaves the record to it.
  std::uint8_t goneGen = 0;
  std::uint8_t layerSwapStop = 0;
  std::int32_t progWorkers = 0;
  std::uint8_t progAlphaGen = 0;
  std::uint8_t progMaskGen = 0;
  Clock progEFClock;
  std::uint8_t progEFSinceDisp = 0;
  // The process that turned the program effect on: its count goes down when it is turned off.
  std::uint16_t progEFStarter = 0;
  // Moves on whenever runningEffects is set back without its workers (the contents were copied,
  // moved or exchanged): a worker lowers the count only in the epoch it raised it in.
  std::uint32_t countEpoch = 0;
};

// One worker's share of an object's runningEffects (drawLock held): raised at its go, lowered at
// its end unless the count was set back meanwhile, so an old worker never lowers a newer one's.
class RunningEffectShare {
 public:
  void Raise(ObjEffectState& e) {
    ++e.runningEffects;
    epoch_ = e.countEpoch;
    raised_ = true;
  }
  void Lower(ObjEffectState& e) {
    if (raised_ && e.countEpoch == epoch_ && e.runningEffects > 0) --e.runningEffects;
    raised_ = false;
  }

 private:
  std::uint32_t epoch_ = 0;
  bool raised_ = false;
};

struct ScreenEffect {
  std::uint8_t kind = EF_KIND_NONE;
  platform::Rect zoomRect;
  std::uint8_t progress = kEffectDone;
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
  // The generation of the newest full-screen transition worker that passed its go.
  std::uint8_t goneGen = 0;
  std::uint8_t shakeGen = 0;
};

// The tone a full-screen transition is drawn with, and setting it.
Tone ToneOf(const ScreenEffect& e);
void SetTone(ScreenEffect& e, const Tone& tone);

// What a command hands to the worker it starts. Written by the command under drawLock; the worker
// copies it before the command leaves the lock. A command fills the fields its family uses; the
// others keep what an earlier command left.
struct EffectParams {
  std::uint16_t starterProc = 0;  // the process that executes the command
  std::uint8_t kind = EF_KIND_NONE;
  std::uint8_t shakeScreenBrush = 0;
  std::int32_t durationMs = 0;  // used as unsigned; 0 or negative ends the effect at once
  // The constant tone of a transition, or the targets of a colour ramp or tone tween.
  Tone tone;
  std::uint8_t targetAlpha = 0;
  std::uint8_t fadeTargetAlpha = 0;
  std::uint8_t accelMode = 0;  // 0 linear, 1 ease-in, 2 ease-out, others linear
  std::int32_t spinAngle = 0, orbitX = 0, orbitY = 0;
  platform::Rect destRect, srcRect;
  std::uint16_t maskNo = 0;
  std::int32_t maskStartX = 0, maskStartY = 0;  // the start point of a moving mask
  std::int32_t maskX = 0, maskY = 0;            // the mask position, or the end of its move
  std::int32_t maskSharpness = 0;
  platform::Rect zoomFrom, zoomTo;
  std::int32_t transformX = 0, transformY = 0, transformW = 0, transformH = 0;
  double transformAngle = 0;
};

// The hand-over between the script's commits, the effect workers and the compositor. Atomic: the
// script, the workers and the paint thread use them without a lock; the counters change under
// drawLock.
struct FrameProtocol {
  // Set by every drawing command, cleared by the commit; the scheduler keeps running the same
  // process while it is set.
  std::atomic<std::uint8_t> drawChangePending{0};
  // From the moment a command has filled the parameters and started a worker until the worker has
  // copied them.
  std::atomic<std::uint8_t> effectParamsPending{0};
  // Hand-offs so far: an armed worker wakes at each to see whether the new one took its record.
  std::atomic<std::uint32_t> handOffCount{0};
  // Cleared by every command that arms a worker, set by the commit; armed workers wait for it.
  std::atomic<std::uint8_t> goFlag{0};
  // The common start time of the workers released by a commit, in effectClock milliseconds.
  std::atomic<std::uint32_t> effectStartMs{0};
  // Workers started and still waiting for goFlag; composition waits for them.
  std::atomic<std::int32_t> armedWorkerCount{0};
  // Workers past goFlag and not yet ended; while it is not 0 no frame statistics are kept.
  std::atomic<std::int32_t> runningEffectCount{0};
  // A full-screen transition worker runs (from its go to its end): input, buttons, animations and
  // the interpreter's prologue and tail hold back.
  std::atomic<std::uint8_t> screenEffectRunning{0};
  // Set by the compositor when a transition blit reports the new picture complete.
  std::atomic<std::uint8_t> screenEffectComplete{0};
  // Program effects switched on (ProgEFON) of all processes.
  std::atomic<std::int32_t> progEffectOnCount{0};
};

// The effects of each process: its running workers plus its program effects (procEffectCount), and
// its stop flag: its workers finish at once at their next step (procEffectStop). The counts change
// under drawLock; the waits read them without it.
struct ProcessEffects {
  std::array<std::atomic<std::int32_t>, kEffectProcessCount> procEffectCount{};
  std::array<std::atomic<std::uint8_t>, kEffectProcessCount> procEffectStop{};
};

// A full-screen transition runs.
bool IsScreenEffectRunning(const DisplayManager& m);
// Program effects switched on, of all processes.
std::int32_t ProgEffectOnCount(const DisplayManager& m);
// Running workers and program effects of one process.
std::int32_t ProcEffectCount(const DisplayManager& m, std::uint16_t process);
// Sets the stop flag of every process: each running worker finishes at once at its next step.
void StopAllProcessEffects(DisplayManager& m);
// Clears a process's effect counter and stop flag (a process without effects).
void ClearProcessEffects(DisplayManager& m, std::uint16_t process);

}  // namespace ruvo
