#include "graphics/frame_cycle.h"

#include <algorithm>

#include "base/time.h"
#include "graphics/blit.h"
#include "graphics/compositor.h"
#include "graphics/effect_worker.h"
#include "graphics/presenter.h"
#include "platform/frame_pixels.h"

namespace ruvo {
namespace {

using platform::Rect;
namespace flag = frame_flag;

// Steps 1 to 5 of the commit, with drawLock held.
void CommitVisibilityAndTransition(DisplayManager& m, std::uint8_t& pendingDispKind) {
  m.topObj = 0;
  for (int i = 0; i < m.objCount; ++i) {
    DisplayObject& o = m.objArray[i];
    if (o.visibleNow != o.visibleRequested) {
      o.visibleBefore = o.visibleNow;
      o.visibleNow = o.visibleRequested;
    }
    if (o.effect.progEFSinceDisp) {
      o.effect.progEFSinceDisp = 0;
      SetClockValue(o.effect.progEFClock, 0);
    }
    if (o.visibleNow || o.visibleBefore) m.topObj = i;
  }
  const std::uint8_t kind = pendingDispKind;
  if (kind != kNoTransition && kind != kPresentedTransition) {
    // A running transition jumps to its end picture, which becomes the old picture of this one.
    if (m.transitionKind != kNoTransition) CopyWholeImage(*m.frameSurface, *m.workSurface);
    CopyWholeImage(m.snapshotSurface, *m.frameSurface);
  }
  m.frame.drawChangePending = 0;
  m.transitionKind = kind;
  m.transitionDrawnOnce = 0;
  pendingDispKind = kNoTransition;
  m.frame.effectStartMs = EffectClockMs(m);
  m.frame.goFlag = 1;
  // Animation threads look again too: visibility may have changed.
  m.animation.changeCount.fetch_add(1);
  m.effectThreads.Notify();
}

bool FrameDue(DisplayManager& m) {
  return !m.dispLocked && !m.compositionSuspended && TestFrameFlags(m, flag::kFrameRequested) &&
         ReadClock(m.frameClock) > m.presentation.minFrameIntervalMs.load();
}

// Real milliseconds for `clockMs` of a clock of this source: the game speed makes them pass
// sooner. At least 1.
std::uint32_t RealMsFor(const DisplayManager& m, std::uint32_t clockMs) {
  const std::uint32_t factor =
      ApplyGameSpeed(m.frameClock.Source().settings.gameSpeedLevel.load(), 1);
  return std::max<std::uint32_t>(clockMs / std::max<std::uint32_t>(factor, 1), 1);
}

// The paint thread's sleep until a frame may be due: without a request it sleeps until one comes;
// with one it sleeps until the frame clock has passed the frame interval. While the display is
// locked, or the device is lost and its rebuild may be posted again, it looks again every
// millisecond, as nobody tells it when that ends. While composition is suspended it sleeps until
// SetCompositionSuspended wakes it.
void SleepUntilFrameMayBeDue(DisplayManager& m, std::uint64_t seen) {
  std::int64_t deadline = kNoDeadline;
  const bool deviceLost = m.presentation.useDirectX != 0 && PresenterDeviceLost(m.presenter);
  if (deviceLost || (m.dispLocked && TestFrameFlags(m, flag::kFrameRequested))) {
    deadline = DeadlineAfterMs(1);
  } else if (TestFrameFlags(m, flag::kFrameRequested) && m.compositionSuspended.load() == 0) {
    const std::uint32_t shown = ReadClock(m.frameClock);
    const std::uint32_t due = m.presentation.minFrameIntervalMs.load() + 1;
    deadline = DeadlineAfterMs(RealMsFor(m, due > shown ? due - shown : 1));
  }
  m.paintWake.WaitUntil(seen, deadline);
}

// Armed workers take goFlag and their start time before the first frame of their effect. A worker
// that never does must not stop drawing: the wait is bounded.
void WaitForArmedWorkers(DisplayManager& m) {
  m.effectThreads.WaitFor(
      [&m] {
        return m.frame.armedWorkerCount.load() == 0 || m.frame.goFlag.load() == 0 ||
               m.workers.Stopping();
      },
      kArmedWorkerWaitMs);
}

void SetDrawRects(ObjState& s) {
  if (!HoldsSourcePicture(s)) {
    s.drawDest = s.destRect;
    s.drawScr = s.srcRect;
    return;
  }
  const CgHeader& header = *s.image->header;
  const std::int64_t mx =
      OverhangOnScreen(header.overhangX, WideWidth(s.destRect), WideWidth(s.srcRect));
  const std::int64_t my =
      OverhangOnScreen(header.overhangY, WideHeight(s.destRect), WideHeight(s.srcRect));
  const Rect& d = s.destRect;
  s.drawDest = ClampedRect(d.left - mx, d.top - my, d.right + mx, d.bottom + my);
  s.drawScr = ClampedRect(s.srcRect.left, s.srcRect.top, s.srcRect.right + 2 * mx,
                          s.srcRect.bottom + 2 * my);
}

void PrepareObjects(DisplayManager& m) {
  for (int i = 0; i < m.objCount; ++i) {
    for (ObjState* s : {&m.objArray[i].front, &m.objArray[i].back}) {
      s->framePresented = 0;
      s->spinRenderPending = 0;
    }
  }
  int last = 0;
  for (int i = 0; i <= std::min(m.topObj, m.objCount - 1); ++i) {
    DisplayObject& o = m.objArray[i];
    if (o.visibleNow || o.visibleBefore) last = i;
    for (ObjState* s : {&o.front, &o.back}) {
      if (HoldsPicture(*s)) SetDrawRects(*s);
    }
  }
  m.topObj = last;
}

void InvalidateState(DisplayManager& m, const ObjState& s) {
  Rect covered;
  GetObjScreenRect(covered, s);
  InvalidateScreenRect(m, covered);
}

void InvalidateChangedObjects(DisplayManager& m) {
  const bool transition = m.transitionKind != kNoTransition;
  const int top = std::min(m.topObj, m.objCount - 1);
  for (int i = 0; i <= top; ++i) {
    DisplayObject& o = m.objArray[i];
    if (!o.dirty && !transition) continue;
    const bool headOfGroup = i < top && m.objArray[i + 1].groupLinked;
    if (o.visibleNow || o.inTransition || headOfGroup) {
      for (const ObjState* s : {&o.front, &o.back}) InvalidateState(m, *s);
    }
    o.dirty = 0;
    for (; i < top && m.objArray[i + 1].groupLinked; ++i) {
      DisplayObject& member = m.objArray[i + 1];
      member.dirty = 0;
      for (const ObjState* s : {&member.front, &member.back}) InvalidateState(m, *s);
    }
  }
  // Scaled and rotated pictures are redrawn in every frame.
  for (int i = 0; i <= top; ++i) {
    DisplayObject& o = m.objArray[i];
    if (!o.visibleNow && !o.inTransition) continue;
    for (const ObjState* s : {&o.front, &o.back}) {
      Rect covered;
      if (GetObjScreenRect(covered, *s)) InvalidateScreenRect(m, covered);
    }
  }
}

void CountStatistics(DisplayManager& m, std::uint32_t startMs) {
  m.lastFrameMs = ReadClock(m.mainClock) - startMs;
  if (m.frame.runningEffectCount.load() == 0 && !m.skipFrameSample) {
    CountFrameSample(m.frameStatistics, m.lastFrameMs, m.averageFrameMs);
  }
  m.skipFrameSample = 0;
}

void ComposeLocked(DisplayManager& m) {
  ClearFrameFlags(m, flag::kWorkerDirty);
  const std::uint32_t startMs = ReadClock(m.mainClock);
  PrepareObjects(m);
  const bool transition = m.transitionKind != kNoTransition;
  // With allEFMode a running transition draws the new picture once; later frames only blend.
  const bool blendOnly = transition && m.transitionDrawnOnce && m.allEFMode;
  if (!blendOnly) InvalidateChangedObjects(m);
  // Nothing below reads the dirty rectangle outside the screen.
  m.dirtyRect = platform::IntersectRects(m.dirtyRect, m.screenRect);
  ClearFrameFlags(m, flag::kDrawPending | flag::kTickPending | flag::kFrameRequested);

  const std::uint32_t background = BackgroundRgb(m);
  if (!transition) {
    FillSurfaceRect(*m.frameSurface, m.dirtyRect, background);
  } else {
    if (!blendOnly) FillSurfaceRect(*m.workSurface, m.dirtyRect, background);
    if (m.transitionKind != kPresentedTransition)
      CopyWholeImage(*m.frameSurface, m.snapshotSurface);
  }
  m.effectBlitDrawn = 0;
  if (!blendOnly) {
    m.transitionDrawnOnce = 1;
    m.frameDrawnRect = {};
    m.groupUsesWork = 0;
    DrawObjectGroups(m);
  }
  if (transition) DrawTransitionBlit(m);
  PresentComposedFrame(m);
  ClearDirtyRect(m);
  CountStatistics(m, startMs);
}

// The frame could not reach the window: the window's user-interface thread rebuilds the renderer
// and shows the frame again. One such call waits at a time.
void RepaintAfterDeviceLoss(DisplayManager& m) {
  if (m.mainWindow == nullptr || m.repaintPending.exchange(true)) return;
  m.mainWindow->PostToUi([&m] {
    m.repaintPending = false;
    CountedLockHold hold(m.presentLock);
    Presenter& presenter = m.presenter;
    if (!ResetPresenterDevice(presenter)) return;
    const ImageSurface& frame = *m.frameSurface;
    if (IsLoaded(frame)) {
      UploadTexture(presenter, {PixelRow(frame, 0), StoredWidth(frame), StoredHeight(frame),
                                -static_cast<std::ptrdiff_t>(Stride(frame))});
    }
    const PictureRect laidOut = CurrentPictureRect(m.layout);
    const Rect picture{laidOut.x, laidOut.y, laidOut.x + laidOut.w, laidOut.y + laidOut.h};
    PresentFrame(presenter, picture.left, picture.top, laidOut.w > 0 ? &picture : nullptr);
  });
}

}  // namespace

void CommitDisplay(DisplayManager& m, std::uint8_t& pendingDispKind) {
  CountedLockHold hold(m.drawLock);
  CommitVisibilityAndTransition(m, pendingDispKind);
  SetFrameFlags(m, flag::kDrawPending | flag::kFrameRequested);
}

void CommitDisplayForText(DisplayManager& m, std::uint8_t& pendingDispKind) {
  CountedLockHold hold(m.drawLock);
  CommitVisibilityAndTransition(m, pendingDispKind);
  SetClockValue(m.frameClock, 1000);
}

// No frame is taken while composition is suspended (the backlog draws then): waiting for one
// would never end. SetCompositionSuspended wakes this wait.
void WaitFrameTaken(DisplayManager& m) {
  for (;;) {
    const std::uint64_t seen = m.frameTakenWake.Generation();
    if (!TestFrameFlags(m, flag::kFrameRequested) || m.workers.Stopping() ||
        m.compositionSuspended.load() != 0)
      return;
    m.frameTakenWake.WaitUntil(seen, kNoDeadline);
  }
}

bool ComposeFrame(DisplayManager& m) {
  if (!FrameDue(m)) return false;
  SetClockValue(m.frameClock, 0);
  WaitForArmedWorkers(m);
  CountedLockHold draw(m.drawLock);
  CountedLockHold present(m.presentLock);
  // Suspended while this thread waited for the lock: the half-drawn picture is not shown.
  if (!TestFrameFlags(m, flag::kFrameRequested) || m.compositionSuspended) return false;
  if (!IsLoaded(*m.frameSurface) || !IsLoaded(*m.workSurface)) {
    // No scene to draw into (an empty game size): the request is taken all the same.
    ClearFrameFlags(
        m, flag::kDrawPending | flag::kTickPending | flag::kFrameRequested | flag::kWorkerDirty);
    ClearDirtyRect(m);
    return false;
  }
  ComposeLocked(m);
  return true;
}

void CountFrameSample(FrameStatistics& statistics, std::uint32_t lastFrameMs,
                      std::atomic<std::uint32_t>& averageFrameMs) {
  for (FrameStatistics::Window& w : statistics.windows) {
    w.total += lastFrameMs;
    if (w.count > 199) {
      w.total = 0;
      w.count = 0;
    } else if (++w.count > 100) {
      averageFrameMs = (w.total / w.count + averageFrameMs.load()) / 2;
    }
  }
}

void PaintThread(DisplayManager& m) {
  CountedWorker counted(m.workers);
  for (;;) {
    // Read before the stop is tested: a stop that comes later moves it on.
    const std::uint64_t seen = m.paintWake.Generation();
    if (m.workers.Stopping()) break;
    const bool composed = ComposeFrame(m);
    if (m.presentation.useDirectX != 0 && PresenterDeviceLost(m.presenter)) {
      m.paintedByCompositor = 0;
      RepaintAfterDeviceLoss(m);
    }
    if (!composed) SleepUntilFrameMayBeDue(m, seen);
  }
}

// The tick restarts whenever the effect clock has passed its start by more than half the frame
// interval. Only a change of the workers needs a tick: without one the thread sleeps, and its
// ticks go on afterwards where they would have fallen.
void FrameTickThread(DisplayManager& m) {
  std::uint32_t tickStart = EffectClockMs(m);
  for (;;) {
    const std::uint64_t seen = m.tickWake.Generation();
    if (m.workers.Stopping()) break;
    const std::uint32_t half =
        std::max(m.dispIntervalMs.load(), m.presentation.minFrameIntervalMs.load()) / 2;
    const std::uint32_t period = half + 1;
    std::uint32_t now = EffectClockMs(m);
    if (now - tickStart > half) {
      tickStart = now;
      RequestFrameForWorkers(m);
    }
    if (!TestFrameFlags(m, flag::kWorkerDirty)) {
      m.tickWake.WaitUntil(seen, kNoDeadline);
      now = EffectClockMs(m);
      if (now - tickStart > half) tickStart += (now - tickStart) / period * period;
      continue;
    }
    SleepMs(RealMsFor(m, period - std::min(now - tickStart, half)));
  }
}

bool RequestFrameForWorkers(DisplayManager& m) {
  CountedLockHold hold(m.drawLock);
  const std::uint32_t flags = m.frameFlags.load();
  if (!(flags & flag::kWorkerDirty) || (flags & (flag::kDrawPending | flag::kFrameRequested)))
    return false;
  // One store: the three set, workerDirty cleared.
  m.frameFlags.store(flag::kDrawPending | flag::kTickPending | flag::kFrameRequested);
  m.paintWake.Notify();
  return true;
}

}  // namespace ruvo
