/*
 * Picks a display mode for full screen, changes to it and goes back, with the window style
 * following. SetWindowModeParams has to come first: until a window is stored, switching and
 * restoring return at once. Switching on takes a size from the table, or the game size itself, and
 * marks modeState as kModeChanged; switching off and the restore at exit read that mark to learn
 * whether there is a mode to bring back. The fields are atomic one by one, with no lock around a
 * whole switch.
 */
#include "script/display_mode_switcher.h"

#include <algorithm>
#include <cstddef>

namespace ruvo {

// Within a group the sizes must keep rising, since ChooseFullScreenMode stops at the first row
// that is too large.
const std::array<DisplayModeRow, 39> kDisplayModeTable{{
    {kAspect16x9, 0, 0},        {kAspect16x9, 1280, 720},   {kAspect16x9, 1366, 768},
    {kAspect16x9, 1600, 900},   {kAspect16x9, 1920, 1080},  {kAspect16x9, 2048, 1152},
    {kAspect16x9, 2560, 1440},  {kAspect16x9, 3840, 2160},  {kAspect16x10, 0, 0},
    {kAspect16x10, 1152, 720},  {kAspect16x10, 1280, 800},  {kAspect16x10, 1440, 900},
    {kAspect16x10, 1680, 1050}, {kAspect16x10, 1920, 1200}, {kAspect16x10, 2560, 1600},
    {kAspect16x10, 2880, 1800}, {kAspect16x10, 3840, 2400}, {kAspect16x10, 7680, 4800},
    {kAspect4x3, 0, 0},         {kAspect4x3, 640, 480},     {kAspect4x3, 800, 600},
    {kAspect4x3, 1024, 768},    {kAspect4x3, 1152, 864},    {kAspect4x3, 1280, 960},
    {kAspect4x3, 1400, 1050},   {kAspect4x3, 1600, 1200},   {kAspect4x3, 2048, 1536},
    {kAspect4x3, 3200, 2400},   {kAspect4x3, 6400, 4800},   {kAspect3x2, 0, 0},
    {kAspect3x2, 1152, 768},    {kAspect3x2, 1280, 854},    {kAspect3x2, 1440, 960},
    {kAspect5x4, 0, 0},         {kAspect5x4, 1280, 1024},   {kAspect5x4, 2560, 2048},
    {kAspect5x4, 5120, 4096},   {kAspect5x3, 0, 0},         {kAspect5x3, 1280, 768},
}};

namespace {

// Exact match only, landscape sizes; null makes the caller keep the desktop's own resolution.
const DisplayModeRow* FindRow(int width, int height) {
  for (const DisplayModeRow& row : kDisplayModeTable) {
    if (row.width == width && row.height == height) return &row;
  }
  return nullptr;
}

// The group of a desktop row; two desktops take a neighbouring group for a game smaller than they.
std::int32_t GroupFor(const DisplayModeRow& desktop, int gameWidth, int gameHeight) {
  const bool gameSmaller = gameWidth < desktop.width || gameHeight < desktop.height;
  // The 5:4 group starts at 1280x1024, so it has nothing smaller to offer. An 800x600 game on this
  // desktop gets 800x600 from the 4:3 group instead.
  if (gameSmaller && desktop.width == 1280 && desktop.height == 1024) return kAspect4x3;
  if (gameSmaller && desktop.width == 1280 && desktop.height == 768) return kAspect16x10;
  return desktop.aspectId;
}

}  // namespace

// Does nothing when the restore has already run; otherwise the stored window must still exist
// here.
DisplayModeSwitcher::~DisplayModeSwitcher() { RestoreDisplayMode(*this); }

// Keeps a pointer to the window without owning it. Nothing on screen changes until the next
// switch.
void SetWindowModeParams(DisplayModeSwitcher& switcher, platform::WindowSystem& window,
                         int gameWidth, int gameHeight, std::uint32_t windowedStyle,
                         std::uint32_t fullScreenStyle) {
  switcher.window = &window;
  switcher.gameWidth = gameWidth;
  switcher.gameHeight = gameHeight;
  SetWindowStyles(switcher, windowedStyle, fullScreenStyle);
}

void SetWindowStyles(DisplayModeSwitcher& switcher, std::uint32_t windowed,
                     std::uint32_t fullScreen) {
  switcher.windowedStyle = windowed;
  switcher.fullScreenStyle = fullScreen;
}

platform::Point ChooseFullScreenMode(const platform::DisplayMode& desktop, int gameWidth,
                                     int gameHeight) {
  // The table holds landscape sizes, so a 1080x1920 desktop is looked up as 1920x1080.
  const int longSide = std::max(desktop.width, desktop.height);
  const int shortSide = std::min(desktop.width, desktop.height);
  const DisplayModeRow* desktopRow = FindRow(longSide, shortSide);
  if (desktopRow == nullptr) return {desktop.width, desktop.height};

  const std::int32_t group = GroupFor(*desktopRow, gameWidth, gameHeight);
  const DisplayModeRow* kept = nullptr;
  const DisplayModeRow* stoppedAt = nullptr;
  for (const DisplayModeRow& row : kDisplayModeTable) {
    if (row.aspectId != group || row.width == 0) continue;
    // On a 1920x1080 desktop, a 1280x720 game keeps 1280x720 and stops at 1366x768. An 800x600
    // game stops at 1280x720 with nothing kept, so that row is chosen although it is larger than
    // the game.
    if (row.width > gameWidth || row.height > gameHeight || row.width > longSide ||
        row.height > shortSide) {
      stoppedAt = &row;
      break;
    }
    kept = &row;
  }
  // Every group has a real row, so the walk keeps one or stops at one.
  const DisplayModeRow& chosen = kept != nullptr ? *kept : *stoppedAt;
  // Turns the size back for a portrait desktop: 1280x720 becomes 720 wide and 1280 high.
  if (desktop.height > desktop.width) return {chosen.height, chosen.width};
  return {chosen.width, chosen.height};
}

void SwitchFullScreenNoResize(DisplayModeSwitcher& switcher, bool on) {
  platform::WindowSystem* window = switcher.window.load();
  if (window == nullptr) return;
  const std::uint8_t state = switcher.modeState.load();
  if (on) {
    if (state == DisplayModeSwitcher::kModeChanged) return;
    const platform::DisplayMode desktop = window->CurrentDisplayMode();
    const int gameWidth = switcher.gameWidth.load();
    const int gameHeight = switcher.gameHeight.load();
    const platform::Point size = switcher.useNearestMode.load()
                                     ? ChooseFullScreenMode(desktop, gameWidth, gameHeight)
                                     : platform::Point{gameWidth, gameHeight};
    // A temporary change for this window only, in pixel size; depth and rate stay the desktop's.
    window->ChangeDisplayMode({size.x, size.y, desktop.bitsPerPixel, desktop.refreshHz});
    switcher.modeState = DisplayModeSwitcher::kModeChanged;
    window->SetStyle(switcher.fullScreenStyle.load());
    return;
  }
  // From kInitial the call goes on, so the first switch to windowed still sets the style.
  if (state == DisplayModeSwitcher::kWindowed) return;
  if (state == DisplayModeSwitcher::kModeChanged) window->RestoreDisplayMode();
  switcher.modeState = DisplayModeSwitcher::kWindowed;
  window->SetStyle(switcher.windowedStyle.load());
  // Coming from kInitial, the window is left for other code to show.
  if (state != DisplayModeSwitcher::kInitial) window->Show();
}

void RestoreDisplayMode(DisplayModeSwitcher& switcher) {
  // Taking the pointer out makes a second restore, such as the destructor's, do nothing, and later
  // switches find no window.
  platform::WindowSystem* window = switcher.window.exchange(nullptr);
  if (window == nullptr) return;
  std::uint8_t changed = DisplayModeSwitcher::kModeChanged;
  // Only one caller can move the state away from kModeChanged, so the desktop's mode is restored
  // at most once here.
  if (switcher.modeState.compare_exchange_strong(changed, DisplayModeSwitcher::kWindowed)) {
    window->RestoreDisplayMode();
  }
}

}  // namespace ruvo
