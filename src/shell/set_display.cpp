/*
 * Carries out a windowed or full-screen request along one of two paths, chosen anew on each call
 * by PictureMayGrow. The software path changes the display mode and acts on the state before and
 * after; the accelerated path turns the stretch screen on or off inside a presenter switch.
 */
#include "shell/set_display.h"

#include "script/engine.h"
#include "shell/runtime.h"
#include "shell/system_menu.h"
#include "shell/window_geometry.h"

namespace ruvo {
namespace {

void CountDesktopChange(Runtime& rt) {
  rt.geometry.desktopChangeCount += 1;
  rt.geometry.relayoutRequested = true;
}

void SetSoftwareDisplay(Runtime& rt, platform::WindowSystem& window, bool fullScreen) {
  const std::uint8_t before = rt.displayModeSwitcher.modeState.load();
  const bool wasFullScreen = before == DisplayModeSwitcher::kModeChanged;
  // In the initial state a windowed request changes nothing, so only full screen counts there;
  // later, any difference from the present mode does.
  if (before == DisplayModeSwitcher::kInitial ? fullScreen : wasFullScreen != fullScreen) {
    CountDesktopChange(rt);
  }
  SwitchFullScreenNoResize(rt.displayModeSwitcher, fullScreen);
  const std::uint8_t after = rt.displayModeSwitcher.modeState.load();
  // The first call goes on even with an unchanged state, because the window still has to be laid
  // out.
  if (rt.geometry.gdiDisplaySetOnce.load() && after == before) return;
  rt.geometry.gdiDisplaySetOnce = true;

  if (after == DisplayModeSwitcher::kModeChanged || window.IsMinimized() || window.IsMaximized()) {
    rt.systemMenu.GreyItem(menu_id::kFullScreen, true);
    CoverScreen(rt, window);
    window.Show();
    return;
  }
  // The window watcher lays the window out once the display has settled.
  if (rt.geometry.displayChangeState.load() != 0) return;
  FitWindowToGame(rt, window);
  window.Restore();
  const platform::Rect client = window.ClientRect();
  if (PixelSize{client.Width(), client.Height()} != GameSize(rt)) {
    ApplyAspectLockedSize(rt, window);
    window.Show();
  }
  Relayout(rt, window);
}

void SetAcceleratedDisplay(Runtime& rt, platform::WindowSystem& window, bool fullScreen) {
  const bool first = !rt.geometry.displaySetOnce.load();
  if (first) {
    SwitchFullScreenNoResize(rt.displayModeSwitcher, false);
    FitWindowToGame(rt, window);
    window.Restore();
  }
  if (rt.presenter.titleBarShown.load() != 0) rt.requests.TitleBarShown(false);
  // A switch already pending is not started twice, and the first call starts none;
  // EndPresenterSwitch below runs in every case.
  if (!first && !PresenterSwitchPending(rt)) StartPresenterSwitch(rt, kSwitchByShell);
  SetStretchScreen(rt, window, fullScreen);
  rt.systemMenu.GreyItem(menu_id::kFullScreen, StretchScreenOn(rt.presenter));
  if (StretchScreenOn(rt.presenter)) {
    rt.geometry.windowTopmost = true;
    window.SetTopmost(true);
  } else if (rt.geometry.windowTopmost.exchange(false)) {
    // The exchange drops the topmost band only if it had been taken.
    window.SetTopmost(false);
  }
  EndPresenterSwitch(rt);
}

}  // namespace

void SetDisplay(Runtime& rt, platform::WindowSystem& window, std::int32_t mode) {
  const bool fullScreen = mode != 0;
  if (PictureMayGrow(rt)) {
    SetAcceleratedDisplay(rt, window, fullScreen);
  } else {
    SetSoftwareDisplay(rt, window, fullScreen);
  }
  // Set last: SetAcceleratedDisplay reads it to recognise the first call.
  rt.geometry.displaySetOnce = true;
}

}  // namespace ruvo
