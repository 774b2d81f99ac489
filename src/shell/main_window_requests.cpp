#include "shell/main_window_requests.h"

#include <functional>
#include <string_view>

#include "graphics/video_layer.h"
#include "media/video_window.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "shell/entry.h"
#include "shell/runtime.h"
#include "shell/set_display.h"
#include "shell/stretch_screen.h"
#include "shell/window_geometry.h"

namespace ruvo {

namespace {

bool Send(Runtime& rt, std::string_view name, std::function<void(platform::WindowSystem&)> change) {
  platform::WindowSystem* window = rt.mainWindow;
  if (window == nullptr) return false;
  return window->SendRequest(name, [window, change = std::move(change)] { change(*window); });
}

// Counts down to 0, never below.
void DecrementIfPositive(std::atomic<std::int32_t>& count) {
  std::int32_t value = count.load();
  while (value > 0 && !count.compare_exchange_weak(value, value - 1)) {
  }
}

// A dialog over the picture goes: what it uncovers shows the picture, then the solid brush returns.
// Saving is allowed again for a dialog that was open; true when there was one.
bool CloseDialogIfOpen(Runtime& rt, const std::function<bool()>& close) {
  const CountedLockHold hold(rt.drawLock);
  ApplyBackgroundBrush(rt.displayManager, true);
  const bool closed = close();
  ApplyBackgroundBrush(rt.displayManager, false);
  if (closed) DecrementIfPositive(rt.sched.saveLoadLockCount);
  return closed;
}

// Only a box that was not open before counts: a box that replaces another leaves the counts.
void TextBoxOpened(Runtime& rt, platform::WindowSystem& window, bool oneMore) {
  if (!oneMore) return;
  rt.sched.saveLoadLockCount += 1;
  rt.input.openTextBoxCount += 1;
  window.EnableTextInput(true);
}

}  // namespace

bool MainWindowRequests::TextBoxOpen(const TextBoxRequest& request) {
  return Send(rt_, "REQ_TEXTBOX_OPEN", [this, &request](platform::WindowSystem& window) {
    const CountedLockHold hold(rt_.drawLock);
    TextBoxOpened(rt_, window, OpenTextBox(rt_.textBoxList, window, request));
  });
}

bool MainWindowRequests::RichTextBoxOpen(const TextBoxRequest& request) {
  return Send(rt_, "REQ_RICH_TEXTBOX_OPEN", [this, &request](platform::WindowSystem& window) {
    const CountedLockHold hold(rt_.drawLock);
    TextBoxOpened(rt_, window, OpenRichTextBox(rt_.textBoxList, window, request));
  });
}

bool MainWindowRequests::TextBoxClose(int slot) {
  return Send(rt_, "REQ_TEXTBOX_CLOSE", [this, slot](platform::WindowSystem& window) {
    if (!CloseDialogIfOpen(rt_, [&] { return CloseTextBox(rt_.textBoxList, window, slot); }))
      return;
    if (rt_.input.openTextBoxCount.load() <= 0) return;
    if (--rt_.input.openTextBoxCount == 0) window.EnableTextInput(false);
  });
}

bool MainWindowRequests::FontDialogOpen(const FontDialogRequest& request) {
  return Send(rt_, "REQ_FONT_DIALOG_OPEN", [this, &request](platform::WindowSystem& window) {
    const CountedLockHold hold(rt_.drawLock);
    if (OpenFontDialog(rt_.textBoxList, window, request)) rt_.sched.saveLoadLockCount += 1;
  });
}

bool MainWindowRequests::FontDialogClose() {
  return Send(rt_, "REQ_FONT_DIALOG_CLOSE", [this](platform::WindowSystem& window) {
    CloseDialogIfOpen(rt_, [&] { return CloseFontDialog(rt_.textBoxList, window); });
  });
}

namespace {

// The video window's sound goes into the mixer once the sound output runs; its pictures over the
// game picture.
VideoOutput VideoOutputOf(Runtime& rt) {
  return {rt.audioManager.audioStarted.load() ? &rt.audioManager.mixer : nullptr,
          [&rt](const platform::Rect& gameRect) {
            return std::make_unique<VideoLayer>(rt.displayManager, gameRect);
          }};
}

}  // namespace

// The saves stay locked while the video window exists: counted once for the window however many
// videos it plays, so that the close that ends it unlocks them.
bool MainWindowRequests::VideoOpen() {
  return Send(rt_, "REQ_VIDEO_OPEN", [this](platform::WindowSystem&) {
    const CountedLockHold hold(rt_.drawLock);
    if (OpenVideoWindow(rt_.videoWindow, VideoOutputOf(rt_))) rt_.sched.saveLoadLockCount += 1;
  });
}

bool MainWindowRequests::VideoClose() {
  return Send(rt_, "REQ_VIDEO_CLOSE", [this](platform::WindowSystem&) {
    const CountedLockHold hold(rt_.drawLock);
    ApplyBackgroundBrush(rt_.displayManager, true);
    const bool wasOpen = CloseVideoWindow(rt_.videoWindow);
    ApplyBackgroundBrush(rt_.displayManager, false);
    if (wasOpen) DecrementIfPositive(rt_.sched.saveLoadLockCount);
  });
}

bool MainWindowRequests::TitleBarShown(bool shown) {
  return Send(rt_, shown ? "REQ_TITLEBAR_SHOW" : "REQ_TITLEBAR_HIDE",
              [this, shown](platform::WindowSystem&) { ShowStretchTitleBar(rt_, shown); });
}

bool MainWindowRequests::CaptureMouse() {
  return Send(rt_, "REQ_CAPTURE_MOUSE", [this](platform::WindowSystem& window) {
    const std::uint8_t count = rt_.input.captureCount.load();
    if (count == 0) window.CaptureMouse(true);
    if (count < 255) rt_.input.captureCount = count + 1;
    WakeWindowWatchers(rt_.input);
  });
}

bool MainWindowRequests::ReleaseMouse() {
  return Send(rt_, "REQ_RELEASE_MOUSE", [this](platform::WindowSystem& window) {
    const std::uint8_t count = rt_.input.captureCount.load();
    if (count == 0) return;
    rt_.input.captureCount = count - 1;
    if (count == 1) window.CaptureMouse(false);
    WakeWindowWatchers(rt_.input);
  });
}

bool MainWindowRequests::HideCursor() {
  return Send(rt_, "REQ_HIDE_CURSOR",
              [](platform::WindowSystem& window) { window.ShowCursor(false); });
}

bool MainWindowRequests::ShowCursor() {
  return Send(rt_, "REQ_SHOW_CURSOR",
              [](platform::WindowSystem& window) { window.ShowCursor(true); });
}

void MainWindowRequests::SetDisplay(std::int32_t mode) {
  if (platform::WindowSystem* window = rt_.mainWindow) ruvo::SetDisplay(rt_, *window, mode);
}

}  // namespace ruvo
