// Switches the display mode for full screen and restores the desktop's mode at exit. The desktop's
// own mode is only ever read: the window system keeps it and brings it back, nothing is stored.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/window.h"

namespace ruvo {

// Windowed: caption, system menu, sizing frame, minimise and maximise boxes; with software painting
// without the maximise box. Full screen and the stretch screen: a popup with the system menu.
constexpr std::uint32_t kAcceleratedWindowedStyle =
    platform::window_style::kCaption | platform::window_style::kSysMenu |
    platform::window_style::kThickFrame | platform::window_style::kMinimizeBox |
    platform::window_style::kMaximizeBox | platform::window_style::kClipChildren;
constexpr std::uint32_t kSoftwareWindowedStyle =
    kAcceleratedWindowedStyle & ~platform::window_style::kMaximizeBox;
constexpr std::uint32_t kFullScreenWindowStyle = platform::window_style::kPopup |
                                                 platform::window_style::kSysMenu |
                                                 platform::window_style::kClipChildren;
static_assert(kAcceleratedWindowedStyle == 0x02CF0000 && kSoftwareWindowedStyle == 0x02CE0000 &&
              kFullScreenWindowStyle == 0x82080000);

// A row of the full-screen mode table; a row of width and height 0 opens each aspect group.
struct DisplayModeRow {
  std::int32_t aspectId;
  std::int32_t width;
  std::int32_t height;
};
constexpr std::int32_t kAspect16x9 = 1609;
constexpr std::int32_t kAspect16x10 = 1610;
constexpr std::int32_t kAspect4x3 = 259;
constexpr std::int32_t kAspect3x2 = 194;
constexpr std::int32_t kAspect5x4 = 324;
constexpr std::int32_t kAspect5x3 = 323;
extern const std::array<DisplayModeRow, 39> kDisplayModeTable;

class DisplayModeSwitcher {
 public:
  static constexpr std::uint8_t kWindowed = 0;
  static constexpr std::uint8_t kModeChanged = 1;  // the program changed the display mode
  static constexpr std::uint8_t kInitial = 2;      // before the first SetDisplay

  DisplayModeSwitcher() = default;  // InitDisplayModeSwitcher
  ~DisplayModeSwitcher();           // RestoreDisplayMode
  DisplayModeSwitcher(const DisplayModeSwitcher&) = delete;
  DisplayModeSwitcher& operator=(const DisplayModeSwitcher&) = delete;

  std::atomic<platform::WindowSystem*> window{nullptr};
  std::atomic<std::int32_t> gameWidth{0};
  std::atomic<std::int32_t> gameHeight{0};
  std::atomic<std::uint8_t> modeState{kInitial};
  std::atomic<std::uint32_t> fullScreenStyle{0};
  std::atomic<std::uint32_t> windowedStyle{0};
  // Full screen takes the table's mode nearest to the game size rather than the game size itself.
  std::atomic<bool> useNearestMode{true};
};

void SetWindowModeParams(DisplayModeSwitcher& switcher, platform::WindowSystem& window,
                         int gameWidth, int gameHeight, std::uint32_t windowedStyle,
                         std::uint32_t fullScreenStyle);
void SetWindowStyles(DisplayModeSwitcher& switcher, std::uint32_t windowed,
                     std::uint32_t fullScreen);

// The full-screen resolution for a game on a desktop of mode `desktop`: the largest mode of the
// desktop's aspect group that fits both the game and the desktop, else the smallest one larger than
// the game; the desktop's own resolution when it is not in the table. {x = width, y = height},
// turned for a portrait desktop.
platform::Point ChooseFullScreenMode(const platform::DisplayMode& desktop, int gameWidth,
                                     int gameHeight);

// Full screen by a display-mode change (on), or back to the desktop's mode and the windowed style
// (off). Turning it on twice changes the mode once.
void SwitchFullScreenNoResize(DisplayModeSwitcher& switcher, bool on);

// At exit, before the window system goes: the desktop's mode back when the program changed it.
void RestoreDisplayMode(DisplayModeSwitcher& switcher);

}  // namespace ruvo
