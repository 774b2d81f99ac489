/*
 * Decides where the main window stands and where the game picture lies inside it. Size and display
 * events come in through HandleWindowSizeEvent and HandleDisplayChange, which correct or refit the
 * window and then relayout the picture; the point and rectangle conversions use the result. The
 * rectangles in rt.layout are shared under its mutex, which is released before any window call.
 * Each placement is recorded there before the window is moved, so that the size event it causes
 * can be told from a drag by the player.
 */
#include "shell/window_geometry.h"

#include <algorithm>
#include <mutex>

#include "base/clock.h"
#include "base/time.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/system_config.h"
#include "shell/directx_setting.h"
#include "shell/ratio_locked_sizing.h"
#include "shell/runtime.h"

namespace ruvo {

namespace {

// The system's caption-button width: six of them make the smallest client width.
constexpr int kCaptionButtonWidth = 36;
// How long a size reset lets the window settle before it is painted again.
constexpr std::uint32_t kSizeResetSettleMs = 10;
// After correcting the player's resize, the window's own size events are left alone this long.
constexpr std::uint32_t kSizingHoldMs = 100;

PixelSize SizeOf(const platform::Rect& rect) { return {rect.Width(), rect.Height()}; }

// The spare space is halved: a width of 1280 in an area from 0 to 1920 starts at 320. A rectangle
// larger than the area sticks out on both sides.
platform::Rect Centred(const platform::Rect& area, int width, int height) {
  const int left = area.left + (area.Width() - width) / 2;
  const int top = area.top + (area.Height() - height) / 2;
  return {left, top, left + width, top + height};
}

// Sums the frame's thickness on opposite sides, so adding it to a client size gives the outer
// size. It is measured for the windowed style, whatever style the window has at the moment.
PixelSize FrameExtra(Runtime& rt, const platform::WindowSystem& window) {
  const platform::Rect frame = window.FrameFor(rt.displayModeSwitcher.windowedStyle.load());
  return {frame.left + frame.right, frame.top + frame.bottom};
}

SizingLimits CurrentSizingLimits(Runtime& rt, const platform::WindowSystem& window) {
  SizingLimits limits{
      GameSize(rt), FrameExtra(rt, window), kCaptionButtonWidth, {}, !PictureMayGrow(rt)};
  GetWorkArea(window, limits.workArea);
  return limits;
}

// The player dragged the window's frame: the new size keeps the game's aspect and the limits.
void CorrectPlayerResize(Runtime& rt, platform::WindowSystem& window) {
  if (InFullScreen(rt) || window.IsMinimized() || window.IsMaximized()) return;
  const platform::Rect now = window.WindowRect();
  platform::Rect before;
  {
    std::lock_guard lock(rt.layout.mutex);
    before = rt.layout.seenRect;
    // Updated even when the event is then ignored, so the next drag is compared with the latest
    // rectangle.
    rt.layout.seenRect = now;
    // A rectangle equal to the placed one is the echo of the program's own move. An empty earlier
    // rectangle means there is nothing to tell the dragged edge from.
    if (now == rt.layout.placedRect || before == platform::Rect{}) return;
  }
  const std::uint32_t clock = ReadClock(rt.mainClock);
  if (!ClockReached(clock, rt.geometry.sizingHoldUntilMs.load())) return;
  const platform::Rect corrected = AspectLockedWindowRect(CurrentSizingLimits(rt, window), before,
                                                          now, DraggedEdge(before, now));
  if (corrected == now) return;
  // Set before the window is moved, so the events of the correction already fall into the hold. A
  // correction at clock 5000 leaves size events alone until 5100.
  rt.geometry.sizingHoldUntilMs = clock + kSizingHoldMs;
  PlaceWindow(rt, window, corrected);
}

}  // namespace

PixelSize GameSize(Runtime& rt) {
  return {rt.config.systemConfig.screenWidth, rt.config.systemConfig.screenHeight};
}

bool PictureMayGrow(Runtime& rt) { return rt.presentation.useDirectX.load() != 0; }

void StartWindowGeometry(Runtime& rt, platform::WindowSystem& window) {
  {
    std::lock_guard lock(rt.layout.mutex);
    // Stored at the start so that HandleDisplayChange can tell a real change from a report of the
    // same size.
    rt.layout.displaySize = SizeOf(window.DisplayBounds());
  }
  Relayout(rt, window);
}

void Relayout(Runtime& rt, platform::WindowSystem& window) {
  RelayoutFor(rt, SizeOf(window.ClientRect()));
}

void RelayoutFor(Runtime& rt, PixelSize size) {
  PictureRect picture;
  // Fitted before the lock is taken; the client and picture rectangles are then stored together,
  // so a reader under the lock gets a matching pair.
  FitPictureRect(GameSize(rt), size, PictureMayGrow(rt), picture);
  std::lock_guard lock(rt.layout.mutex);
  rt.layout.clientRect = {0, 0, size.x, size.y};
  rt.layout.pictureRect = picture;
}

// Like the two conversions below, uses the picture rectangle of this moment, so a result kept
// across a relayout no longer fits.
platform::Point GamePointToClient(Runtime& rt, platform::Point game) {
  return GamePointToClient(CurrentPictureRect(rt.layout), GameSize(rt), game);
}

platform::Rect GameRectToClient(Runtime& rt, const platform::Rect& game) {
  return GameRectToClient(CurrentPictureRect(rt.layout), GameSize(rt), game);
}

platform::Point ClientPointToGame(Runtime& rt, platform::Point client) {
  return ClientPointToGame(CurrentPictureRect(rt.layout), GameSize(rt), client);
}

// Fills in the usable area and returns the first side on which it is smaller than the display, in
// the order left, top, right, bottom. With a display down to 1080 and a usable area down to 1040,
// the answer is Bottom.
TaskbarEdge GetWorkArea(const platform::WindowSystem& window, platform::Rect& area) {
  const platform::Rect display = window.DisplayBounds();
  area = window.UsableBounds();
  if (area.left > display.left) return TaskbarEdge::Left;
  if (area.top > display.top) return TaskbarEdge::Top;
  if (area.right < display.right) return TaskbarEdge::Right;
  if (area.bottom < display.bottom) return TaskbarEdge::Bottom;
  return TaskbarEdge::None;
}

bool InFullScreen(Runtime& rt) {
  return rt.displayModeSwitcher.modeState.load() == DisplayModeSwitcher::kModeChanged ||
         StretchScreenOn(rt.presenter);
}

platform::Rect ScreenRect(Runtime& rt, const platform::WindowSystem& window) {
  // The display's bounds are what the last display change reported, without waiting for the report.
  if (InFullScreen(rt) || rt.geometry.newDisplayWidth.load() != 0) return window.DisplayBounds();
  platform::Rect work;
  GetWorkArea(window, work);
  return work;
}

void PlaceWindow(Runtime& rt, platform::WindowSystem& window, const platform::Rect& outer) {
  {
    std::lock_guard lock(rt.layout.mutex);
    // Recorded first: the size event may arrive during the call below, and CorrectPlayerResize has
    // to find it equal to placedRect.
    rt.layout.placedRect = rt.layout.seenRect = outer;
  }
  window.SetWindowRect(outer);
}

void PlaceClientArea(Runtime& rt, platform::WindowSystem& window, const platform::Rect& client,
                     const platform::Rect& frame) {
  {
    std::lock_guard lock(rt.layout.mutex);
    // The window is given its client area here, but events are compared by the outer rectangle, so
    // the frame is added on each side.
    rt.layout.placedRect =
        rt.layout.seenRect = {client.left - frame.left, client.top - frame.top,
                              client.right + frame.right, client.bottom + frame.bottom};
  }
  window.SetClientRect(client);
}

void CoverScreen(Runtime& rt, platform::WindowSystem& window) {
  const platform::Rect screen = ScreenRect(rt, window);
  PlaceWindow(rt, window, screen);
  // The picture is laid out for the rectangle just asked for, without waiting for the window to
  // report its client size.
  RelayoutFor(rt, SizeOf(screen));
}

void FitWindowToGame(Runtime& rt, platform::WindowSystem& window) {
  const PixelSize game = GameSize(rt);
  const PixelSize frame = FrameExtra(rt, window);
  platform::Rect work;
  GetWorkArea(window, work);
  // A 1280x720 game with a 16x39 frame wants 1296x759. In a 1280x680 work area that is cut to
  // 1280x680, which leaves a client of 1264x641 and leads into the branch below.
  int width = std::min(game.x + frame.x, work.Width());
  int height = std::min(game.y + frame.y, work.Height());
  const PixelSize client{width - frame.x, height - frame.y};
  if (client.x < game.x || client.y < game.y) {
    // Cut to the work area: the window shrinks to the picture it can show there.
    PictureRect picture;
    FitPictureRect(game, client, PictureMayGrow(rt), picture);
    width = picture.w + frame.x;
    height = picture.h + frame.y;
  }
  PlaceWindow(rt, window, Centred(work, width, height));
  Relayout(rt, window);
}

void ApplyAspectLockedSize(Runtime& rt, platform::WindowSystem& window) {
  const platform::Rect current = window.WindowRect();
  // No edge was dragged, so the same rectangle serves as before and after, and the right edge is
  // named as the one that moved.
  const platform::Rect locked =
      AspectLockedWindowRect(CurrentSizingLimits(rt, window), current, current, SizingEdge::Right);
  if (locked != current) PlaceWindow(rt, window, locked);
}

void ResetWindowSize(Runtime& rt, platform::WindowSystem& window) {
  if (InFullScreen(rt)) return;
  // The compositor stays away meanwhile; a lock the script holds stays held.
  const std::uint8_t locked = rt.displayManager.dispLocked.exchange(1);
  // Comes before the fit, so the standard size is given to a normal window and not to a maximised
  // or minimised one.
  window.Restore();
  FitWindowToGame(rt, window);
  SleepMs(kSizeResetSettleMs);
  rt.geometry.eraseOnNextPaint = true;
  window.RequestPaint();
  rt.displayManager.dispLocked = locked;
}

void HandleWindowSizeEvent(Runtime& rt, platform::WindowSystem& window,
                           const platform::WindowEvent& event) {
  using platform::EventKind;
  // A window being minimised is left minimised; its refit waits for the next size event.
  if (PictureMayGrow(rt) && rt.geometry.refitOnNextSize.load() && !StretchScreenOn(rt.presenter) &&
      event.kind != EventKind::Minimized) {
    // Cleared before the reset, because the reset resizes the window itself and its size events
    // would start another one.
    rt.geometry.refitOnNextSize = false;
    ResetWindowSize(rt, window);
    return;
  }
  switch (event.kind) {
    case EventKind::Maximized:
      rt.geometry.windowShowState = kShowMaximized;
      break;
    case EventKind::Minimized:
      rt.geometry.windowShowState = kShowMinimized;
      // A minimised window takes no input: no key, decide or skip state survives it.
      ClearKeysDecideAndSkip(rt.input);
      break;
    case EventKind::Restored:
      rt.geometry.windowShowState = kShowNormal;
      // The pending refit is taken only in software painting, and exchange takes it just once.
      if (!PictureMayGrow(rt) && rt.geometry.refitPending.exchange(false))
        FitWindowToGame(rt, window);
      break;
    case EventKind::Resized:
      CorrectPlayerResize(rt, window);
      break;
    default:
      return;
  }
  // Reached by the four size events alone. The switch ends and the picture is laid out only after
  // any correction above, so the layout uses the final client size.
  EndPresenterSwitchOfKind(rt, kSwitchByWindowProc);
  rt.geometry.eraseOnNextPaint = true;
  Relayout(rt, window);
}

void HandleDisplayChange(Runtime& rt, platform::WindowSystem& window,
                         const platform::WindowEvent& event) {
  {
    std::lock_guard lock(rt.layout.mutex);
    if (event.size == rt.layout.displaySize) return;
    rt.layout.displaySize = event.size;
  }
  rt.geometry.newDisplayWidth = static_cast<std::uint16_t>(event.size.x);
  rt.geometry.newDisplayHeight = static_cast<std::uint16_t>(event.size.y);
  // A minimised or maximised window is not refitted now; the flag waits for the Restored event.
  if (window.IsMinimized() || window.IsMaximized()) rt.geometry.refitPending = true;
  rt.geometry.displayChangeState = kDisplayChangeReported;
  // The rest is for accelerated presentation. Software painting relies on refitPending alone.
  if (!PictureMayGrow(rt)) return;
  if (StretchScreenOn(rt.presenter)) {
    rt.geometry.windowTopmost = true;
    // The stretch screen stays on top at its new size. Otherwise a window still marked topmost
    // loses that once, as exchange clears the mark.
    window.SetTopmost(true);
  } else if (rt.geometry.windowTopmost.exchange(false)) {
    window.SetTopmost(false);
  }
  // Picked up by the next size event that is not a minimise, which resets the window to its
  // standard size unless the stretch screen is on.
  rt.geometry.refitOnNextSize = true;
}

}  // namespace ruvo
