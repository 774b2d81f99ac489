#include "platform/sdl/sdl_window_system.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/codepage.h"
#include "platform/cursor_file.h"
#include "platform/message_box_buttons.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_presenters.h"
#include "platform/sdl/system_menu_overlay.h"
#include "platform/sdl/text_entry_overlay.h"
#include "platform/sdl/title_bar_overlay.h"
#include "platform/sdl/tool_window_overlay.h"
#include "platform/sdl/x11_view.h"
#include "platform/virtual_keys.h"

namespace ruvo::platform {

namespace {

// How long one round of the loop waits for SDL events; queued calls wake it at once. The pointer is
// asked where it is every round. Over the window its events tell where it goes, and so do the raw
// device events where X reports them for the whole screen: the loop then wakes only now and then
// (for warps by other programs). Otherwise no event tells where it goes outside the window, and
// the rounds are short.
constexpr int kEventWaitMs = 10;
constexpr int kHeardPointerEventWaitMs = 100;
constexpr Uint64 kToolRefreshMs = 250;

bool HasCaption(std::uint32_t style) {
  return (style & window_style::kCaption) == window_style::kCaption;
}

bool HasThickFrame(std::uint32_t style) { return (style & window_style::kThickFrame) != 0; }

Rect ToRect(const SDL_Rect& r) { return {r.x, r.y, r.x + r.w, r.y + r.h}; }

// What the user-interface thread last saw of the window, read by any thread.
struct WindowState {
  bool exists = false;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  Point clientOrigin;  // desktop coordinates
  Point clientSize;
  Rect frame;  // border thickness at left, top, right, bottom
  Rect display;
  Rect usable;
  DisplayMode mode;
  Point pointer;  // client coordinates
  std::array<bool, 256> keys{};
};

class SdlWindowSystemImpl final : public SdlWindowSystem {
 public:
  SdlWindowSystemImpl() : SdlWindowSystem([this] { WakeEventLoop(); }) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The text-entry boxes show the whole composition of the input method themselves.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    TolerateX11ErrorsOnGoneWindows();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "ruvo: no display: %s\n", SDL_GetError());
      return;
    }
    videoReady_ = true;
    TolerateX11ErrorsOnGoneWindows();
    wakeEventType_ = SDL_RegisterEvents(1);
    RefreshDisplay();
  }

  ~SdlWindowSystemImpl() override {
    presentOverlay_->Set({});
    if (!videoReady_) return;
    // No thread wakes the loop from here on: a wake-up is an X event sent to a window, and one sent
    // to the window destroyed below would only be an X error.
    {
      std::lock_guard lock(wakeMutex_);
      wakeUps_ = false;
    }
    if (customCursor_ != nullptr) SDL_FreeCursor(customCursor_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  SDL_Window* NativeWindow() const override { return window_; }
  std::shared_ptr<const PresentOverlay> Overlay() const override { return presentOverlay_; }

  void SetSdlEventHook(std::function<bool(const SDL_Event&)> hook) override {
    OnUi([&] { eventHook_ = std::move(hook); });
  }

  std::vector<MenuItem> SystemMenuItems() const override {
    std::lock_guard lock(mutex_);
    return menu_;
  }

  bool CreateMainWindow(std::string_view title, int clientWidth, int clientHeight,
                        std::uint32_t style) override {
    bool created = false;
    OnUi([&] {
      if (!videoReady_ || window_ != nullptr) return;
      Uint32 flags = SDL_WINDOW_HIDDEN;
      if (!HasCaption(style)) flags |= SDL_WINDOW_BORDERLESS;
      if (HasThickFrame(style)) flags |= SDL_WINDOW_RESIZABLE;
      window_ =
          SDL_CreateWindow(ToUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                           std::max(1, clientWidth), std::max(1, clientHeight), flags);
      if (window_ == nullptr) {
        std::fprintf(stderr, "ruvo: cannot create the window: %s\n", SDL_GetError());
        return;
      }
      style_ = style;
      // The game takes keys, not text; the text-entry boxes turn text input on while they are open.
      SDL_StopTextInput();
      // The raw pointer events come as system events; the loop only wakes for them.
      hearsPointerEverywhere_ = X11HearsPointerEverywhere(window_);
      if (hearsPointerEverywhere_) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
      NoteWindowCreated();
      RefreshWindow();
      created = true;
    });
    return created;
  }

  void DestroyMainWindow() override {
    OnUi([&] {
      if (window_ == nullptr) return;
      toolWindows_.CloseAll();
      UpdatePresentOverlay();
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      coveredFrom_.reset();
      desktopFullScreen_ = modeChanged_ = false;
      NoteWindowDestroyed();
      RefreshWindow();
    });
  }

  bool HasMainWindow() const override { return State().exists; }

  void SetTitle(std::string_view title) override {
    std::string utf8 = ToUtf8(title);
    WithWindow([&] { SDL_SetWindowTitle(window_, utf8.c_str()); });
  }

  std::uint32_t Style() const override { return style_; }

  void SetStyle(std::uint32_t style) override {
    WithWindow([&] {
      style_ = style;
      if (desktopFullScreen_ && HasCaption(style)) LeaveDesktopFullScreen();
      SDL_SetWindowBordered(window_, HasCaption(style) ? SDL_TRUE : SDL_FALSE);
      SDL_SetWindowResizable(window_, HasThickFrame(style) ? SDL_TRUE : SDL_FALSE);
    });
  }

  void Show() override {
    WithWindow([&] {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
    });
  }

  void Hide() override {
    WithWindow([&] { SDL_HideWindow(window_); });
  }
  void Minimize() override {
    WithWindow([&] {
      ShowIfHidden();
      SDL_MinimizeWindow(window_);
    });
  }

  // A window without a caption is maximised over the whole display, as Windows does. Without a
  // window manager nobody carries out these requests (while SDL reports them done): the window
  // then covers the area itself.
  void Maximize() override {
    WithWindow([&] {
      ShowIfHidden();
      SDL_RaiseWindow(window_);
      const bool managed = WindowManaged();
      if (!managed) {
        CoverArea(HasCaption(style_) ? State().usable : State().display, !HasCaption(style_));
      } else if (HasCaption(style_)) {
        SDL_MaximizeWindow(window_);
      } else if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
        desktopFullScreen_ = true;
      }
    });
  }

  void Restore() override {
    WithWindow([&] {
      if (desktopFullScreen_ || coveredFrom_) LeaveDesktopFullScreen();
      ShowIfHidden();
      SDL_RestoreWindow(window_);
      SDL_RaiseWindow(window_);
    });
  }

  void BringToFront() override {
    WithWindow([&] { SDL_RaiseWindow(window_); });
  }

  void SetTopmost(bool topmost) override {
    WithWindow([&] { SDL_SetWindowAlwaysOnTop(window_, topmost ? SDL_TRUE : SDL_FALSE); });
  }

  bool IsVisible() const override { return State().visible; }
  bool IsMinimized() const override { return State().minimized; }
  bool IsMaximized() const override { return State().maximized; }

  Rect WindowRect() const override {
    const WindowState state = State();
    return {state.clientOrigin.x - state.frame.left, state.clientOrigin.y - state.frame.top,
            state.clientOrigin.x + state.clientSize.x + state.frame.right,
            state.clientOrigin.y + state.clientSize.y + state.frame.bottom};
  }

  void SetWindowRect(const Rect& outer) override {
    WithWindow([&] {
      const Rect frame = State().frame;
      SDL_SetWindowPosition(window_, outer.left + frame.left, outer.top + frame.top);
      SDL_SetWindowSize(window_, std::max(1, outer.Width() - frame.left - frame.right),
                        std::max(1, outer.Height() - frame.top - frame.bottom));
    });
  }

  // SDL places the client area itself; the window manager puts its frame round it.
  void SetClientRect(const Rect& client) override {
    WithWindow([&] {
      SDL_SetWindowPosition(window_, client.left, client.top);
      SDL_SetWindowSize(window_, std::max(1, client.Width()), std::max(1, client.Height()));
    });
  }

  Rect ClientRect() const override {
    const WindowState state = State();
    if (state.minimized) return {};
    return {0, 0, state.clientSize.x, state.clientSize.y};
  }

  Point ClientToDesktop(Point client) const override {
    const Point origin = State().clientOrigin;
    return {origin.x + client.x, origin.y + client.y};
  }

  // The window manager draws the frame: a style with a frame gets the one last seen on the window.
  Rect FrameFor(std::uint32_t style) const override {
    if (!HasCaption(style) && !HasThickFrame(style)) return {};
    std::lock_guard lock(mutex_);
    return decoratedFrame_;
  }

  Rect DisplayBounds() const override { return State().display; }
  Rect UsableBounds() const override { return State().usable; }

  std::vector<DisplayMode> ListDisplayModes() const override {
    std::vector<DisplayMode> modes;
    OnUi([&] {
      if (!videoReady_) return;
      const int display = DisplayIndex();
      for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) == 0) modes.push_back(ToDisplayMode(mode));
      }
    });
    return modes;
  }

  DisplayMode CurrentDisplayMode() const override { return State().mode; }

  bool ChangeDisplayMode(const DisplayMode& wanted) override {
    bool changed = false;
    WithWindow([&] {
      const int display = DisplayIndex();
      SDL_DisplayMode best{};
      for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w != wanted.width ||
            mode.h != wanted.height) {
          continue;
        }
        if (best.w == 0 || mode.refresh_rate > best.refresh_rate) best = mode;
      }
      if (best.w == 0 || SDL_SetWindowDisplayMode(window_, &best) != 0 ||
          SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
        return;
      }
      modeChanged_ = true;
      changed = true;
      ReportDisplayChange();
    });
    return changed;
  }

  void RestoreDisplayMode() override {
    WithWindow([&] {
      if (!modeChanged_) return;
      SDL_SetWindowFullscreen(window_, 0);
      modeChanged_ = false;
      ReportDisplayChange();
    });
  }

  int ShowCursor(bool show) override {
    int count;
    {
      std::lock_guard lock(mutex_);
      count = cursorCount_ += show ? 1 : -1;
    }
    OnUi([&] {
      std::unique_lock lock(mutex_);
      const bool shown = cursorCount_ >= 0;
      lock.unlock();
      if (videoReady_) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    });
    return count;
  }

  void CaptureMouse(bool capture) override {
    WithWindow([&] { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); });
  }

  bool SetCursorFromFile(const Path& file) override {
    const std::optional<CursorImage> image = file.empty() ? std::nullopt : ReadCursorFile(file);
    bool applied = false;
    OnUi([&] {
      if (!videoReady_) return;
      SDL_Cursor* cursor = image ? CreateCursor(*image) : nullptr;
      SDL_SetCursor(cursor != nullptr ? cursor : SDL_GetDefaultCursor());
      if (customCursor_ != nullptr) SDL_FreeCursor(customCursor_);
      customCursor_ = cursor;
      applied = cursor != nullptr;
    });
    return file.empty() || applied;
  }

  void WarpPointer(Point client) override {
    WithWindow([&] {
      SDL_WarpMouseInWindow(window_, client.x, client.y);
      std::lock_guard lock(mutex_);
      state_.pointer = client;
    });
  }

  Point PointerPos() const override { return State().pointer; }

  bool IsKeyDown(int vk) const override {
    std::lock_guard lock(mutex_);
    return vk >= 0 && vk < static_cast<int>(state_.keys.size()) && state_.keys[vk];
  }

  bool SetClipboardText(std::string_view text) override {
    const std::string utf8 = ToUtf8(text);
    bool copied = false;
    OnUi([&] { copied = videoReady_ && SDL_SetClipboardText(utf8.c_str()) == 0; });
    return copied;
  }

  void EnableTextInput(bool on) override {
    OnUi([&] {
      if (!videoReady_) return;
      if (on) {
        SDL_StartTextInput();
      } else {
        SDL_StopTextInput();
      }
    });
  }

  void OpenTextEntry(int id, const TextEntryBox& box, TextEntryEdited edited) override {
    OnUi([&] {
      textEntries_.OpenBox(id, box, std::move(edited), State().clientSize);
      TextEntriesChanged();
    });
  }

  void CloseTextEntry(int id) override {
    OnUi([&] {
      textEntries_.CloseBox(id, State().clientSize);
      TextEntriesChanged();
    });
  }

  void OpenListBox(const ListBoxSpec& list, ListBoxSelected selected) override {
    OnUi([&] {
      textEntries_.OpenList(list, std::move(selected), State().clientSize);
      TextEntriesChanged();
    });
  }

  void CloseListBox() override {
    OnUi([&] {
      textEntries_.CloseList(State().clientSize);
      TextEntriesChanged();
    });
  }

  void OpenToolWindow(int id, ToolWindowSource source, ToolWindowActed acted) override {
    OnUi([&] {
      toolWindows_.Open(id, std::move(source), std::move(acted), State().clientSize);
      ToolWindowsChanged();
    });
  }

  void CloseToolWindow(int id) override {
    OnUi([&] {
      toolWindows_.Close(id, State().clientSize);
      ToolWindowsChanged();
    });
  }

  void ResetToolWindowPlaces() override {
    OnUi([&] {
      toolWindows_.ResetPlaces(State().clientSize);
      ToolWindowsChanged();
    });
  }

  // The presenter draws into the window itself.
  void FramePresented(const FrameView&) override {}

  void ShowTitleBar(std::string_view title, int height) override {
    std::string utf8 = ToUtf8(title);
    WithWindow([&] {
      titleBar_.Show(std::move(utf8), height, State().clientSize);
      UpdatePresentOverlay();
      DispatchEvent({.kind = EventKind::Paint});
    });
  }

  void HideTitleBar() override {
    OnUi([&] {
      if (!titleBar_.IsShown()) return;
      titleBar_.Hide();
      UpdatePresentOverlay();
      DispatchEvent({.kind = EventKind::Paint});
    });
  }

  void SetSystemMenu(std::vector<MenuItem> items) override {
    std::lock_guard lock(mutex_);
    menu_ = std::move(items);
  }

 private:
  // Runs `action` on the user-interface thread: at once there, else waiting for it; not at all
  // once the loop has ended.
  template <typename Action>
  void OnUi(Action&& action) const {
    if (OnUiThread()) {
      action();
    } else {
      const_cast<SdlWindowSystemImpl*>(this)->CallOnUiThread(std::ref(action));
    }
  }

  // OnUi when there is a window; the window's state is read again afterwards.
  template <typename Action>
  void WithWindow(Action&& action) {
    OnUi([&] {
      if (window_ == nullptr) return;
      action();
      RefreshWindow();
    });
  }

  // Minimising, maximising and restoring show a hidden window, as they do on Windows; SDL leaves it
  // hidden (and does not restore a window that is neither minimised nor maximised).
  void ShowIfHidden() {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) == 0) SDL_ShowWindow(window_);
  }

  WindowState State() const {
    std::lock_guard lock(mutex_);
    return state_;
  }

  void WakeEventLoop() {
    std::lock_guard lock(wakeMutex_);
    if (!wakeUps_ || wakeEventType_ == 0 || wakeEventType_ == static_cast<Uint32>(-1)) return;
    SDL_Event event{};
    event.type = wakeEventType_;
    SDL_PushEvent(&event);
  }

  int DisplayIndex() const {
    const int index = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
    return index < 0 ? 0 : index;
  }

  static DisplayMode ToDisplayMode(const SDL_DisplayMode& mode) {
    return {mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate};
  }

  // Whether a window manager carries out SDL's requests to maximise the window or show it over
  // the whole display.
  bool WindowManaged() const { return X11WindowManagerRunning(window_); }

  // Covers `area` (desktop coordinates) with the client area, remembering where it was.
  void CoverArea(const Rect& area, bool fullScreen) {
    if (!coveredFrom_) {
      const WindowState state = State();
      coveredFrom_ = Rect{state.clientOrigin.x, state.clientOrigin.y,
                          state.clientOrigin.x + state.clientSize.x,
                          state.clientOrigin.y + state.clientSize.y};
    }
    SDL_SetWindowPosition(window_, area.left, area.top);
    SDL_SetWindowSize(window_, std::max(1, area.Width()), std::max(1, area.Height()));
    desktopFullScreen_ = fullScreen;
  }

  // Back from the whole display (or from a covered area) to the window as it was.
  void LeaveDesktopFullScreen() {
    desktopFullScreen_ = false;
    if (coveredFrom_) {
      const Rect was = *coveredFrom_;
      coveredFrom_.reset();
      SDL_SetWindowPosition(window_, was.left, was.top);
      SDL_SetWindowSize(window_, std::max(1, was.Width()), std::max(1, was.Height()));
      return;
    }
    SDL_SetWindowFullscreen(window_, 0);
  }

  SDL_Cursor* CreateCursor(const CursorImage& image) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.hotspot.x, image.hotspot.y);
    SDL_FreeSurface(surface);
    return cursor;
  }

  // Reading SDL's view of things into state_ (user-interface thread).
  void RefreshWindow() {
    WindowState fresh = State();
    fresh.exists = window_ != nullptr;
    fresh.visible = fresh.minimized = fresh.maximized = false;
    bool framed = false;
    if (window_ != nullptr) {
      const Uint32 flags = SDL_GetWindowFlags(window_);
      fresh.visible = (flags & SDL_WINDOW_SHOWN) != 0;
      fresh.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
      fresh.maximized =
          (flags & SDL_WINDOW_MAXIMIZED) != 0 || desktopFullScreen_ || coveredFrom_.has_value();
      SDL_GetWindowPosition(window_, &fresh.clientOrigin.x, &fresh.clientOrigin.y);
      SDL_GetWindowSize(window_, &fresh.clientSize.x, &fresh.clientSize.y);
      int top = 0, left = 0, bottom = 0, right = 0;
      fresh.frame = {};
      framed = (flags & SDL_WINDOW_BORDERLESS) == 0 && (flags & SDL_WINDOW_FULLSCREEN) == 0;
      if (framed && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
        fresh.frame = {left, top, right, bottom};
      }
    }
    std::lock_guard lock(mutex_);
    if (fresh.frame != Rect{}) {
      decoratedFrame_ = fresh.frame;
    } else if (framed) {
      // Back from full screen the window has its size before the window manager reports the frame
      // it puts round it again: until then it has the frame it had last.
      fresh.frame = decoratedFrame_;
    }
    fresh.pointer = state_.pointer;
    fresh.keys = state_.keys;
    state_ = fresh;
  }

  void RefreshDisplay() {
    const int display = DisplayIndex();
    SDL_Rect bounds{}, usable{};
    SDL_DisplayMode mode{};
    SDL_GetDisplayBounds(display, &bounds);
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = bounds;
    SDL_GetCurrentDisplayMode(display, &mode);
    std::lock_guard lock(mutex_);
    state_.display = ToRect(bounds);
    state_.usable = ToRect(usable);
    state_.mode = ToDisplayMode(mode);
  }

  // The pointer and the mouse buttons, also outside the window. X11 is asked itself where it can
  // be: SDL's global state is a cache that other programs' pointer moves leave stale. Elsewhere the
  // window's own mouse state serves while the pointer is over the window. A move that no event
  // told (outside the window) is passed on as one, for those that sleep until the pointer moves.
  void RefreshPointer() {
    const Point before = State().pointer;
    RefreshPointerState();
    if (const Point now = State().pointer; now != before) {
      DispatchEvent({.kind = EventKind::MouseMove, .pos = now});
    }
  }

  void RefreshPointerState() {
    if (const std::optional<X11Pointer> x11 = QueryX11Pointer(window_)) {
      std::lock_guard lock(mutex_);
      state_.pointer = {x11->x, x11->y};
      state_.keys[vk::kLeftButton] = x11->left;
      state_.keys[vk::kRightButton] = x11->right;
      state_.keys[vk::kMiddleButton] = x11->middle;
      return;
    }
    int x = 0, y = 0;
    const Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
    const bool overWindow = window_ != nullptr && SDL_GetMouseFocus() == window_;
    int localX = 0, localY = 0;
    if (overWindow) SDL_GetMouseState(&localX, &localY);
    std::lock_guard lock(mutex_);
    state_.pointer = overWindow ? Point{localX, localY}
                                : Point{x - state_.clientOrigin.x, y - state_.clientOrigin.y};
    state_.keys[vk::kLeftButton] = (buttons & SDL_BUTTON_LMASK) != 0;
    state_.keys[vk::kRightButton] = (buttons & SDL_BUTTON_RMASK) != 0;
    state_.keys[vk::kMiddleButton] = (buttons & SDL_BUTTON_MMASK) != 0;
  }

  void ReportDisplayChange() {
    RefreshDisplay();
    const Rect display = State().display;
    PostEvent({.kind = EventKind::DisplayChanged, .size = {display.Width(), display.Height()}});
  }

  void PumpEvents() override {
    if (!videoReady_) {
      Calls().WaitForWork(std::chrono::milliseconds(kEventWaitMs));
      return;
    }
    SDL_Event event;
    const bool heard =
        hearsPointerEverywhere_ || (window_ != nullptr && SDL_GetMouseFocus() == window_);
    if (SDL_WaitEventTimeout(&event, heard ? kHeardPointerEventWaitMs : kEventWaitMs)) {
      do {
        if (!TakeMenuEvent(event) && !TakeTitleBarEvent(event) && !TakeToolWindowEvent(event) &&
            !TakeTextEntryEvent(event) && (!eventHook_ || !eventHook_(event))) {
          Translate(event);
        }
        if (event.type == SDL_TEXTEDITING_EXT) SDL_free(event.editExt.text);
      } while (SDL_PollEvent(&event));
    }
    RefreshToolWindows();
    RefreshPointer();
  }

  // The tool windows follow what their owners show a few times a second.
  void RefreshToolWindows() {
    if (!toolWindows_.IsShown()) return;
    const Uint64 now = SDL_GetTicks64();
    if (now - lastToolRefresh_ < kToolRefreshMs) return;
    lastToolRefresh_ = now;
    if (toolWindows_.Refresh(State().clientSize)) ToolWindowsChanged();
  }

  bool TakeToolWindowEvent(const SDL_Event& event) {
    if (!toolWindows_.IsShown()) return false;
    Uint32 windowId = InputWindowId(event);
    if (event.type == SDL_TEXTINPUT) windowId = event.text.windowID;
    if (!IsOurWindow(windowId)) return false;
    const ToolWindowOverlay::Outcome outcome = toolWindows_.TakeEvent(event, State().clientSize);
    if (outcome.taken && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)) NoteKey(event.key);
    if (outcome.redraw) ToolWindowsChanged();
    return outcome.taken;
  }

  void ToolWindowsChanged() {
    UpdatePresentOverlay();
    DispatchEvent({.kind = EventKind::Paint});
  }

  // The window a key or mouse event is for; 0 for other events.
  static Uint32 InputWindowId(const SDL_Event& event) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        return event.key.windowID;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
      case SDL_MOUSEMOTION:
        return event.motion.windowID;
      case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
      default:
        return 0;
    }
  }

  // The Menu key and Shift+F10 (the desktop's context-menu keys), and Alt+Space where the window
  // manager leaves it to the window.
  static bool OpensMenu(const SDL_KeyboardEvent& key) {
    if (key.type != SDL_KEYDOWN || key.repeat != 0) return false;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    return key.keysym.sym == SDLK_APPLICATION ||
           (key.keysym.sym == SDLK_F10 && shift && !alt && !ctrl) ||
           (key.keysym.sym == SDLK_SPACE && alt && !ctrl);
  }

  // The system menu: the keys of OpensMenu open it; while it is open it takes the keys and the
  // presses on it. True when the window must not see the event.
  bool TakeMenuEvent(const SDL_Event& event) {
    if (!IsOurWindow(InputWindowId(event))) return false;
    if (!menuOverlay_.IsOpen()) {
      if (event.type != SDL_KEYDOWN || !OpensMenu(event.key)) return false;
      NoteKey(event.key);
      ReleaseHeldKeysForMenu();
      menuOverlay_.Open(SystemMenuItems(), State().clientSize);
      UpdatePresentOverlay();
      DispatchEvent({.kind = EventKind::MenuOpened});
      DispatchEvent({.kind = EventKind::Paint});
      return true;
    }
    const SystemMenuOverlay::Outcome outcome =
        menuOverlay_.TakeEvent(event, SystemMenuItems(), State().clientSize);
    if (outcome.taken && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)) NoteKey(event.key);
    if (outcome.closed) {
      UpdatePresentOverlay();
      DispatchEvent(
          {.kind = EventKind::MenuClosed, .key = outcome.buttonHeld, .pos = outcome.pointer});
      if (outcome.chosenId != 0) {
        DispatchEvent(
            {.kind = EventKind::MenuCommand, .id = outcome.chosenId, .byClick = outcome.byClick});
      }
    }
    if (outcome.taken || outcome.closed) DispatchEvent({.kind = EventKind::Paint});
    return outcome.taken;
  }

  // The title bar takes the mouse over it; what the player does on it reaches the handler.
  bool TakeTitleBarEvent(const SDL_Event& event) {
    if (!titleBar_.IsShown() || !IsOurWindow(InputWindowId(event))) return false;
    const TitleBarOverlay::Outcome outcome = titleBar_.TakeEvent(event, State().clientSize);
    if (outcome.action) {
      DispatchEvent({.kind = EventKind::TitleBar, .id = static_cast<int>(*outcome.action)});
    }
    if (outcome.taken) DispatchEvent({.kind = EventKind::Paint});
    return outcome.taken;
  }

  // The text-entry boxes take the keyboard while one of them has it, and presses on them; text
  // input and the input method's composition go to them. True when the window must not see the
  // event.
  bool TakeTextEntryEvent(const SDL_Event& event) {
    if (!textEntries_.IsShown()) return false;
    Uint32 windowId = InputWindowId(event);
    if (event.type == SDL_TEXTINPUT) windowId = event.text.windowID;
    if (event.type == SDL_TEXTEDITING) windowId = event.edit.windowID;
    if (event.type == SDL_TEXTEDITING_EXT) windowId = event.editExt.windowID;
    if (!IsOurWindow(windowId)) return false;
    const TextEntryOverlay::Outcome outcome = textEntries_.TakeEvent(event, State().clientSize);
    if (outcome.taken && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)) NoteKey(event.key);
    if (outcome.redraw) TextEntriesChanged();
    return outcome.taken;
  }

  // What the boxes show changed: the picture is painted again under them, and the input method's
  // candidates follow the caret.
  void TextEntriesChanged() {
    UpdatePresentOverlay();
    if (videoReady_) {
      if (std::optional<SDL_Rect> caret = textEntries_.CaretRect()) SDL_SetTextInputRect(&*caret);
    }
    DispatchEvent({.kind = EventKind::Paint});
  }

  // The open menu, the shown title bar and the text-entry boxes are drawn over every presented
  // picture.
  void UpdatePresentOverlay() {
    if (!menuOverlay_.IsOpen() && !titleBar_.IsShown() && !textEntries_.IsShown() &&
        !toolWindows_.IsShown()) {
      presentOverlay_->Set({});
      return;
    }
    presentOverlay_->Set([this](SDL_Renderer* renderer) {
      textEntries_.Draw(renderer);
      toolWindows_.Draw(renderer);
      titleBar_.Draw(renderer);
      menuOverlay_.Draw(renderer);
    });
  }

  // The menu takes the keyboard from now on, the releases of the keys held to open it included
  // (the Shift of Shift+F10): the window sees them released now, so that none stays down for it.
  void ReleaseHeldKeysForMenu() {
    std::vector<int> held;
    {
      std::lock_guard lock(mutex_);
      for (int k = 0; k < static_cast<int>(state_.keys.size()); ++k) {
        if (state_.keys[k] && k != vk::kLeftButton && k != vk::kRightButton &&
            k != vk::kMiddleButton)
          held.push_back(k);
      }
    }
    for (const int k : held) DispatchEvent({.kind = EventKind::KeyUp, .key = k});
  }

  // The held keys follow the keys the menu takes, so that none stays down for the window.
  void NoteKey(const SDL_KeyboardEvent& key) {
    const int vk = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (vk == 0) return;
    std::lock_guard lock(mutex_);
    state_.keys[vk] = key.type == SDL_KEYDOWN;
  }

  bool IsOurWindow(Uint32 windowId) const {
    return window_ != nullptr && windowId == SDL_GetWindowID(window_);
  }

  void Translate(const SDL_Event& event) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (IsOurWindow(event.key.windowID)) TranslateKey(event.key);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (IsOurWindow(event.button.windowID)) TranslateButton(event.button);
        break;
      case SDL_MOUSEMOTION:
        if (IsOurWindow(event.motion.windowID)) {
          const Point pos{event.motion.x, event.motion.y};
          {
            std::lock_guard lock(mutex_);
            state_.pointer = pos;
          }
          DispatchEvent({.kind = EventKind::MouseMove, .pos = pos});
        }
        break;
      case SDL_MOUSEWHEEL:
        if (IsOurWindow(event.wheel.windowID) && event.wheel.y != 0) {
          const int notches =
              event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
          DispatchEvent({.kind = EventKind::Wheel, .delta = notches, .pos = State().pointer});
        }
        break;
      case SDL_WINDOWEVENT:
        if (IsOurWindow(event.window.windowID)) TranslateWindowEvent(event.window);
        break;
      case SDL_DISPLAYEVENT:
        ReportDisplayChange();
        break;
      default:
        break;
    }
  }

  void TranslateKey(const SDL_KeyboardEvent& key) {
    const int vk = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (vk == 0) return;
    const bool down = key.type == SDL_KEYDOWN;
    bool systemKey;
    {
      std::lock_guard lock(mutex_);
      systemKey = IsSystemKey(vk, state_.keys[vk::kAlt], state_.keys[vk::kControl]);
      state_.keys[vk] = down;
    }
    DispatchEvent(
        {.kind = down ? EventKind::KeyDown : EventKind::KeyUp, .key = vk, .systemKey = systemKey});
  }

  void TranslateButton(const SDL_MouseButtonEvent& button) {
    const int vk = VirtualKeyFromSdlButton(button.button);
    if (vk == 0) return;
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    const Point pos{button.x, button.y};
    {
      std::lock_guard lock(mutex_);
      state_.keys[vk] = down;
      state_.pointer = pos;
    }
    DispatchEvent(
        {.kind = down ? EventKind::MouseDown : EventKind::MouseUp, .key = vk, .pos = pos});
  }

  void TranslateWindowEvent(const SDL_WindowEvent& window) {
    RefreshWindow();
    const Point size = State().clientSize;
    switch (window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        DispatchEvent({.kind = EventKind::Resized, .size = size});
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        DispatchEvent({.kind = EventKind::Minimized});
        break;
      case SDL_WINDOWEVENT_MAXIMIZED:
        DispatchEvent({.kind = EventKind::Maximized, .size = size});
        break;
      case SDL_WINDOWEVENT_RESTORED:
        DispatchEvent({.kind = EventKind::Restored, .size = size});
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        DispatchEvent({.kind = EventKind::Paint});
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: {
        const Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
        const bool byClick =
            (buttons & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_MMASK)) != 0;
        DispatchEvent({.kind = EventKind::Activate, .byClick = byClick});
        break;
      }
      case SDL_WINDOWEVENT_FOCUS_LOST: {
        if (menuOverlay_.IsOpen()) {
          menuOverlay_.Close();
          UpdatePresentOverlay();
          DispatchEvent({.kind = EventKind::MenuClosed, .pos = State().pointer});
        }
        {
          std::lock_guard lock(mutex_);
          for (std::size_t k = 0; k < state_.keys.size(); ++k) {
            if (k != vk::kLeftButton && k != vk::kRightButton && k != vk::kMiddleButton) {
              state_.keys[k] = false;
            }
          }
        }
        DispatchEvent({.kind = EventKind::Deactivate});
        break;
      }
      case SDL_WINDOWEVENT_CLOSE:
        DispatchEvent({.kind = EventKind::Close});
        break;
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        RefreshDisplay();
        break;
      default:
        break;
    }
  }

  MessageBoxAnswer AskOnUiThread(const MessageBoxRequest& request) override {
    const auto answers = AnswersOf(request.buttons);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < answers.size(); ++i) {
      Uint32 flags = 0;
      if (answers[i] == request.defaultAnswer) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (answers[i] == MessageBoxAnswer::Cancel || request.buttons == MessageBoxButtons::Ok) {
        flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      }
      buttons.push_back(
          {flags, static_cast<int>(i), ButtonLabel(answers[i], request.language).data()});
    }
    // Owned by the window only while the player can see it; before that the box stands alone.
    const WindowState state = State();
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                  state.visible && !state.minimized ? window_ : nullptr,
                                  request.caption.c_str(),
                                  request.text.c_str(),
                                  static_cast<int>(buttons.size()),
                                  buttons.data(),
                                  nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
      std::fprintf(stderr, "ruvo: %s: %s\n", request.caption.c_str(), request.text.c_str());
      return request.defaultAnswer;
    }
    if (chosen >= 0 && chosen < static_cast<int>(answers.size())) return answers[chosen];
    // Closed without a button: Cancel where the box has one.
    return HasAnswer(request.buttons, MessageBoxAnswer::Cancel) ? MessageBoxAnswer::Cancel
                                                                : request.defaultAnswer;
  }

  void NoteRequest(std::string_view) override {}
  void LoopStarting() override {}

  bool videoReady_ = false;
  std::atomic<Uint32> wakeEventType_{0};
  std::mutex wakeMutex_;  // guards wakeUps_, and is held while a wake-up is pushed
  bool wakeUps_ = true;
  // User-interface thread only.
  SDL_Window* window_ = nullptr;
  SDL_Cursor* customCursor_ = nullptr;
  std::atomic<std::uint32_t> style_{0};
  bool desktopFullScreen_ = false;
  bool modeChanged_ = false;
  bool hearsPointerEverywhere_ = false;  // X11HearsPointerEverywhere, with system events on
  // Set on the user-interface thread by UpdatePresentOverlay, drawn by the presenters.
  const std::shared_ptr<PresentOverlay> presentOverlay_ = std::make_shared<PresentOverlay>();
  // Where the client area was before the window covered the display or the usable area itself
  // (no window manager); empty otherwise.
  std::optional<Rect> coveredFrom_;
  std::function<bool(const SDL_Event&)> eventHook_;
  SystemMenuOverlay menuOverlay_;
  TitleBarOverlay titleBar_;
  TextEntryOverlay textEntries_;
  ToolWindowOverlay toolWindows_;
  Uint64 lastToolRefresh_ = 0;

  mutable std::mutex mutex_;
  WindowState state_;
  Rect decoratedFrame_;
  int cursorCount_ = 0;
  std::vector<MenuItem> menu_;
};

}  // namespace

std::unique_ptr<SdlWindowSystem> CreateSdlWindowSystem() {
  return std::make_unique<SdlWindowSystemImpl>();
}

}  // namespace ruvo::platform
