// The display manager: the display objects, CG buffers and mask slots, the screen surfaces the
// frame is composed in, the dirty rectangle, the frame-protocol flags, the full-screen effect
// record, the object ranges and the frame statistics. Every field is guarded by drawLock unless it
// is atomic.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "base/counted_lock.h"
#include "base/wake_signal.h"
#include "base/worker_protocol.h"
#include "graphics/animation_control.h"
#include "graphics/display_object.h"
#include "graphics/effect_threads.h"
#include "graphics/effects.h"
#include "graphics/image_surface.h"
#include "graphics/mask_slot.h"
#include "graphics/presentation_settings.h"
#include "graphics/presenter.h"
#include "graphics/window_layout.h"
#include "platform/window.h"

namespace ruvo {

// The four frame-protocol flags are the bytes of one word, in this order, so that one store sets
// them together: drawPending, tickPending, frameRequested, workerDirty.
namespace frame_flag {
constexpr std::uint32_t kDrawPending = 1u << 0;      // script changes are waiting
constexpr std::uint32_t kTickPending = 1u << 8;      // the pending frame comes from the tick
constexpr std::uint32_t kFrameRequested = 1u << 16;  // a frame is to be composed
constexpr std::uint32_t kWorkerDirty = 1u << 24;  // workers changed something since the last frame
}  // namespace frame_flag

// Full-screen transition in progress (`transitionKind`, `pendingDispKind`).
constexpr std::uint8_t kNoTransition = 0;
constexpr std::uint8_t kSnapshotTransition = 1;   // blends from the picture captured at the commit
constexpr std::uint8_t kPresentedTransition = 2;  // the B forms: blend into the presented picture

// Objects first..end-1.
struct ObjRange {
  std::int32_t first = 0;
  std::int32_t end = 0;
};

// Two windows of frame durations; they always hold the same values.
struct FrameStatistics {
  struct Window {
    std::uint32_t total = 0;
    std::uint32_t count = 0;
  };
  std::array<Window, 2> windows{};
};

// What the display manager works with and does not own; all of it is built before it.
struct DisplayLinks {
  CountedLock& drawLock;
  CountedLock& presentLock;
  Presenter& presenter;
  Clock& mainClock;
  Clock& effectClock;
  Workers& workers;
  PresentationSettings& presentation;
  WindowLayout& layout;
  // What the script thread sleeps on while every process waits.
  WakeSignal& scriptWake;
};

struct DisplayManager {
  // Held while a field below that is not atomic is read or written; the commands take it, the
  // compositor, the workers and the window's paint handler too.
  CountedLock& drawLock;
  // Held after drawLock while a frame is presented.
  CountedLock& presentLock;
  Presenter& presenter;
  Clock& mainClock;    // times the frames for the statistics
  Clock& effectClock;  // the effects' start times
  Workers& workers;
  PresentationSettings& presentation;
  WindowLayout& layout;
  // Notified when something a waiting script command waits for happens here: an effect worker
  // calls WakeScript when it ends.
  WakeSignal& scriptWake;

  // The paint thread sleeps on paintWake until a frame is requested or the display is unlocked;
  // WaitFrameTaken on frameTakenWake until the request is taken or cancelled; the frame tick on
  // tickWake until workers mark a change. SetFrameFlags and ClearFrameFlags notify them.
  WakeSignal paintWake;
  WakeSignal frameTakenWake;
  WakeSignal tickWake;
  StopWake paintStopWake{workers, paintWake};
  StopWake frameTakenStopWake{workers, frameTakenWake};
  StopWake tickStopWake{workers, tickWake};

  FrameProtocol frame;
  ProcessEffects procEffects;
  // Filled by the command that arms a worker and copied by the worker while the command waits.
  EffectParams effectParams;
  // Whether process 0's effects finish at once: it skips, or shows its text at once. Set by the
  // engine before any worker runs; none: never.
  std::function<bool()> mainProcessFastForward;
  platform::WindowSystem* mainWindow = nullptr;
  std::uint8_t groupUsesWork = 0;
  platform::Rect frameDrawnRect, groupFrontRect, groupRect;
  std::uint8_t blitStatus = 0;
  platform::Rect dirtyRect;
  platform::Rect presentAccumRect;
  std::uint8_t effectBlitDrawn = 0;
  // A repaint after a lost device waits on the user-interface thread; one at a time.
  std::atomic<bool> repaintPending{false};
  // The compositor painted in software itself; the next paint message only validates.
  std::atomic<std::uint8_t> paintedByCompositor{0};
  // The composed frame, what is presented; the new picture of a transition or group effect; the
  // third buffer, swapped with the frame by zoom-back transitions; the old picture of a transition.
  std::unique_ptr<ImageSurface> frameSurface;
  std::unique_ptr<ImageSurface> workSurface;
  std::unique_ptr<ImageSurface> effectSurface;
  ImageSurface snapshotSurface;
  std::int32_t gameWidth = 0;
  std::int32_t gameHeight = 0;
  platform::Rect screenRect;
  std::int32_t pictureOffsetX = 0;  // the picture's shift inside the presented area (shake)
  std::int32_t pictureOffsetY = 0;
  // What the strip a screen shake uncovers shows: the picture as it lies unshifted (1, the picture
  // brush) or the background colour (0). Written with the offsets, under presentLock.
  std::uint8_t shakeShowsPicture = 0;
  std::int32_t objCount = 0;
  std::int32_t mskCount = 0;
  std::int32_t cgbCount = 0;
  std::int32_t topObj = 0;  // the highest object visible now or before the last commit
  std::atomic<std::uint32_t> frameFlags{0};
  std::uint8_t transitionKind = kNoTransition;
  ScreenEffect screenEffect;
  std::uint8_t allEFMode = 1;
  std::uint8_t transitionDrawnOnce = 0;
  std::atomic<std::uint32_t> dispIntervalMs{16};  // the script sets it, the frame tick reads it
  Clock frameClock;
  std::atomic<std::uint8_t> dispLocked{0};
  // Set while the script draws a picture over several commands (a backlog page): no frame is
  // composed meanwhile, without keeping drawLock from the other threads.
  std::atomic<std::uint8_t> compositionSuspended{0};
  std::unique_ptr<CgBuffer[]> cgbArray;
  std::unique_ptr<DisplayObject[]> objArray;
  std::unique_ptr<MaskSlot[]> maskSlots;
  ImageSurface altTextImage;
  ImageSurface altNameImage;
  std::vector<platform::Rect> shakeRgn;   // the strip the screen shake uncovers
  std::uint32_t classBrush = 0;           // the window's background colour, 0x00RRGGBB
  std::array<std::uint8_t, 3> bgColor{};  // blue, green, red
  std::array<ObjRange, 3> objRanges{};
  std::uint32_t lastFrameMs = 0;
  std::atomic<std::uint32_t> averageFrameMs{0};
  std::atomic<std::uint8_t> skipFrameSample{0};
  FrameStatistics frameStatistics;
  // What the animation threads use and watch; it outlives their threads.
  AnimationControl animation;
  // The effect workers' threads and the animation threads; every one has ended before the manager
  // goes.
  EffectThreads effectThreads;

