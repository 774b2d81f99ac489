#include "shell/set_display.h"

#include "shell/global_services.h"
#include "shell/system_menu.h"
#include "shell/window_geometry.h"
#include "shell/window_requests.h"

namespace ruvo {
namespace {

void CountDesktopChange() {
  desktopChangeCount += 1;
  relayoutRequested = true;
}

void SetSoftwareDisplay(platform::WindowSystem& window, bool fullScreen) {
  const std::uint8_t before = displayModeSwitcher.modeState.load();
  const bool wasFullScreen = before == DisplayModeSwitcher::kModeChanged;
  if (before == DisplayModeSwitcher::kInitial ? fullScreen : wasFullScreen != fullScreen) {
    CountDesktopChange();
  }
  SwitchFullScreenNoResize(displayModeSwitcher, fullScreen);
  const std::uint8_t after = displayModeSwitcher.modeState.load();
  if (gdiDisplaySetOnce.load() && after == before) return;
  gdiDisplaySetOnce = true;

  if (after == DisplayModeSwitcher::kModeChanged || window.IsMinimized() || window.IsMaximized()) {
    GreyMenuItem(menu_id::kFullScreen, true);
    CoverScreen(window);
    window.Show();
    return;
  }
  // The window watcher lays the window out once the display has settled.
  if (displayChangeState.load() != 0) return;
  FitWindowToGame(window);
  window.Restore();
  const platform::Rect client = window.ClientRect();
  if (PixelSize{client.Width(), client.Height()} != GameSize()) {
    ApplyAspectLockedSize(window);
    window.Show();
  }
  Relayout(window);
}

void SetAcceleratedDisplay(platform::WindowSystem& window, bool fullScreen) {
  const bool first = !displaySetOnce.load();
  if (first) {
    SwitchFullScreenNoResize(displayModeSwitcher, false);
    FitWindowToGame(window);
    window.Restore();
  }
  if (presenter.titleBarShown.load() != 0) RequestTitleBarShown(false);
  if (!first && !PresenterSwitchPending()) StartPresenterSwitch(kSwitchByShell);
  SetStretchScreen(presenter, window, fullScreen);
  GreyMenuItem(menu_id::kFullScreen, StretchScreenOn());
  if (StretchScreenOn()) {
    windowTopmost = true;
    window.SetTopmost(true);
  } else if (windowTopmost.exchange(false)) {
    window.SetTopmost(false);
  }
  EndPresenterSwitch();
}

}  // namespace

void SetDisplay(platform::WindowSystem& window, std::int32_t mode) {
  const bool fullScreen = mode != 0;
  if (PictureMayGrow()) {
    SetAcceleratedDisplay(window, fullScreen);
  } else {
    SetSoftwareDisplay(window, fullScreen);
  }
  displaySetOnce = true;
}

}  // namespace ruvo
