/*
 * Switches the main window between its windowed place and a borderless maximised one, and runs the
 * title bar over the latter. SetStretchScreen saves the placement on the way in and reads it back
 * on the way out. The hover thread only compares the pointer with the bar's state and posts
 * requests; the bar itself changes in ShowStretchTitleBar. Presenter fields that are not atomic
 * are written under the presenter's lock.
 */
#include "shell/stretch_screen.h"

#include <mutex>

#include "base/wake_signal.h"
#include "base/worker_protocol.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/system_config.h"
#include "shell/directx_setting.h"
#include "shell/entry.h"
#include "shell/runtime.h"
#include "shell/shutdown.h"
#include "shell/system_menu.h"
#include "shell/window_geometry.h"
#include "shell/worker_threads.h"

namespace ruvo {
namespace {

// How often the title-bar hover looks without an event while it follows the pointer.
constexpr std::uint32_t kTitleBarFallbackMs = 100;

// The window size is derived from the game size, not measured: a game width of 1280 with a frame
// of 16 gives 1296. The stretch screen passes 0 for both frame sizes, which records the bare game
// size, not that of the display.
void RecordWindowSizes(Presenter& presenter, int frameWidth, int frameHeight) {
  CountedLockHold hold(presenter.lock);
  presenter.windowWidth = presenter.gameWidth + frameWidth;
  presenter.windowHeight = presenter.gameHeight + frameHeight;
  presenter.frameExtraWidth = frameWidth;
  presenter.frameExtraHeight = frameHeight;
}

bool PresenterHasDevice(Presenter& presenter) {
  CountedLockHold hold(presenter.lock);
  return presenter.device != nullptr;
}

// The bounds are half-open: a strip of 30 covers y from 0 to 29.
bool PointerInTopStrip(const platform::WindowSystem& window, int stripHeight) {
  const platform::Rect client = window.ClientRect();
  const platform::Point pointer = window.PointerPos();
  return pointer.x >= 0 && pointer.x < client.Width() && pointer.y >= 0 && pointer.y < stripHeight;
}

}  // namespace

void LeaveStretchScreen(Runtime& rt, platform::WindowSystem& window) {
  ShowStretchTitleBar(rt, false);
  rt.systemMenu.GreyItem(menu_id::kFullScreen, false);
  // The change of style and size runs between the start and the end of a presenter switch, as in
  // SetAcceleratedDisplay.
  StartPresenterSwitch(rt, kSwitchByShell);
  SetStretchScreen(rt, window, false);
  EndPresenterSwitch(rt);
  if (rt.geometry.windowTopmost.exchange(false)) window.SetTopmost(false);
  // Raised last, when the window is already back in its windowed form; -1 means there is no such
  // script.
  if (rt.config.systemConfig.screenSwitchScript.seen != -1)
    RaiseInterrupt(rt.input, SYSREQ_SCREEN_SWITCH_SCRIPT);
}

bool StretchScreenOn(const Presenter& presenter) { return presenter.stretchScreen.load() != 0; }

void SetStretchScreen(Runtime& rt, platform::WindowSystem& window, bool on) {
  Presenter& presenter = rt.presenter;
  // Besides saving work this protects the saved placement: a second "on" would overwrite it with
  // the full-screen rectangle.
  if ((presenter.stretchScreen.load() != 0) == on) return;
  presenter.stretchScreen = on ? 1 : 0;
  WakeWindowWatchers(rt.input);  // the title-bar hover follows the pointer while it is on
  if (on) {
    {
      // Must come before the style change and Maximize, which alter everything read here. A client
      // area of 1280 by 720 at desktop point (100, 80) is kept as {100, 80, 1380, 800}.
      StretchPlacement& placement = rt.stretchPlacement;
      std::lock_guard lock(placement.mutex);
      const platform::Point origin = window.ClientToDesktop({0, 0});
      const platform::Rect client = window.ClientRect();
      placement.client = {origin.x, origin.y, origin.x + client.Width(),
                          origin.y + client.Height()};
      placement.maximized = window.IsMaximized();
    }
    window.SetStyle(kFullScreenWindowStyle);
    window.Maximize();
    RecordWindowSizes(presenter, 0, 0);
  } else {
    // The windowed style the window had, sizing frame included.
    const std::uint32_t style = rt.displayModeSwitcher.windowedStyle.load();
    window.SetStyle(style);
    window.Restore();
    platform::Rect client;
    bool maximized = false;
    {
      // Copied out so that the mutex is not held during the window calls below.
      std::lock_guard lock(rt.stretchPlacement.mutex);
      client = rt.stretchPlacement.client;
      maximized = rt.stretchPlacement.maximized;
    }
    // Computed from the style, so it holds even while the real frame is not back yet.
    const platform::Rect frame = window.FrameFor(style);
    if (maximized) {
      window.Maximize();
    } else {
      // The client area as it was: its size does not depend on the frame the window manager is
      // only now putting back.
      PlaceClientArea(rt, window, client, frame);
    }
    {
      CountedLockHold hold(presenter.lock);
      presenter.windowStyle = style;
    }
    RecordWindowSizes(presenter, frame.left + frame.right, frame.top + frame.bottom);
  }
  Relayout(rt, window);
}

bool ShowStretchTitleBar(Runtime& rt, bool show) {
  Presenter& presenter = rt.presenter;
  platform::WindowSystem* window;
  {
    // The lock covers only the read of the pointer; the window calls follow without it.
    CountedLockHold hold(presenter.lock);
    window = presenter.window;
  }
  if (window == nullptr) return false;
  if (show) {
    // A repeated show, or one that arrives after the stretch screen has gone off, ends here
    // without effect.
    if (presenter.stretchScreen.load() != 1 || presenter.titleBarShown.load() != 0) return false;
    window->ShowTitleBar(rt.config.systemConfig.gameTitle, presenter.titleBarHeight);
    presenter.titleBarShown = 1;
    return true;
  }
  if (presenter.titleBarShown.load() == 0) return false;
  window->HideTitleBar();
  presenter.titleBarShown = 0;
  return true;
}

void HandleTitleBarAction(Runtime& rt, platform::WindowSystem& window,
                          platform::TitleBarAction action) {
  switch (action) {
    case platform::TitleBarAction::Windowed:
      return LeaveStretchScreen(rt, window);
    case platform::TitleBarAction::Minimize:
      // The stretch screen stays on while the window is minimised; just the bar goes.
      ShowStretchTitleBar(rt, false);
      window.Minimize();
      StopSkipKey(rt.input);
      return;
    case platform::TitleBarAction::Close:
      // Takes the same way as closing the window, so the script may still decide.
      return HandleClose(rt, window);
  }
}

void FollowPointerForTitleBar(Runtime& rt, platform::WindowSystem& window) {
  // The tests run from cheap to costly: the presenter's lock is taken only with DirectX in use,
  // and the pointer is asked for only over the stretch screen.
  const bool wanted = rt.presentation.useDirectX.load() != 0 && PresenterHasDevice(rt.presenter) &&
                      StretchScreenOn(rt.presenter) &&
                      PointerInTopStrip(window, rt.presenter.titleBarHeight);
  const bool shown = rt.presenter.titleBarShown.load() != 0;
  if (wanted != shown) rt.requests.TitleBarShown(wanted);
}

// Asleep until the next window event (every pointer move comes as one) or a switch of the stretch
// screen or the presentation. While the stretch screen is on or the bar is shown it also looks
// every 100 ms, for what changes without an event (the presenter losing its device).
void TitleBarHoverThread(Runtime& rt) {
  CountedWorker counted(rt.workers);
  for (;;) {
    // Read before the stop flag and the pointer are looked at, so an event during this round is
    // not slept through.
    const std::uint64_t seen = rt.input.windowWake.Generation();
    if (rt.workers.Stopping()) break;
    // No main window may be set yet; the round is then skipped.
    if (platform::WindowSystem* window = rt.mainWindow) FollowPointerForTitleBar(rt, *window);
    const bool following = StretchScreenOn(rt.presenter) || rt.presenter.titleBarShown.load() != 0;
    rt.input.windowWake.WaitUntil(seen,
                                  following ? DeadlineAfterMs(kTitleBarFallbackMs) : kNoDeadline);
  }
  // Stopping can come while the bar is up, and no later round would ask for it to be hidden.
  if (rt.presenter.titleBarShown.load() != 0) rt.requests.TitleBarShown(false);
}

}  // namespace ruvo
