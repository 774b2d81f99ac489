// The size and place of the main window and of the picture in its client area: the re-layout,
// fitting the window to the game in the work area, the size reset, the window's size events and
// display changes, and the geometry state the shell's threads share.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/window.h"
#include "shell/picture_rect.h"
#include "shell/presentation_switch.h"
#include "shell/stretch_screen.h"

namespace ruvo {

constexpr std::uint8_t kShowNormal = 0;
constexpr std::uint8_t kShowMaximized = 1;
constexpr std::uint8_t kShowMinimized = 2;
extern std::atomic<std::uint8_t> windowShowState;
// The desktop's tablet mode. This system has none: it reads 0.
extern std::atomic<std::int32_t> tabletMode;
extern std::atomic<bool> windowTopmost;

constexpr std::uint8_t kDisplayChangeReported = 1;
constexpr std::uint8_t kRelayoutDue = 2;
extern std::atomic<std::uint8_t> displayChangeState;  // 0 handled
// A display change came while the window was minimised or maximised: it is fitted once restored.
extern std::atomic<bool> refitPending;
// The display's size from the last display change; 0 while none was reported.
extern std::atomic<std::uint16_t> newDisplayWidth;
extern std::atomic<std::uint16_t> newDisplayHeight;
// Accelerated: the next size event of the window resets its size instead.
extern std::atomic<bool> refitOnNextSize;
// Read by the compositor: the desktop changed and the picture is to be laid out again.
extern std::atomic<std::int32_t> desktopChangeCount;
extern std::atomic<bool> relayoutRequested;
// mainClock time before which the player's resizing is not corrected again.
extern std::atomic<std::uint32_t> sizingHoldUntilMs;
// The next paint first fills the whole client area.
extern std::atomic<bool> eraseOnNextPaint;
// The first SetDisplay has run (with software painting, the second flag).
extern std::atomic<bool> displaySetOnce;
extern std::atomic<bool> gdiDisplaySetOnce;

// The game size of the configuration.
PixelSize GameSize();
// Accelerated presentation lets the picture grow beyond the game size.
bool PictureMayGrow();

platform::Rect CurrentClientRect();
PictureRect CurrentPictureRect();
void SetPictureRect(const PictureRect& rect);
// At start-up, once the window exists: notes the display's size and lays the picture out.
void StartWindowGeometry(platform::WindowSystem& window);
// The client rectangle read from the window and the picture rectangle fitted into it.
void Relayout(platform::WindowSystem& window);
// The same for a client area of `size` (a full-screen window, before it reports its size).
void RelayoutFor(PixelSize size);

// Through the current picture rectangle.
platform::Point GamePointToClient(platform::Point game);
platform::Rect GameRectToClient(const platform::Rect& game);
platform::Point ClientPointToGame(platform::Point client);

enum class TaskbarEdge { None = 0, Left = 1, Top = 2, Right = 3, Bottom = 4 };
// The work area of the window's display and the side the panels take from it.
TaskbarEdge GetWorkArea(const platform::WindowSystem& window, platform::Rect& area);

// The display mode is changed or the stretch screen is on.
bool InFullScreen();
// The screen a full-screen window covers: the display; the work area for a window that never saw a
// display change.
platform::Rect ScreenRect(const platform::WindowSystem& window);

// The window over the whole screen rectangle, and the picture fitted into it.
void CoverScreen(platform::WindowSystem& window);
// Moves the window (outer rectangle); a size event this causes is not taken for the player's drag.
void PlaceWindow(platform::WindowSystem& window, const platform::Rect& outer);
// The window whose client area has the game size under the windowed style, cut to the work area
// (then shrunk to the picture it shows) and centred in it; then re-layout.
void FitWindowToGame(platform::WindowSystem& window);
// The window's current size corrected to the game's aspect and the sizing limits.
void ApplyAspectLockedSize(platform::WindowSystem& window);
// Back to the fitted window; refused in full screen.
void ResetWindowSize(platform::WindowSystem& window);

// The window's size events (minimised, maximised, restored, resized), on the user-interface thread.
void HandleWindowSizeEvent(platform::WindowSystem& window, const platform::WindowEvent& event);
// A change of the display mode reported by the window system; a change of the usable area alone
// moves nothing.
void HandleDisplayChange(platform::WindowSystem& window, const platform::WindowEvent& event);

}  // namespace ruvo
