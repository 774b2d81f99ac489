#include "graphics/display_manager.h"

#include <algorithm>

#include "graphics/frame_cycle.h"
#include "platform/frame_pixels.h"

namespace ruvo {

namespace {

using platform::Rect;

std::int32_t Bounded(std::uint32_t count) {
  return static_cast<std::int32_t>(std::min(count, kMaxSceneCount));
}

// A screen buffer of the game size (empty for an empty game size).
std::unique_ptr<ImageSurface> ScreenBuffer(int width, int height) {
  auto surface = std::make_unique<ImageSurface>();
  if (width > 0 && height > 0) CreateDibSurface(*surface, width, height);
  return surface;
}

}  // namespace

DisplayManager::DisplayManager(const DisplayLinks& links, ClockSource& frameClockSource)
    : drawLock(links.drawLock),
      presentLock(links.presentLock),
      presenter(links.presenter),
      mainClock(links.mainClock),
      effectClock(links.effectClock),
      workers(links.workers),
      presentation(links.presentation),
      layout(links.layout),
      scriptWake(links.scriptWake),
      frameSurface(std::make_unique<ImageSurface>()),
      workSurface(std::make_unique<ImageSurface>()),
      effectSurface(std::make_unique<ImageSurface>()),
      frameClock(frameClockSource) {
  StartClock(frameClock, 1);
}

DisplayManager::~DisplayManager() {
  // The workers write into the objects and the screen effect.
  effectThreads.StopAll();
  StopClock(frameClock);
  // Objects first: their states may borrow pictures of the CG buffers.
  for (int i = 0; i < objCount && objArray != nullptr; ++i) {
    ClearObjState(objArray[i].front);
    ClearObjState(objArray[i].back);
  }
}

std::uint32_t BackgroundRgb(const DisplayManager& m) {
  return std::uint32_t{m.bgColor[2]} << 16 | std::uint32_t{m.bgColor[1]} << 8 | m.bgColor[0];
}

void ApplyBackgroundBrush(DisplayManager& m, bool pattern) {
  // Dialogs are drawn over the presented picture: what one uncovers is the picture already, and the
  // brush only needs to be solid again afterwards.
  if (!pattern) m.classBrush = BackgroundRgb(m);
}

void SetBackgroundColor(DisplayManager& m, std::uint8_t red, std::uint8_t green,
                        std::uint8_t blue) {
  m.bgColor = {blue, green, red};
  ApplyBackgroundBrush(m, false);
}

void InitDisplayScene(DisplayManager& m, platform::WindowSystem* window, int gameWidth,
                      int gameHeight, const SceneCounts& counts) {
  CountedLockHold hold(m.drawLock);
  m.mainWindow = window;
  m.cgbCount = Bounded(counts.cgbCount);
  m.cgbArray = std::make_unique<CgBuffer[]>(m.cgbCount);
  m.objCount = Bounded(counts.objCount);
  m.objArray = std::make_unique<DisplayObject[]>(m.objCount);
  // The ranges stay inside the objects whatever the configuration says.
  const std::int32_t bound1 = std::min(Bounded(counts.objRangeBound1), m.objCount);
  const std::int32_t bound2 = std::clamp(Bounded(counts.objRangeBound2), bound1, m.objCount);
  m.objRanges = {{{0, bound1}, {bound1, bound2}, {bound2, m.objCount}}};
  m.mskCount = Bounded(counts.mskCount);
  m.maskSlots = std::make_unique<MaskSlot[]>(m.mskCount);
  m.screenEffect = ScreenEffect{};

  m.gameWidth = std::max(gameWidth, 0);
  m.gameHeight = std::max(gameHeight, 0);
  m.screenRect = {0, 0, m.gameWidth, m.gameHeight};
  m.pictureOffsetX = m.pictureOffsetY = 0;
  m.frameSurface = ScreenBuffer(m.gameWidth, m.gameHeight);
  m.workSurface = ScreenBuffer(m.gameWidth, m.gameHeight);
  m.effectSurface = ScreenBuffer(m.gameWidth, m.gameHeight);
  ReleaseSurface(m.snapshotSurface);
  if (m.gameWidth > 0 && m.gameHeight > 0)
    CreateDibSurface(m.snapshotSurface, m.gameWidth, m.gameHeight);
  const std::uint32_t background = BackgroundRgb(m);
  for (ImageSurface* s : {m.frameSurface.get(), m.workSurface.get(), &m.snapshotSurface}) {
    FillSurfaceRect(*s, m.screenRect, background);
  }
  m.classBrush = background;

  m.allEFMode = 1;
  m.dispIntervalMs = 16;
  SetFrameFlags(m, frame_flag::kFrameRequested);
  // The first frame is due at once, whatever the pacing says.
  SetClockValue(m.frameClock, 1000);
  ComposeFrame(m);
}

void InvalidateScreenRect(DisplayManager& m, const Rect& r) {
  if (platform::IsEmptyRect(platform::IntersectRects(r, m.screenRect))) return;
  m.dirtyRect = platform::UniteRects(m.dirtyRect, r);
}

void ClearDirtyRect(DisplayManager& m) { m.dirtyRect = {}; }

bool SetObjRanges(DisplayManager& m, int a, int b, int c, int d, int e, int f) {
  if (!(a <= b && b < c && c <= d && d < e && e <= f && f < m.objCount)) return false;
  m.objRanges = {{{a, b}, {c, d}, {e, f}}};
  return true;
}

void MoveFrontToBack(DisplayManager& m, int n) {
  CountedLockHold hold(m.drawLock);
  if (n < 0 || n >= m.objCount) return;
  DisplayObject& o = m.objArray[n];
  if (!HoldsPicture(o.front) || HoldsPicture(o.back)) return;
  Rect covered;
  GetObjScreenRect(covered, o.front);
  InvalidateScreenRect(m, covered);
  MoveObjState(o.back, o.front);
  // The front's tweens ended with the move; the counts they left in the copy have no workers.
  EndStateTweens(o.back.tween);
}

void MarkObjectChanged(DisplayManager& m, int n) {
  CountedLockHold hold(m.drawLock);
  if (n < 0 || n >= m.objCount) return;
  m.objArray[n].dirty = 1;
  SetFrameFlags(m, frame_flag::kDrawPending);
  ClearFrameFlags(m, frame_flag::kFrameRequested);
  m.frame.drawChangePending = 1;
}

ObjState* BeginObjectChange(DisplayManager& m, int n) {
  CountedLockHold hold(m.drawLock);
  if (n < 0 || n >= m.objCount) return nullptr;
  MarkObjectChanged(m, n);
  MoveFrontToBack(m, n);
  return &m.objArray[n].back;
}

}  // namespace ruvo
