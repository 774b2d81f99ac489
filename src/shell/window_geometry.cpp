#include "shell/window_geometry.h"

#include <algorithm>
#include <mutex>

#include "platform/time.h"
#include "shell/clock.h"
#include "shell/directx_setting.h"
#include "shell/global_services.h"
#include "shell/input_state.h"
#include "shell/ratio_locked_sizing.h"
#include "shell/system_config.h"

namespace ruvo {

std::atomic<std::uint8_t> windowShowState{kShowNormal};
std::atomic<std::int32_t> tabletMode{0};
std::atomic<bool> windowTopmost{false};
std::atomic<std::uint8_t> displayChangeState{0};
std::atomic<bool> refitPending{false};
std::atomic<std::uint16_t> newDisplayWidth{0};
std::atomic<std::uint16_t> newDisplayHeight{0};
std::atomic<bool> refitOnNextSize{false};
std::atomic<std::int32_t> desktopChangeCount{0};
std::atomic<bool> relayoutRequested{false};
std::atomic<std::uint32_t> sizingHoldUntilMs{0};
std::atomic<bool> eraseOnNextPaint{false};
std::atomic<bool> displaySetOnce{false};
std::atomic<bool> gdiDisplaySetOnce{false};

namespace {

// The system's caption-button width: six of them make the smallest client width.
constexpr int kCaptionButtonWidth = 36;
// How long a size reset lets the window settle before it is painted again.
constexpr std::uint32_t kSizeResetSettleMs = 10;
// After correcting the player's resize, the window's own size events are left alone this long.
constexpr std::uint32_t kSizingHoldMs = 100;

struct Layout {
  platform::Rect clientRect;
  PictureRect pictureRect;
  // The last rectangle the program gave the window, and the last one its size events showed.
  platform::Rect placedRect;
  platform::Rect seenRect;
  PixelSize displaySize;
};

std::mutex layoutMutex;
Layout layout;

PixelSize SizeOf(const platform::Rect& rect) { return {rect.Width(), rect.Height()}; }

platform::Rect Centred(const platform::Rect& area, int width, int height) {
  const int left = area.left + (area.Width() - width) / 2;
  const int top = area.top + (area.Height() - height) / 2;
  return {left, top, left + width, top + height};
}

PixelSize FrameExtra(const platform::WindowSystem& window) {
  const platform::Rect frame = window.FrameFor(displayModeSwitcher.windowedStyle.load());
  return {frame.left + frame.right, frame.top + frame.bottom};
}

SizingLimits CurrentSizingLimits(const platform::WindowSystem& window) {
  SizingLimits limits{GameSize(), FrameExtra(window), kCaptionButtonWidth, {}, !PictureMayGrow()};
  GetWorkArea(window, limits.workArea);
  return limits;
}

// The player dragged the window's frame: the new size keeps the game's aspect and the limits.
void CorrectPlayerResize(platform::WindowSystem& window) {
  if (InFullScreen() || window.IsMinimized() || window.IsMaximized()) return;
  const platform::Rect now = window.WindowRect();
  platform::Rect before;
  {
    std::lock_guard lock(layoutMutex);
    before = layout.seenRect;
    layout.seenRect = now;
    if (now == layout.placedRect || before == platform::Rect{}) return;
  }
  const std::uint32_t clock = ReadClock(mainClock);
  if (!ClockReached(clock, sizingHoldUntilMs.load())) return;
  const platform::Rect corrected =
      AspectLockedWindowRect(CurrentSizingLimits(window), before, now, DraggedEdge(before, now));
  if (corrected == now) return;
  sizingHoldUntilMs = clock + kSizingHoldMs;
  PlaceWindow(window, corrected);
}

}  // namespace

PixelSize GameSize() { return {systemConfig.screenWidth, systemConfig.screenHeight}; }

bool PictureMayGrow() { return useDirectX.load() != 0; }

platform::Rect CurrentClientRect() {
  std::lock_guard lock(layoutMutex);
  return layout.clientRect;
}

PictureRect CurrentPictureRect() {
  std::lock_guard lock(layoutMutex);
  return layout.pictureRect;
}

void SetPictureRect(const PictureRect& rect) {
  std::lock_guard lock(layoutMutex);
  layout.pictureRect = rect;
}

void StartWindowGeometry(platform::WindowSystem& window) {
  {
    std::lock_guard lock(layoutMutex);
    layout.displaySize = SizeOf(window.DisplayBounds());
  }
  Relayout(window);
}

void Relayout(platform::WindowSystem& window) { RelayoutFor(SizeOf(window.ClientRect())); }

void RelayoutFor(PixelSize size) {
  PictureRect picture;
  FitPictureRect(GameSize(), size, PictureMayGrow(), picture);
  std::lock_guard lock(layoutMutex);
  layout.clientRect = {0, 0, size.x, size.y};
  layout.pictureRect = picture;
}

platform::Point GamePointToClient(platform::Point game) {
  return GamePointToClient(CurrentPictureRect(), GameSize(), game);
}

platform::Rect GameRectToClient(const platform::Rect& game) {
  return GameRectToClient(CurrentPictureRect(), GameSize(), game);
}

platform::Point ClientPointToGame(platform::Point client) {
  return ClientPointToGame(CurrentPictureRect(), GameSize(), client);
}

TaskbarEdge GetWorkArea(const platform::WindowSystem& window, platform::Rect& area) {
  const platform::Rect display = window.DisplayBounds();
  area = window.UsableBounds();
  if (area.left > display.left) return TaskbarEdge::Left;
  if (area.top > display.top) return TaskbarEdge::Top;
  if (area.right < display.right) return TaskbarEdge::Right;
  if (area.bottom < display.bottom) return TaskbarEdge::Bottom;
  return TaskbarEdge::None;
}

bool InFullScreen() {
  return displayModeSwitcher.modeState.load() == DisplayModeSwitcher::kModeChanged ||
         StretchScreenOn();
}

platform::Rect ScreenRect(const platform::WindowSystem& window) {
  // The display's bounds are what the last display change reported, without waiting for the report.
  if (InFullScreen() || newDisplayWidth.load() != 0) return window.DisplayBounds();
  platform::Rect work;
  GetWorkArea(window, work);
  return work;
}

void PlaceWindow(platform::WindowSystem& window, const platform::Rect& outer) {
  {
    std::lock_guard lock(layoutMutex);
    layout.placedRect = layout.seenRect = outer;
  }
  window.SetWindowRect(outer);
}

void CoverScreen(platform::WindowSystem& window) {
  const platform::Rect screen = ScreenRect(window);
  PlaceWindow(window, screen);
  RelayoutFor(SizeOf(screen));
}

void FitWindowToGame(platform::WindowSystem& window) {
  const PixelSize game = GameSize();
  const PixelSize frame = FrameExtra(window);
  platform::Rect work;
  GetWorkArea(window, work);
  int width = std::min(game.x + frame.x, work.Width());
  int height = std::min(game.y + frame.y, work.Height());
  const PixelSize client{width - frame.x, height - frame.y};
  if (client.x < game.x || client.y < game.y) {
    // Cut to the work area: the window shrinks to the picture it can show there.
    PictureRect picture;
    FitPictureRect(game, client, PictureMayGrow(), picture);
    width = picture.w + frame.x;
    height = picture.h + frame.y;
  }
  PlaceWindow(window, Centred(work, width, height));
  Relayout(window);
}

void ApplyAspectLockedSize(platform::WindowSystem& window) {
  const platform::Rect current = window.WindowRect();
  const platform::Rect locked =
      AspectLockedWindowRect(CurrentSizingLimits(window), current, current, SizingEdge::Right);
  if (locked != current) PlaceWindow(window, locked);
}

void ResetWindowSize(platform::WindowSystem& window) {
  if (InFullScreen()) return;
  // The compositor stays away meanwhile; a lock the script holds stays held.
  const std::uint8_t locked = displayManager.dispLocked.exchange(1);
  window.Restore();
  FitWindowToGame(window);
  platform::SleepMs(kSizeResetSettleMs);
  eraseOnNextPaint = true;
  window.RequestPaint();
  displayManager.dispLocked = locked;
}

void HandleWindowSizeEvent(platform::WindowSystem& window, const platform::WindowEvent& event) {
  using platform::EventKind;
  // A window being minimised is left minimised; its refit waits for the next size event.
  if (PictureMayGrow() && refitOnNextSize.load() && !StretchScreenOn() &&
      event.kind != EventKind::Minimized) {
    refitOnNextSize = false;
    ResetWindowSize(window);
    return;
  }
  switch (event.kind) {
    case EventKind::Maximized:
      windowShowState = kShowMaximized;
      break;
    case EventKind::Minimized:
      windowShowState = kShowMinimized;
      // A minimised window takes no input: no key, decide or skip state survives it.
      ClearKeysDecideAndSkip();
      break;
    case EventKind::Restored:
      windowShowState = kShowNormal;
      if (!PictureMayGrow() && refitPending.exchange(false)) FitWindowToGame(window);
      break;
    case EventKind::Resized:
      CorrectPlayerResize(window);
      break;
    default:
      return;
  }
  EndPresenterSwitchOfKind(kSwitchByWindowProc);
  eraseOnNextPaint = true;
  Relayout(window);
}

void HandleDisplayChange(platform::WindowSystem& window, const platform::WindowEvent& event) {
  {
    std::lock_guard lock(layoutMutex);
    if (event.size == layout.displaySize) return;
    layout.displaySize = event.size;
  }
  newDisplayWidth = static_cast<std::uint16_t>(event.size.x);
  newDisplayHeight = static_cast<std::uint16_t>(event.size.y);
  if (window.IsMinimized() || window.IsMaximized()) refitPending = true;
  displayChangeState = kDisplayChangeReported;
  if (!PictureMayGrow()) return;
  if (StretchScreenOn()) {
    windowTopmost = true;
    window.SetTopmost(true);
  } else if (windowTopmost.exchange(false)) {
    window.SetTopmost(false);
  }
  refitOnNextSize = true;
}

}  // namespace ruvo