  // InitDisplayManager: starts the frame clock.
  explicit DisplayManager(const DisplayLinks& links,
                          ClockSource& frameClockSource = SystemClockSource());
  // DestroyDisplayManager.
  ~DisplayManager();
  DisplayManager(const DisplayManager&) = delete;
  DisplayManager& operator=(const DisplayManager&) = delete;
};

// The counts the scene is built with (from the configuration).
struct SceneCounts {
  std::uint32_t cgbCount = 0;
  std::uint32_t objCount = 0;
  std::uint32_t mskCount = 0;
  std::uint32_t objRangeBound1 = 0;
  std::uint32_t objRangeBound2 = 0;
};

// Counts above this are refused (cut to it): object, CG-buffer and mask numbers are 16-bit fields.
constexpr std::uint32_t kMaxSceneCount = 32768;

// Set-up once the main window exists, under drawLock, with the configured counts; composes the
// first frame at once.
void InitDisplayScene(DisplayManager& manager, platform::WindowSystem* window, int gameWidth,
                      int gameHeight, const SceneCounts& counts);

inline bool TestFrameFlags(const DisplayManager& m, std::uint32_t flags) {
  return (m.frameFlags.load(std::memory_order_acquire) & flags) != 0;
}
inline void SetFrameFlags(DisplayManager& m, std::uint32_t flags) {
  m.frameFlags.fetch_or(flags);
  if (flags & frame_flag::kFrameRequested) m.paintWake.Notify();
  if (flags & frame_flag::kWorkerDirty) m.tickWake.Notify();
}
inline void ClearFrameFlags(DisplayManager& m, std::uint32_t flags) {
  m.frameFlags.fetch_and(~flags);
  if (flags & frame_flag::kFrameRequested) m.frameTakenWake.Notify();
}

// Wakes the script thread: something a waiting command may wait for has happened (an effect
// worker ended, a process's effect count fell).
inline void WakeScript(DisplayManager& m) { m.scriptWake.Notify(); }
// Suspends or resumes composition (see compositionSuspended); wakes the paint thread, which may
// compose a request held back meanwhile, and WaitFrameTaken, which does not wait while suspended.
inline void SetCompositionSuspended(DisplayManager& m, bool suspended) {
  m.compositionSuspended = suspended ? 1 : 0;
  m.paintWake.Notify();
  m.frameTakenWake.Notify();
}
// Wakes the paint thread to look at the frame state again (the display was unlocked, a present
// outside the paint thread lost the device).
inline void WakePaintThread(DisplayManager& m) { m.paintWake.Notify(); }

// The background colour as 0x00RRGGBB.
std::uint32_t BackgroundRgb(const DisplayManager& m);
// The window's background brush, what the client area shows where no picture is drawn (around a
// letterboxed or shaken picture). `pattern`: while a dialog over the picture closes, what it
// uncovers shows the picture; otherwise the solid background colour. Under drawLock.
void ApplyBackgroundBrush(DisplayManager& m, bool pattern);
// Stores the background colour and applies the solid brush at once. Under drawLock.
void SetBackgroundColor(DisplayManager& m, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Adds a rectangle to the dirty rectangle; nothing when it is empty or lies wholly outside the
// screen (one that overlaps the screen is added whole).
void InvalidateScreenRect(DisplayManager& m, const platform::Rect& r);
void ClearDirtyRect(DisplayManager& m);

// Replaces the ranges by [a, b), [c, d), [e, f) when a <= b < c <= d < e <= f < objCount.
bool SetObjRanges(DisplayManager& m, int a, int b, int c, int d, int e, int f);

// Before a property command edits `back`: when the front holds a picture and the back none, the
// picture and all its properties move to the back (its screen rectangle becomes dirty).
void MoveFrontToBack(DisplayManager& m, int n);

// Marks object n and the picture as changed, under drawLock: the object is dirty, script changes
// are pending and an untaken frame request is cancelled until the next commit.
void MarkObjectChanged(DisplayManager& m, int n);
// The rule every command that edits object n follows: marks it changed, moves the front to the back
// and returns the back for editing; null for a number outside the objects.
ObjState* BeginObjectChange(DisplayManager& m, int n);

}  // namespace ruvo
