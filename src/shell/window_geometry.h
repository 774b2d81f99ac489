// The size and place of the main window and of the picture in its client area: the re-layout,
// fitting the window to the game in the work area, the size reset, the window's size events and
// display changes, and the geometry state the shell's threads share.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/picture_rect.h"
#include "platform/window.h"
#include "shell/presentation_switch.h"
#include "shell/stretch_screen.h"

namespace ruvo {

struct Runtime;

constexpr std::uint8_t kShowNormal = 0;
constexpr std::uint8_t kShowMaximized = 1;
constexpr std::uint8_t kShowMinimized = 2;
// The main window's geometry state the shell's threads share. Atomic: the user-interface thread,
// the window watcher and the hover thread read and write them.
struct WindowGeometry {
  std::atomic<std::uint8_t> windowShowState{kShowNormal};
  // The desktop's tablet mode. This system has none: it reads 0.
  std::atomic<std::int32_t> tabletMode{0};
  std::atomic<bool> windowTopmost{false};
  std::atomic<std::uint8_t> displayChangeState{0};  // 0 handled
  // A display change came while the window was minimised or maximised: it is fitted once restored.
  std::atomic<bool> refitPending{false};
  // The display's size from the last display change; 0 while none was reported.
  std::atomic<std::uint16_t> newDisplayWidth{0};
  std::atomic<std::uint16_t> newDisplayHeight{0};
  // Accelerated: the next size event of the window resets its size instead.
  std::atomic<bool> refitOnNextSize{false};
  // Read by the compositor: the desktop changed and the picture is to be laid out again.
  std::atomic<std::int32_t> desktopChangeCount{0};
  std::atomic<bool> relayoutRequested{false};
  // mainClock time before which the player's resizing is not corrected again.
  std::atomic<std::uint32_t> sizingHoldUntilMs{0};
  // The next paint first fills the whole client area.
  std::atomic<bool> eraseOnNextPaint{false};
  // The first SetDisplay has run (with software painting, the second flag).
  std::atomic<bool> displaySetOnce{false};
  std::atomic<bool> gdiDisplaySetOnce{false};
};

constexpr std::uint8_t kDisplayChangeReported = 1;
constexpr std::uint8_t kRelayoutDue = 2;

// The game size of the configuration.
PixelSize GameSize(Runtime& rt);
// Accelerated presentation lets the picture grow beyond the game size.
bool PictureMayGrow(Runtime& rt);

// At start-up, once the window exists: notes the display's size and lays the picture out.
void StartWindowGeometry(Runtime& rt, platform::WindowSystem& window);
// The client rectangle read from the window and the picture rectangle fitted into it.
void Relayout(Runtime& rt, platform::WindowSystem& window);
// The same for a client area of `size` (a full-screen window, before it reports its size).
void RelayoutFor(Runtime& rt, PixelSize size);

// Through the current picture rectangle.
platform::Point GamePointToClient(Runtime& rt, platform::Point game);
platform::Rect GameRectToClient(Runtime& rt, const platform::Rect& game);
platform::Point ClientPointToGame(Runtime& rt, platform::Point client);

enum class TaskbarEdge { None = 0, Left = 1, Top = 2, Right = 3, Bottom = 4 };
// The work area of the window's display and the side the panels take from it.
TaskbarEdge GetWorkArea(const platform::WindowSystem& window, platform::Rect& area);

// The display mode is changed or the stretch screen is on.
bool InFullScreen(Runtime& rt);
// The screen a full-screen window covers: the display; the work area for a window that never saw a
// display change.
platform::Rect ScreenRect(Runtime& rt, const platform::WindowSystem& window);

// Moves the client area (desktop coordinates) with `frame` round it; as PlaceWindow otherwise.
void PlaceClientArea(Runtime& rt, platform::WindowSystem& window, const platform::Rect& client,
                     const platform::Rect& frame);
// The window over the whole screen rectangle, and the picture fitted into it.
void CoverScreen(Runtime& rt, platform::WindowSystem& window);
// Moves the window (outer rectangle); a size event this causes is not taken for the player's drag.
void PlaceWindow(Runtime& rt, platform::WindowSystem& window, const platform::Rect& outer);
// The window whose client area has the game size under the windowed style, cut to the work area
// (then shrunk to the picture it shows) and centred in it; then re-layout.
void FitWindowToGame(Runtime& rt, platform::WindowSystem& window);
// The window's current size corrected to the game's aspect and the sizing limits.
void ApplyAspectLockedSize(Runtime& rt, platform::WindowSystem& window);
// Back to the fitted window; refused in full screen.
void ResetWindowSize(Runtime& rt, platform::WindowSystem& window);

// The window's size events (minimised, maximised, restored, resized), on the user-interface thread.
void HandleWindowSizeEvent(Runtime& rt, platform::WindowSystem& window,
                           const platform::WindowEvent& event);
// A change of the display mode reported by the window system; a change of the usable area alone
// moves nothing.
void HandleDisplayChange(Runtime& rt, platform::WindowSystem& window,
                         const platform::WindowEvent& event);

}  // namespace ruvo
