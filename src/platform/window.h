// The main window, the user-interface thread and message boxes. Two backends implement it: SDL2
// (the real one) and headless (tests; RUVO_PLATFORM=headless). The user-interface thread is the
// thread that creates the window system and runs RunMessageLoop; events reach the handler there, in
// the shape of the window messages the shell handles. Every function may be called from any thread:
// changes are carried out on the user-interface thread (a worker waits for them, as a sent message
// would), and queries read state kept by that thread. Texts given to this interface are game
// code-page bytes; the backends show them as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace ruvo::platform {

// Aligned as one 64-bit word, so that std::atomic<Point> is lock-free with clang too (which would
// otherwise call into libatomic).
struct alignas(8) Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// Window-style bits as the shell keeps them; each backend maps them onto its own kinds of window.
namespace window_style {
constexpr std::uint32_t kPopup = 0x80000000;
constexpr std::uint32_t kClipChildren = 0x02000000;
constexpr std::uint32_t kCaption = 0x00C00000;
constexpr std::uint32_t kSysMenu = 0x00080000;
constexpr std::uint32_t kThickFrame = 0x00040000;
constexpr std::uint32_t kMinimizeBox = 0x00020000;
constexpr std::uint32_t kMaximizeBox = 0x00010000;
}  // namespace window_style

// Virtual keys are the Windows numbers 1..145 (1, 2, 4 the left, right and middle mouse buttons).
constexpr int kVirtualKeyCount = 146;

enum class EventKind {
  KeyDown,         // key: virtual key; systemKey
  KeyUp,           // key: virtual key; systemKey
  MouseDown,       // key: 1, 2 or 4; pos: client coordinates
  MouseUp,         // key: 1, 2 or 4; pos: client coordinates
  MouseMove,       // pos: client coordinates
  Wheel,           // delta: the turn in notches, > 0 away from the user; pos: client coordinates
  NonClientPress,  // a press on the window frame or title bar; key: 1, 2 or 4
  Activate,        // byClick: activated by a mouse click rather than the keyboard
  Deactivate,
  Close,  // the player asked to close the window (or Close was posted)
  Minimized,
  Maximized,       // size: the new client size
  Restored,        // size: the new client size
  Resized,         // size: the new client size
  Paint,           // the window needs its picture again
  DisplayChanged,  // the display mode or the usable area changed; size: the display's new size
  MenuOpened,      // the system menu was opened
  MenuClosed,      // the system menu was closed; pos: the pointer (client coordinates); key: the
                   // mouse button held as it closed (1, 2 or 4; 0 none)
  MenuCommand,     // id: the system-menu item chosen; byClick: chosen with the mouse
  TitleBar,        // id: the TitleBarAction the player took on the title bar
};

// What the player can do on the title bar shown over a borderless full-screen window.
enum class TitleBarAction {
  Windowed = 1,  // its restore button or a double click on its caption
  Minimize = 2,
  Close = 3,
};

struct WindowEvent {
  EventKind kind = EventKind::Paint;
  int key = 0;
  int delta = 0;
  int id = 0;
  bool byClick = false;  // Activate: activated by a click; MenuCommand: chosen with the mouse
  // A key Windows reports as a system key (Alt itself, F10, any key while Alt is held without
  // Ctrl): the window procedure leaves these to the menu instead of recording them.
  bool systemKey = false;
  Point pos{};
  Point size{};  // x = width, y = height
};

// A presented picture as the player sees it in the client area: 24-bit pixels in blue, green, red
// order, the first row at the top, `stride` bytes from one row to the next (a bottom-up picture
// passes its top row and a negative stride).
struct FrameView {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
};

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  int refreshHz = 0;
  bool operator==(const DisplayMode&) const = default;
};

struct MenuItem {
  int id = 0;        // 0 for a separator
  std::string text;  // game code page
  bool checked = false;
  bool greyed = false;
};

