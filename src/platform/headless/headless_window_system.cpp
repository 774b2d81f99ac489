/*
 * Simulates a main window, its display, mouse and keyboard in memory, reporting changes as log
 * lines and posting events for the program. A player thread waits for the event loop to start and
 * then carries out the script's actions at their times. The program's calls and the player share
 * the window state under mutex_, while the last frame has a lock of its own. Typing, list
 * selections and clicks made while a box is open go to the user-interface thread, which keeps them
 * in order. Callbacks of box owners run there with mutex_ released, so that they can call the
 * window again.
 */
#include "platform/headless/headless_window_system.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/cursor_file.h"
#include "platform/headless/png_file.h"
#include "platform/headless_log.h"
#include "platform/message_box_buttons.h"
#include "platform/virtual_keys.h"
#include "platform/window_system_base.h"

namespace ruvo::platform {

namespace {

constexpr DisplayMode kDesktopMode{1920, 1080, 32, 60};
// Kept free at the foot of the display: on the 1080-line desktop the usable area ends at 1040.
constexpr int kTaskbarHeight = 40;
constexpr int kCaptionHeight = 23;
constexpr int kSizingBorder = 8;
constexpr int kFixedBorder = 3;

// The modes the simulated display offers, largest first.
const std::vector<DisplayMode> kDisplayModes{
    {1920, 1080, 32, 60}, {1680, 1050, 32, 60}, {1600, 900, 32, 60}, {1440, 900, 32, 60},
    {1366, 768, 32, 60},  {1280, 1024, 32, 60}, {1280, 960, 32, 60}, {1280, 800, 32, 60},
    {1280, 768, 32, 60},  {1280, 720, 32, 60},  {1152, 864, 32, 60}, {1024, 768, 32, 60},
    {800, 600, 32, 60},   {640, 480, 32, 60}};

std::string ButtonsName(MessageBoxButtons buttons) {
  std::string name;
  for (MessageBoxAnswer answer : AnswersOf(buttons)) {
    if (!name.empty()) name += '/';
    name += AnswerName(answer);
  }
  return name;
}

std::string Hex32(std::uint32_t value) {
  // "0x", eight digits and the terminator take 11 of the 16 characters.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// mutex_ is not recursive: a method that takes it must not be called with it held. Methods whose
// names end in Locked expect the caller to hold it.
class HeadlessWindowSystem final : public WindowSystemBase {
 public:
  HeadlessWindowSystem(HeadlessScript script, HeadlessLogSink log)
      : log_(std::move(log)), answers_(std::move(script.answers)) {
    for (const std::string& error : script.errors) {
      std::fprintf(stderr, "ruvo: headless control file, %s: not understood\n", error.c_str());
    }
    // The actions move into the thread's closure, so the reference RunPlayer gets stays valid as
    // long as the thread runs. The thread starts in the constructor body, after the members it
    // uses have been built.
    player_ = std::thread([this, actions = std::move(script.actions)] { RunPlayer(actions); });
  }

  ~HeadlessWindowSystem() override {
    {
      // The flag changes under the lock the player waits with; otherwise the notification could
      // fall between its check and its sleep and be lost, and the join would wait for the next
      // timed wake or for ever.
      std::lock_guard lock(playerMutex_);
      stopPlayer_ = true;
    }
    playerWake_.notify_all();
    player_.join();
  }

  bool CreateMainWindow(std::string_view title, int clientWidth, int clientHeight,
                        std::uint32_t style) override {
    std::lock_guard lock(mutex_);
    if (exists_) return false;
    exists_ = true;
    // A window created after an earlier one was destroyed must not inherit its state.
    visible_ = minimized_ = maximized_ = active_ = topmost_ = false;
    style_ = style;
    title_ = ToUtf8(title);
    const Rect frame = HeadlessFrameFor(style);
    // The outer rectangle is the client size plus the frame: 800 by 600 with a caption and sizing
    // border (8 left, 31 top, 8 right, 8 bottom) gives 816 by 639.
    normalRect_ = {0, 0, clientWidth + frame.left + frame.right,
                   clientHeight + frame.top + frame.bottom};
    NoteWindowCreated();
    Log("window created " + std::to_string(clientWidth) + " " + std::to_string(clientHeight));
    Log("window title " + title_);
    return true;
  }

  void DestroyMainWindow() override {
    std::lock_guard lock(mutex_);
    if (!exists_) return;
    exists_ = visible_ = active_ = false;
    NoteWindowDestroyed();
    Log("window destroyed");
  }

  bool HasMainWindow() const override {
    std::lock_guard lock(mutex_);
    return exists_;
  }

  void SetTitle(std::string_view title) override {
    std::lock_guard lock(mutex_);
    if (!exists_) return;
    title_ = ToUtf8(title);
    Log("window title " + title_);
  }

  void SetStyle(std::uint32_t style) override {
    std::lock_guard lock(mutex_);
    if (!exists_ || style == style_) return;
    // Measured under the old style, for ReportResizeLocked to compare: a normal window of 816 by
    // 639 outside that loses its caption and sizing border goes from 800 by 600 to 816 by 639
    // inside.
    const Point oldSize = ClientSizeLocked();
    style_ = style;
    Log("window style " + Hex32(style));
    // As on Windows the outer rectangle stays; the client area takes what the new frame leaves.
    if (maximized_) CurrentRectLocked() = MaximizedRectLocked();
    ReportResizeLocked(oldSize);
  }

  std::uint32_t Style() const override {
    std::lock_guard lock(mutex_);
    return style_;
  }

  void Show() override {
    std::lock_guard lock(mutex_);
    if (!exists_) return;
    if (!visible_) {
      visible_ = true;
      Log("window shown");
      PostEvent({.kind = EventKind::Paint});
    }
    // Also reached when the window was visible already: showing an inactive window activates it,
    // while an active or minimised one is left as it is.
    ActivateLocked(false);
  }

  void Hide() override {
    std::lock_guard lock(mutex_);
    if (!exists_ || !visible_) return;
    visible_ = false;
    Log("window hidden");
    DeactivateLocked();
  }

  void Minimize() override {
    std::lock_guard lock(mutex_);
    if (!exists_ || minimized_) return;
    // maximized_ is left alone, and from here the client area measures 0 by 0.
    visible_ = minimized_ = true;
    Log("window minimized");
    PostEvent({.kind = EventKind::Minimized});
    DeactivateLocked();
  }

  void Maximize() override {
    std::lock_guard lock(mutex_);
    if (!exists_) return;
    if (!maximized_ || minimized_) {
      // A minimised window measures 0 by 0 here, so coming back from that state posts a Paint even
      // when the maximised rectangle is the same as before.
      const Point oldSize = ClientSizeLocked();
      visible_ = maximized_ = true;
      minimized_ = false;
      maximizedRect_ = MaximizedRectLocked();
      Log("window maximized");
      LogRectLocked();
      PostEvent({.kind = EventKind::Maximized, .size = ClientSizeLocked()});
      if (oldSize != ClientSizeLocked()) PostEvent({.kind = EventKind::Paint});
    }
    visible_ = true;
    ActivateLocked(false);
  }

  void Restore() override {
    std::lock_guard lock(mutex_);
    if (!exists_) return;
    if (minimized_ || maximized_) {
      // Both states go at once, so a window minimised while maximised returns to normalRect_.
      minimized_ = maximized_ = false;
      Log("window restored");
      LogRectLocked();
      PostEvent({.kind = EventKind::Restored, .size = ClientSizeLocked()});
      PostEvent({.kind = EventKind::Paint});
    }
    if (!visible_) {
      visible_ = true;
      Log("window shown");
    }
    ActivateLocked(false);
  }

  void BringToFront() override {
    std::lock_guard lock(mutex_);
    if (!exists_) return;
    Log("window front");
    if (visible_ && !minimized_) ActivateLocked(false);
  }

  void SetTopmost(bool topmost) override {
    std::lock_guard lock(mutex_);
    if (!exists_ || topmost == topmost_) return;
    topmost_ = topmost;
    Log(topmost ? "window topmost on" : "window topmost off");
  }

  bool IsVisible() const override {
    std::lock_guard lock(mutex_);
    return visible_;
  }
  bool IsMinimized() const override {
    std::lock_guard lock(mutex_);
    return minimized_;
  }
  bool IsMaximized() const override {
    std::lock_guard lock(mutex_);
    return maximized_;
  }

  Rect WindowRect() const override {
    std::lock_guard lock(mutex_);
    return maximized_ ? maximizedRect_ : normalRect_;
  }

  void SetWindowRect(const Rect& outer) override {
    std::lock_guard lock(mutex_);
    if (!exists_) return;
    const Point oldSize = ClientSizeLocked();
    // A copy, because `rect` below may refer to the same rectangle and overwrite it before the
    // positions are compared.
    const Rect old = CurrentRectLocked();
    // A minimised window keeps the rectangle for its restore.
    Rect& rect = minimized_ ? normalRect_ : CurrentRectLocked();
    // A negative width or height becomes zero with the left top corner kept: {100, 0, 50, 10} is
    // stored as {100, 0, 100, 10}.
    rect = {outer.left, outer.top, outer.left + std::max(0, outer.Width()),
            outer.top + std::max(0, outer.Height())};
    // With no visible change there is nothing to report; Restore logs the rectangle when it comes
    // into use.
    if (minimized_) return;
    if (rect.left != old.left || rect.top != old.top) {
      Log("window moved " + std::to_string(rect.left) + " " + std::to_string(rect.top));
    }
    ReportResizeLocked(oldSize);
  }

  Rect ClientRect() const override {
    std::lock_guard lock(mutex_);
    const Point size = ClientSizeLocked();
    return {0, 0, size.x, size.y};
  }

  void SetClientRect(const Rect& client) override {
    Rect frame;
    {
      // Held for reading the style alone: SetWindowRect takes the same mutex and would block if it
      // were still held.
      std::lock_guard lock(mutex_);
      frame = HeadlessFrameFor(style_);
    }
    SetWindowRect({client.left - frame.left, client.top - frame.top, client.right + frame.right,
                   client.bottom + frame.bottom});
  }

  Point ClientToDesktop(Point client) const override {
    std::lock_guard lock(mutex_);
    // The frame offset cancels the borders pushed beyond the edges of a maximised window: with a
    // caption and sizing border, client (0, 0) is at -8 + 8 = 0 across and -8 + 31 = 23 down, just
    // under the caption.
    const Rect& rect = maximized_ ? maximizedRect_ : normalRect_;
    const Rect frame = HeadlessFrameFor(style_);
    return {rect.left + frame.left + client.x, rect.top + frame.top + client.y};
  }

  Rect FrameFor(std::uint32_t style) const override { return HeadlessFrameFor(style); }

  Rect DisplayBounds() const override {
    std::lock_guard lock(mutex_);
    return {0, 0, mode_.width, mode_.height};
  }

  Rect UsableBounds() const override {
    std::lock_guard lock(mutex_);
    return {0, 0, mode_.width, mode_.height - kTaskbarHeight};
  }

  std::vector<DisplayMode> ListDisplayModes() const override { return kDisplayModes; }

  DisplayMode CurrentDisplayMode() const override {
    std::lock_guard lock(mutex_);
    return mode_;
  }

  bool ChangeDisplayMode(const DisplayMode& mode) override {
    for (const DisplayMode& offered : kDisplayModes) {
      // Width and height decide; depth and rate come from the offered entry, whatever the caller
      // asked for. A size not in the list changes nothing.
      if (offered.width == mode.width && offered.height == mode.height) {
        SetMode(offered);
        return true;
      }
    }
    return false;
  }

  void RestoreDisplayMode() override { SetMode(kDesktopMode); }

  int ShowCursor(bool show) override {
    std::lock_guard lock(mutex_);
    // The cursor shows while the count is 0 or more, and calls nest: after two hides the count is
    // -2 and two shows are needed. A line is logged when the count crosses between -1 and 0.
    const bool wasShown = cursorCount_ >= 0;
    cursorCount_ += show ? 1 : -1;
    if (wasShown != (cursorCount_ >= 0)) Log(cursorCount_ >= 0 ? "cursor shown" : "cursor hidden");
    return cursorCount_;
  }

  void CaptureMouse(bool capture) override {
    std::lock_guard lock(mutex_);
    if (capture == captured_) return;
    captured_ = capture;
    Log(capture ? "mouse captured" : "mouse released");
  }

  bool SetCursorFromFile(const Path& file) override {
    // An empty path stands for the arrow and succeeds. The file is read before the lock is taken,
    // so that other threads need not wait for the disk.
    const bool readable = file.empty() || ReadCursorFile(file).has_value();
    std::lock_guard lock(mutex_);
    if (file.empty()) {
      Log("cursor arrow");
    } else {
      Log("cursor " + file.filename().string() + (readable ? "" : " unreadable"));
    }
    return readable;
  }

  // As on a real desktop, the move reaches a window that can receive input as a mouse move.
  void WarpPointer(Point client) override {
    std::lock_guard lock(mutex_);
    pointer_ = client;
    Log("pointer " + std::to_string(client.x) + " " + std::to_string(client.y));
    if (exists_ && visible_ && !minimized_)
      PostEvent({.kind = EventKind::MouseMove, .pos = client});
  }

  Point PointerPos() const override {
    std::lock_guard lock(mutex_);
    return pointer_;
  }

  bool IsKeyDown(int vk) const override {
    std::lock_guard lock(mutex_);
    // Codes outside 0 to 255 count as not pressed instead of indexing past the table.
    return vk >= 0 && vk < static_cast<int>(keys_.size()) && keys_[vk];
  }

  bool SetClipboardText(std::string_view text) override {
    std::lock_guard lock(mutex_);
    Log("clipboard " + ToUtf8(text));
    return true;
  }

  void EnableTextInput(bool on) override {
    std::lock_guard lock(mutex_);
    if (on == textInput_) return;
    textInput_ = on;
    Log(on ? "text input on" : "text input off");
  }

  void OpenTextEntry(int id, const TextEntryBox& box, TextEntryEdited edited) override {
    OnUi([&] {
      std::lock_guard lock(mutex_);
      // Opening an id that is already open replaces its box, text and callback, and the box opened
      // last takes the keyboard.
      textBoxes_[id] = {box, box.text, std::move(edited)};
      focusedBox_ = id;
      Log("text box opened " + std::to_string(id) + " " + RectText(box.rect) + " " +
          ToUtf8(box.text));
    });
  }

  void CloseTextEntry(int id) override {
    OnUi([&] {
      std::lock_guard lock(mutex_);
      if (textBoxes_.erase(id) == 0) return;
      // The keyboard goes back to the window, not to another open box; closing a box without the
      // keyboard leaves it where it was.
      if (focusedBox_ == id) focusedBox_ = kNoBox;
      Log("text box closed " + std::to_string(id));
    });
  }

  void OpenToolWindow(int id, ToolWindowSource source, ToolWindowActed) override {
    OnUi([&] {
      // The source is the owner's code and may call the window, so it runs before the mutex is
      // taken.
      const std::string title = source ? ToUtf8(source().title) : std::string();
      std::lock_guard lock(mutex_);
      // A second open of the same id does nothing further.
      if (!toolWindows_.insert(id).second) return;
      Log("tool window opened " + std::to_string(id) + " " + title);
    });
  }

  void CloseToolWindow(int id) override {
    OnUi([&] {
      std::lock_guard lock(mutex_);
      if (toolWindows_.erase(id) != 0) Log("tool window closed " + std::to_string(id));
    });
  }

  void ResetToolWindowPlaces() override {}

  void OpenListBox(const ListBoxSpec& list, ListBoxSelected selected) override {
    OnUi([&] {
      std::lock_guard lock(mutex_);
      // There is one list box at a time; a new one replaces the old with its callback.
      listBox_ = ListBoxState{list, std::move(selected)};
      std::string entries;
      for (const std::string& entry : list.entries)
        entries += (entries.empty() ? "" : " | ") + ToUtf8(entry);
      Log("list box opened " + RectText(list.rect) + " " + std::to_string(list.selected) + ": " +
          entries);
    });
  }

  void CloseListBox() override {
    OnUi([&] {
      std::lock_guard lock(mutex_);
      if (!listBox_) return;
      listBox_.reset();
      Log("list box closed");
    });
  }

  void FramePresented(const FrameView& frame) override {
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 3;
    // A separate lock, so that copying a large frame does not hold up calls that need the window
    // state.
    std::lock_guard lock(frameMutex_);
    lastFrame_.resize(rowBytes * frame.height);
    for (int y = 0; y < frame.height; ++y) {
      // Rows are packed without padding, top row first: 3 pixels take 9 bytes, and with a stride
      // of -12 row 1 is read 12 bytes before row 0 and its 3 spare bytes are left out.
      const std::uint8_t* row = frame.pixels + y * frame.stride;
      std::copy(row, row + rowBytes, lastFrame_.begin() + y * rowBytes);
    }
    frameWidth_ = frame.width;
    frameHeight_ = frame.height;
  }

  void ShowTitleBar(std::string_view title, int height) override {
    std::lock_guard lock(mutex_);
    if (!exists_) return;
    Log("titlebar shown " + std::to_string(height) + " " + ToUtf8(title));
  }

  void HideTitleBar() override {
    std::lock_guard lock(mutex_);
    Log("titlebar hidden");
  }

  void SetSystemMenu(std::vector<MenuItem> items) override {
    std::lock_guard lock(mutex_);
    menu_ = std::move(items);
  }

 private:
  struct TextBoxState {
    TextEntryBox spec;
    std::string text;  // game code page
    TextEntryEdited edited;
  };
  std::set<int> toolWindows_;
  struct ListBoxState {
    ListBoxSpec spec;
    ListBoxSelected selected;
  };
  // Looking this up in textBoxes_ must find nothing, so no box may be opened with the id -1.
  static constexpr int kNoBox = -1;

  // No system event queue needs draining here, so the turn is a wait for work with a limit of 100
  // ms.
  void PumpEvents() override { Calls().WaitForWork(std::chrono::milliseconds(100)); }

  MessageBoxAnswer AskOnUiThread(const MessageBoxRequest& request) override {
    MessageBoxAnswer answer = request.defaultAnswer;
    std::lock_guard lock(mutex_);
    if (!answers_.empty()) {
      // An answer is used up even if the box does not offer it: with Yes and Ok waiting, a box
      // without Yes gets its default answer, and Ok is left for the next box.
      if (HasAnswer(request.buttons, answers_.front())) answer = answers_.front();
      answers_.pop_front();
    }
    Log("messagebox " + request.caption + " | " + request.text + " | " +
        ButtonsName(request.buttons) + " -> " + std::string(AnswerName(answer)));
    return answer;
  }

  void NoteRequest(std::string_view name) override { Log("request " + std::string(name)); }

  // The player acts on a running program: what falls due before the loop runs waits for it.
  void LoopStarting() override {
    {
      std::lock_guard lock(playerMutex_);
      loopRunning_ = true;
    }
    playerWake_.notify_all();
  }

  // Called under mutex_, under frameMutex_ or with neither, from the player and from other
  // threads, so the sink must cope with calls at the same time. It must not call the window, whose
  // mutex may be held.
  void Log(const std::string& line) const { log_(line); }

  static std::string RectText(const Rect& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
           " " + std::to_string(r.bottom);
  }

  static bool Inside(const Rect& r, Point p) {
    // The right and bottom edges lie outside: {10, 10, 20, 20} holds 10 to 19 both ways.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  }

  // Runs `action` on the user-interface thread: at once there, else waiting for it.
  template <typename Action>
  void OnUi(Action&& action) {
    // Must not be called with mutex_ held: the actions take it themselves, and the wait for the
    // other thread would never end. Passing a reference is enough, since the caller stays here
    // until the action has run.
    if (OnUiThread()) {
      action();
    } else {
      CallOnUiThread(std::ref(action));
    }
  }

  // One edit of the focused box (user-interface thread): its owner sees the new text without the
  // window's lock held, and the box keeps it unless the owner refuses it.
  bool EditFocusedBox(const std::function<std::optional<std::string>(const TextBoxState&)>& edit) {
    std::unique_lock lock(mutex_);
    const auto box = textBoxes_.find(focusedBox_);
    // False means that no box has the keyboard. An edit that `edit` declines or the owner refuses
    // still returns true.
    if (box == textBoxes_.end()) return false;
    // The id and a copy of the callback outlive the unlocked call, during which the owner may
    // close the box and so invalidate `box`; that is why the box is looked up again afterwards.
    const int id = box->first;
    const std::optional<std::string> text = edit(box->second);
    if (!text) return true;
    const TextEntryEdited edited = box->second.edited;
    lock.unlock();
    // A box without a callback accepts every edit.
    const bool taken = !edited || edited(*text);
    lock.lock();
    const auto still = textBoxes_.find(id);
    if (taken && still != textBoxes_.end()) still->second.text = *text;
    return true;
  }

  // The player types `utf8` into the box that has the keyboard, one character after another.
  void TypeText(const std::string& utf8) {
    bool typed = false;
    for (const char32_t character : Utf8ToUtf32(utf8)) {
      typed = EditFocusedBox([character](const TextBoxState& box) -> std::optional<std::string> {
        // A tab, a character the code page lacks or one beyond the limit is dropped by itself and
        // the typing goes on: with a limit of 3, "cd" typed after "ab" leaves "abc".
        const std::optional<std::string> bytes = CodePageChar(character);
        if (character == U'\t' || !bytes ||
            CharCount(box.text) + 1 >
                static_cast<std::size_t>(std::max(0, box.spec.characterLimit))) {
          return std::nullopt;
        }
        return box.text + *bytes;
      });
      if (!typed) break;
    }
    std::lock_guard lock(mutex_);
    if (!typed) {
      Log("ignored type " + utf8 + ": no text box has the keyboard");
      return;
    }
    LogFocusedText();
  }

  // Backspace in the box that has the keyboard takes its last character away.
  void EraseLastCharacter() {
    EditFocusedBox([](const TextBoxState& box) -> std::optional<std::string> {
      if (box.text.empty()) return std::nullopt;
      // Characters take one or two bytes, and a second byte can look like a lead byte, so their
      // borders are found by walking from the front. For a two-byte character and then "A", `last`
      // goes from 0 to 2 and the first 2 bytes stay. A lead byte at the very end counts as one
      // character.
      std::size_t last = 0;
      for (std::size_t i = 0; i < box.text.size();) {
        last = i;
        i += IsLeadByte(static_cast<std::uint8_t>(box.text[i])) && i + 1 < box.text.size() ? 2 : 1;
      }
      return box.text.substr(0, last);
    });
    std::lock_guard lock(mutex_);
    LogFocusedText();
  }

  // The caller holds mutex_.
  void LogFocusedText() {
    const auto box = textBoxes_.find(focusedBox_);
    if (box == textBoxes_.end()) return;
    Log("text box text " + std::to_string(box->first) + " " + ToUtf8(box->second.text));
  }

  // The player selects an entry of the open list box.
  void SelectListEntry(int entry) {
    std::unique_lock lock(mutex_);
    if (!listBox_ || entry < 0 || entry >= static_cast<int>(listBox_->spec.entries.size())) {
      Log("ignored select " + std::to_string(entry) + ": no such entry in an open list box");
      return;
    }
    listBox_->spec.selected = entry;
    Log("list box selected " + std::to_string(entry) + " " +
        ToUtf8(listBox_->spec.entries[static_cast<std::size_t>(entry)]));
    // Copied and called after unlocking, because the owner may close the list box from its
    // callback. Otherwise the list stays open with the new entry selected.
    const ListBoxSelected selected = listBox_->selected;
    lock.unlock();
    if (selected) selected(entry);
  }

  // A click into a text box gives it the keyboard and goes no further; a click elsewhere gives the
  // keyboard back to the window. User-interface thread, mutex held.
  bool ClickTakenByBoxLocked(Point pos) {
    // Boxes are tried in order of id, so where two overlap the lower id takes the click.
    for (const auto& [id, box] : textBoxes_) {
      if (!Inside(box.spec.rect, pos)) continue;
      focusedBox_ = id;
      return true;
    }
    focusedBox_ = kNoBox;
    // A click on the open list is swallowed but selects nothing; selections come as Select
    // actions. It has already taken the keyboard from a text box.
    return listBox_ && Inside(listBox_->spec.rect, pos);
  }

  // Geometry, with mutex_ held.
  Rect& CurrentRectLocked() { return maximized_ ? maximizedRect_ : normalRect_; }

  Point ClientSizeLocked() const {
    if (!exists_ || minimized_) return {0, 0};
    const Rect& rect = maximized_ ? maximizedRect_ : normalRect_;
    const Rect frame = HeadlessFrameFor(style_);
    // A window smaller than its frame has no client area: 10 wide with borders of 8 and 8 gives 0,
    // not -6.
    return {std::max(0, rect.Width() - frame.left - frame.right),
            std::max(0, rect.Height() - frame.top - frame.bottom)};
  }

  // A maximised window with a caption fills the usable area with its caption and client area, its
  // borders beyond the edges; one without a caption covers the whole display with its client area.
  Rect MaximizedRectLocked() const {
    const Rect frame = HeadlessFrameFor(style_);
    if ((style_ & window_style::kCaption) != window_style::kCaption) {
      return {-frame.left, -frame.top, mode_.width + frame.right, mode_.height + frame.bottom};
    }
    // With a caption and sizing border on 1920 by 1080 this is {-8, -8, 1928, 1048}. Less the
    // frame, the client area is 1920 by 1017, which is the usable 1040 lines less the caption's
    // 23.
    return {-frame.left, -frame.bottom, mode_.width + frame.right,
            mode_.height - kTaskbarHeight + frame.bottom};
  }

  void LogRectLocked() {
    const Rect& rect = CurrentRectLocked();
    const Point size = ClientSizeLocked();
    Log("window moved " + std::to_string(rect.left) + " " + std::to_string(rect.top));
    Log("window resized " + std::to_string(size.x) + " " + std::to_string(size.y));
  }

  void ReportResizeLocked(Point oldSize) {
    const Point size = ClientSizeLocked();
    // A move that keeps the size ends here, without an event.
    if (size == oldSize) return;
    Log("window resized " + std::to_string(size.x) + " " + std::to_string(size.y));
    // Resized is for a window in its normal state; Maximize and Restore post events of their own
    // that carry the size.
    if (maximized_ || minimized_) return;
    PostEvent({.kind = EventKind::Resized, .size = size});
    PostEvent({.kind = EventKind::Paint});
  }

  void ActivateLocked(bool byClick) {
    // Repeated calls post one Activate, and a hidden or minimised window does not become active.
    if (active_ || !visible_ || minimized_) return;
    active_ = true;
    PostEvent({.kind = EventKind::Activate, .byClick = byClick});
  }

  void DeactivateLocked() {
    if (!active_) return;
    active_ = false;
    PostEvent({.kind = EventKind::Deactivate});
  }

  void SetMode(const DisplayMode& mode) {
    std::lock_guard lock(mutex_);
    // Restoring the desktop mode when it is already set posts nothing.
    if (mode == mode_) return;
    mode_ = mode;
    Log("display mode " + std::to_string(mode.width) + " " + std::to_string(mode.height));
    PostEvent({.kind = EventKind::DisplayChanged, .size = {mode.width, mode.height}});
  }

  // The player: carries out the timed actions of the control file.
  void RunPlayer(const std::vector<PlayerAction>& actions) {
    {
      std::unique_lock lock(playerMutex_);
      // Stopping counts too, so that a window system destroyed before its loop ever ran can still
      // join the thread.
      playerWake_.wait(lock, [&] { return loopRunning_ || stopPlayer_; });
    }
    for (const PlayerAction& action : actions) {
      std::unique_lock lock(playerMutex_);
      // A wait may end early, so the time left is worked out afresh. Times count from the start of
      // the process: an action due at 500 is carried out at once if the loop starts at 2000.
      while (!stopPlayer_ && MsSinceProcessStart() < action.atMs) {
        playerWake_.wait_for(lock, std::chrono::milliseconds(action.atMs - MsSinceProcessStart()));
      }
      if (stopPlayer_) return;
      // Released first, so that LoopStarting and the destructor need not wait for an action to
      // take the lock.
      lock.unlock();
      Perform(action);
    }
  }

  void Perform(const PlayerAction& action) {
    switch (action.kind) {
      case PlayerActionKind::KeyDown:
      case PlayerActionKind::KeyUp:
        return PressKey(action);
      case PlayerActionKind::Move:
      case PlayerActionKind::Click:
      case PlayerActionKind::Wheel:
        return UseMouse(action);
      case PlayerActionKind::ButtonUp:
        return ReleaseButton(action.key);
      case PlayerActionKind::Capture:
        return Capture(action.file);
      case PlayerActionKind::Menu:
        return PickMenuItem(action.value);
      case PlayerActionKind::Close:
        return CloseWindow();
      case PlayerActionKind::Activate: {
        std::lock_guard lock(mutex_);
        return ActivateLocked(false);
      }
      case PlayerActionKind::Deactivate: {
        std::lock_guard lock(mutex_);
        return DeactivateLocked();
      }
      case PlayerActionKind::Type:
        // The text is copied into the closure, which runs later on another thread.
        return PostToUi([this, text = action.text] { TypeText(text); });
      case PlayerActionKind::Select:
        return PostToUi([this, entry = action.value] { SelectListEntry(entry); });
      case PlayerActionKind::Kill:
        Log("kill");
        ::kill(getpid(), SIGKILL);
        // Like the signal, this ends the process without destructors or exit handlers, should kill
        // return.
        std::_Exit(EXIT_FAILURE);
    }
  }

  void PressKey(const PlayerAction& action) {
    const bool down = action.kind == PlayerActionKind::KeyDown;
    std::lock_guard lock(mutex_);
    // Judged by Alt and Control as they were before this key changes; the next line may change one
    // of them. action.key must lie within the table, 0 to 255.
    const bool systemKey = IsSystemKey(action.key, keys_[vk::kAlt], keys_[vk::kControl]);
    keys_[action.key] = down;
    // The key state has been updated by now, so IsKeyDown follows the keyboard even while the
    // window is inactive and gets no event.
    if (!active_) {
      Log(std::string("ignored ") + (down ? "keydown " : "keyup ") + std::to_string(action.key) +
          ": the window is not active");
      return;
    }
    const WindowEvent event{.kind = down ? EventKind::KeyDown : EventKind::KeyUp,
                            .key = action.key,
                            .systemKey = systemKey};
    // Which box has the keyboard is settled on the user-interface thread, in turn with the typing
    // and the clicks before the press.
    if (down && !textBoxes_.empty()) {
      PostToUi([this, event] { PressWithBoxes(event); });
      return;
    }
    PostEvent(event);
  }

  // A text box with the keyboard takes the presses; releases still reach the window.
  void PressWithBoxes(const WindowEvent& event) {
    bool boxHasKeyboard = false;
    {
      std::lock_guard lock(mutex_);
      boxHasKeyboard = textBoxes_.count(focusedBox_) != 0;
    }
    // mutex_ is free by now, so a handler run from here can call the window's methods.
    if (!boxHasKeyboard) return DispatchEvent(event);
    // Other presses are swallowed, since characters reach a box through Type actions.
    if (event.key == vk::kBackspace) EraseLastCharacter();
  }

  void UseMouse(const PlayerAction& action) {
    std::lock_guard lock(mutex_);
    // The pointer moves even when no window can receive the input. Wheel actions carry no position
    // and use the last one.
    if (action.kind != PlayerActionKind::Wheel) pointer_ = action.pos;
    if (!exists_ || !visible_ || minimized_) {
      Log("ignored mouse input: no window to receive it");
      return;
    }
    if (action.kind == PlayerActionKind::Wheel) {
      PostEvent({.kind = EventKind::Wheel, .delta = action.value, .pos = pointer_});
      return;
    }
    if (action.kind == PlayerActionKind::Click && (!textBoxes_.empty() || listBox_)) {
      // Tells ReleaseButton to send the release the same way. The position is copied with the
      // click, as the pointer may move on before the thread takes it.
      clickInUiTurn_[action.key] = true;
      PostToUi([this, pos = pointer_, button = action.key] { ClickWithBoxes(pos, button); });
      return;
    }
    PostEvent({.kind = EventKind::MouseMove, .pos = pointer_});
    if (action.kind == PlayerActionKind::Click) ClickLocked(pointer_, action.key);
  }

  void ClickLocked(Point pos, int button) {
    // Activation is posted first, so the program learns that the window is active before the
    // button goes down.
    ActivateLocked(true);
    keys_[button] = true;
    PostEvent({.kind = EventKind::MouseDown, .key = button, .pos = pos});
  }

  // On the user-interface thread, in turn with the typing: a click a box takes, or the press of
  // one for the window, handed to it at once (its release comes as the button's own action).
  void ClickWithBoxes(Point pos, int button) {
    bool activates = false;
    {
      std::lock_guard lock(mutex_);
      // For a click a box takes, keys_ stays unset, so TakeRelease later finds no press and the
      // window gets no MouseUp either.
      if (ClickTakenByBoxLocked(pos) || !exists_ || !visible_ || minimized_) return;
      // Set here instead of through ActivateLocked, which would post its event to the queue, while
      // the MouseDown below is dispatched at once and must come after the activation.
      activates = !active_;
      active_ = true;
      keys_[button] = true;
    }
    DispatchEvent({.kind = EventKind::MouseMove, .pos = pos});
    if (activates) DispatchEvent({.kind = EventKind::Activate, .byClick = true});
    DispatchEvent({.kind = EventKind::MouseDown, .key = button, .pos = pos});
  }

  // The release of a click handed to the user-interface thread follows it there and is handed on
  // at once, so that it never comes before its press however late that thread takes the click.
  void ReleaseButton(int key) {
    bool inUiTurn = false;
    {
      std::lock_guard lock(mutex_);
      // Read and cleared in one step, so the mark serves one release and the button's next click
      // starts afresh.
      inUiTurn = std::exchange(clickInUiTurn_[key], false);
    }
    if (!inUiTurn) {
      if (const std::optional<WindowEvent> release = TakeRelease(key)) PostEvent(*release);
      return;
    }
    PostToUi([this, key] {
      // The key state is looked at when the call runs, after the click posted before it has
      // settled whether the window got a press.
      if (const std::optional<WindowEvent> release = TakeRelease(key)) DispatchEvent(*release);
    });
  }

  std::optional<WindowEvent> TakeRelease(int key) {
    std::lock_guard lock(mutex_);
    if (!keys_[key]) return std::nullopt;
    // Cleared before the window is checked, so a button released over a hidden or minimised window
    // does not stay down.
    keys_[key] = false;
    if (!exists_ || !visible_ || minimized_) {
      Log("ignored mouse input: no window to receive it");
      return std::nullopt;
    }
    return WindowEvent{.kind = EventKind::MouseUp, .key = key, .pos = pointer_};
  }

  void Capture(const std::string& file) {
    std::lock_guard lock(frameMutex_);
    if (lastFrame_.empty()) {
      Log("capture " + file + " failed: no frame presented");
      return;
    }
    // The view points into lastFrame_, so frameMutex_ stays held until the PNG is written and a
    // new frame waits. Rows are packed, hence a stride of three bytes a pixel.
    const FrameView frame{lastFrame_.data(), frameWidth_, frameHeight_, frameWidth_ * 3};
    Log("capture " + file + (WritePngFile(file, frame) ? "" : " failed"));
  }

  void PickMenuItem(int id) {
    std::lock_guard lock(mutex_);
    if (!exists_ || !visible_) {
      Log("ignored menu " + std::to_string(id) + ": no window");
      return;
    }
    // The menu opens and closes whatever was picked, as when a player opens it and chooses
    // nothing; a command follows if the id names an enabled item other than 0.
    PostEvent({.kind = EventKind::MenuOpened});
    PostEvent({.kind = EventKind::MenuClosed, .pos = pointer_});
    for (const MenuItem& item : menu_) {
      if (item.id == id && id != 0 && !item.greyed) {
        PostEvent({.kind = EventKind::MenuCommand, .id = id});
        return;
      }
    }
    Log("ignored menu " + std::to_string(id) + ": no such item enabled");
  }

  void CloseWindow() {
    std::lock_guard lock(mutex_);
    if (!exists_) {
      Log("ignored close: no window");
      return;
    }
    // A request and no more: the window exists until DestroyMainWindow is called.
    PostEvent({.kind = EventKind::Close});
  }

  const HeadlessLogSink log_;

  mutable std::mutex mutex_;  // the window, pointer, keys, display and answers
  std::deque<MessageBoxAnswer> answers_;
  bool exists_ = false;
  bool visible_ = false;
  bool minimized_ = false;
  bool maximized_ = false;
  bool active_ = false;
  bool topmost_ = false;
  bool captured_ = false;
  bool textInput_ = false;
  std::uint32_t style_ = 0;
  std::string title_;
  Rect normalRect_;
  Rect maximizedRect_;
  DisplayMode mode_ = kDesktopMode;
  int cursorCount_ = 0;
  Point pointer_;
  std::array<bool, 256> keys_{};
  std::array<bool, 256> clickInUiTurn_{};  // a click of this button waits on the UI thread
  std::vector<MenuItem> menu_;
  // The text boxes by id, and the one that has the keyboard; changed on the user-interface thread.
  std::map<int, TextBoxState> textBoxes_;
  int focusedBox_ = kNoBox;
  std::optional<ListBoxState> listBox_;

  std::mutex frameMutex_;  // the last presented frame, top-down BGR
  std::vector<std::uint8_t> lastFrame_;
  int frameWidth_ = 0;
  int frameHeight_ = 0;

  std::mutex playerMutex_;
  std::condition_variable playerWake_;
  bool stopPlayer_ = false;
  bool loopRunning_ = false;
  std::thread player_;
};

}  // namespace

Rect HeadlessFrameFor(std::uint32_t style) {
  // All bits of kCaption must be set; a style with some of them has no caption. The results are
  // {8, 31, 8, 8} with sizing border and caption, {3, 26, 3, 3} with a caption alone, {8, 8, 8, 8}
  // with a sizing border alone and zeros with neither.
  const bool caption = (style & window_style::kCaption) == window_style::kCaption;
  const int border = (style & window_style::kThickFrame) ? kSizingBorder
                     : caption                           ? kFixedBorder
                                                         : 0;
  return {border, border + (caption ? kCaptionHeight : 0), border, border};
}

std::unique_ptr<WindowSystem> CreateHeadlessWindowSystem(HeadlessScript script,
                                                         HeadlessLogSink log) {
  return std::make_unique<HeadlessWindowSystem>(std::move(script), std::move(log));
}

std::unique_ptr<WindowSystem> CreateHeadlessWindowSystem() {
  HeadlessScript script;
  // Without the variable, or with a file that cannot be read, the script stays empty: message
  // boxes get their default answers and the player does nothing.
  if (const char* path = std::getenv("RUVO_HEADLESS_SCRIPT")) {
    const auto bytes = ReadWholeFile(path);
    if (bytes) {
      script = ParseHeadlessScript({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    } else {
      std::fprintf(stderr, "ruvo: cannot read the headless control file %s\n", path);
    }
  }
  return CreateHeadlessWindowSystem(std::move(script), WriteHeadlessLog);
}

}  // namespace ruvo::platform
