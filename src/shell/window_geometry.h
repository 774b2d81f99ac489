// Where the game picture stands in the main window's client area, the window's show state and
// place, and the switches between window, stretch screen and display-mode full screen.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/presenter.h"
#include "platform/window.h"

namespace ruvo {

struct PictureRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  bool operator==(const PictureRect&) const = default;
};

// The rectangle of the client area the picture is drawn in; written and read under presentLock.
extern PictureRect pictureRect;
// The picture rectangle for the window's client area as it is now (takes presentLock).
void Relayout(platform::WindowSystem& window);

// A client point in game coordinates (takes presentLock). While the picture rectangle is empty (a
// minimised window) no client point lies on the picture: the result is (-1, -1), outside the game.
platform::Point ClientPointToGame(platform::Point client);

constexpr std::uint8_t kShowNormal = 0;
constexpr std::uint8_t kShowMaximized = 1;
constexpr std::uint8_t kShowMinimized = 2;
extern std::atomic<std::uint8_t> windowShowState;
extern std::atomic<std::int32_t> tabletMode;
extern std::atomic<bool> windowTopmost;
// The next paint first fills the whole client area.
extern std::atomic<bool> eraseOnNextPaint;

// A presentation switch: the presenter does not draw from its start to its end (or its deadline).
// Kind 1 is started by the window procedure.
bool PresenterSwitchPending();
void StartPresenterSwitch(std::uint8_t kind);
void EndPresenterSwitch();

// The stretch screen (the window over the whole display without a frame) on or off.
bool StretchScreenOn();
void SetStretchScreen(Presenter& presenter, platform::WindowSystem& window, bool on, bool tablet);
// The title bar over the stretch screen; false when it cannot be shown.
bool ShowStretchTitleBar(Presenter& presenter, bool show);
// Back to a window whose client area has the game size, centred in the work area.
void ResetWindowSize(platform::WindowSystem& window);

// The size events of the window (minimised, maximised, restored, resized) and display changes.
void HandleWindowSizeEvent(platform::WindowSystem& window, const platform::WindowEvent& event);
void HandleDisplayChange(platform::WindowSystem& window, const platform::WindowEvent& event);

}  // namespace ruvo