// A text-entry box over the picture. Its texts are game code-page bytes; it takes only characters
// the code page has, never a TAB, and at most `characterLimit` characters.
struct TextEntryBox {
  Rect rect;            // client coordinates
  int fontPixels = 16;  // the height of its font
  bool bold = false;
  std::string face;                          // the font's face; empty: the system's Japanese face
  std::uint32_t textColor = 0x000000;        // 0x00BBGGRR
  std::uint32_t backgroundColor = 0xFFFFFF;  // 0x00BBGGRR
  std::string text;                          // what it holds when it opens
  int characterLimit = 259;
};
// Called on the user-interface thread after every edit of a box with its whole new text; false
// refuses the edit, and the box takes back the text it had.
using TextEntryEdited = std::function<bool(std::string_view text)>;

// A list of texts over the picture, one of which the player selects (the font list).
struct ListBoxSpec {
  Rect rect{};  // client coordinates
  int fontPixels = 16;
  bool bold = false;
  std::vector<std::string> entries{};  // game code page
  int selected = -1;                   // the entry selected as it opens; -1 none
};
// Called on the user-interface thread when the player selects another entry.
using ListBoxSelected = std::function<void(int entry)>;

enum class MessageBoxButtons { Ok, YesNo, RetryCancel };
enum class MessageBoxAnswer { Ok, Yes, No, Retry, Cancel };
// The language the buttons of the boxes are labelled in ("Yes" or "はい").
enum class MessageBoxLanguage { English, Japanese };

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // The main window. It is created hidden; sizes are client sizes.
  virtual bool CreateMainWindow(std::string_view title, int clientWidth, int clientHeight,
                                std::uint32_t style) = 0;
  virtual void DestroyMainWindow() = 0;
  virtual bool HasMainWindow() const = 0;
  virtual void SetTitle(std::string_view title) = 0;
  virtual void SetStyle(std::uint32_t style) = 0;
  virtual std::uint32_t Style() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // These three also show a hidden window; maximising and restoring activate it.
  virtual void Minimize() = 0;
  virtual void Maximize() = 0;
  virtual void Restore() = 0;
  virtual void BringToFront() = 0;
  virtual void SetTopmost(bool topmost) = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsMinimized() const = 0;
  virtual bool IsMaximized() const = 0;
  // Outer rectangle (frame included) in desktop coordinates.
  virtual Rect WindowRect() const = 0;
  virtual void SetWindowRect(const Rect& outer) = 0;
  // Moves and sizes the client area (desktop coordinates) and lets the frame go round it: the size
  // is exact also while the frame is changing (a window that has just got its frame back).
  virtual void SetClientRect(const Rect& client) = 0;
  // Client rectangle: (0, 0, width, height).
  virtual Rect ClientRect() const = 0;
  virtual Point ClientToDesktop(Point client) const = 0;
  // The frame around the client area for a style: thickness at left, top, right and bottom.
  virtual Rect FrameFor(std::uint32_t style) const = 0;

  // The display the window is on: its full bounds and the part not taken by panels.
  virtual Rect DisplayBounds() const = 0;
  virtual Rect UsableBounds() const = 0;
  virtual std::vector<DisplayMode> ListDisplayModes() const = 0;
  virtual DisplayMode CurrentDisplayMode() const = 0;
  // Changes the mode of the window's display for full screen; never made persistent.
  virtual bool ChangeDisplayMode(const DisplayMode& mode) = 0;
  virtual void RestoreDisplayMode() = 0;

  // The pointer. ShowCursor moves the show count by one step and returns the new count (shown >=
  // 0).
  virtual int ShowCursor(bool show) = 0;
  virtual void CaptureMouse(bool capture) = 0;
  // A cursor file (.cur, .ani: its first frame) for the client area; an empty path gives the
  // standard arrow. A file that cannot be read also gives the arrow and returns false.
  virtual bool SetCursorFromFile(const Path& file) = 0;
  virtual void WarpPointer(Point client) = 0;
  virtual Point PointerPos() const = 0;  // client coordinates (also outside the client area)
  // Whether a virtual key is held now, as the system sees it (mouse buttons 1, 2 and 4 included).
  virtual bool IsKeyDown(int vk) const = 0;
  virtual bool SetClipboardText(std::string_view text) = 0;
  // Text input (with the input method) for the text-entry boxes; off while none is open.
  virtual void EnableTextInput(bool on) = 0;

  // The text-entry boxes, by an id of the caller's. Opening an id that is open replaces its box.
  // A box that opens takes the keyboard; a click into a box gives it the keyboard, a click on the
  // picture or closing the box gives it back to the window (key presses reach the window only
  // then). No call of `edited` follows CloseTextEntry.
  virtual void OpenTextEntry(int id, const TextEntryBox& box, TextEntryEdited edited) = 0;
  virtual void CloseTextEntry(int id) = 0;
  // The one list box; opening it again replaces it. No call of `selected` follows CloseListBox.
  virtual void OpenListBox(const ListBoxSpec& list, ListBoxSelected selected) = 0;
  virtual void CloseListBox() = 0;

  // The presenter hands over every frame it has put on screen (any thread). The SDL window already
  // shows it; the headless backend keeps the last one for its captures.
  virtual void FramePresented(const FrameView& frame) = 0;

  // A title bar over the top `height` pixels of the client area (a borderless full-screen window
  // has none of its own): the title, minimise, windowed and close; its use arrives as TitleBar.
  virtual void ShowTitleBar(std::string_view title, int height) = 0;
  virtual void HideTitleBar() = 0;

  // The system menu: shown as an overlay over the picture (the Menu key, Shift+F10 or Alt+Space,
  // or the headless control file); the chosen item arrives as MenuCommand.
  virtual void SetSystemMenu(std::vector<MenuItem> items) = 0;

  // The message loop. Runs on the calling thread, which becomes the user-interface thread, until
  // PostQuit; returns the exit code given to PostQuit.
  virtual void SetEventHandler(std::function<void(const WindowEvent&)> handler) = 0;
  virtual int RunMessageLoop() = 0;
  virtual void PostQuit(int exitCode) = 0;
  // Queues a Close event, as posting WM_CLOSE would.
  virtual void PostClose() = 0;
  // Queues a Paint event, as invalidating the window would.
  virtual void RequestPaint() = 0;
  virtual bool OnUiThread() const = 0;
  // Runs `call` on the user-interface thread and waits for it (on that thread: runs it at once).
  // Returns false without running it once the loop has ended.
  virtual bool CallOnUiThread(std::function<void()> call) = 0;
  // A worker-to-window request named `name` (REQ_CAPTURE_MOUSE, ...): CallOnUiThread, and the
  // headless backend logs it.
  virtual bool SendRequest(std::string_view name, std::function<void()> call) = 0;
  virtual void PostToUi(std::function<void()> call) = 0;
  // Runs the calls queued for the user-interface thread; for waits on that thread (the close wait).
  virtual void ServeUiCalls() = 0;
  // Shutdown has begun (the close wait): from now on message boxes answer their default at once.
  virtual void BeginShutdown() = 0;

  // The buttons of the boxes shown from now on are labelled in `language` (English until then).
  virtual void SetMessageBoxLanguage(MessageBoxLanguage language) = 0;
  // Shown on the user-interface thread whatever thread asks; without a parent before the window
  // exists. After the window is gone, after the loop has ended, or during shutdown, answers
  // `defaultAnswer` at once. A default that is not one of the buttons means the first button.
  virtual MessageBoxAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                          MessageBoxButtons buttons,
                                          MessageBoxAnswer defaultAnswer) = 0;
};

// The backend named by RUVO_PLATFORM ("headless"), else SDL2.
std::unique_ptr<WindowSystem> CreateWindowSystem();

}  // namespace ruvo::platform
