/*
 * Turns calls from worker threads into changes of the windows and the pointer that run on the
 * user-interface thread. Each request packs its change into a closure, and Send passes it to the
 * main window under a request name. Opening a dialog raises saveLoadLockCount and closing one
 * lowers it. Text boxes also keep openTextBoxCount, so that text input stays on until the last one
 * closes. Changes to dialogs hold drawLock, while title bar, capture and cursor requests do not
 * take it.
 */
#include "shell/window_requests.h"

#include <functional>
#include <string_view>

#include "shell/background_brush.h"
#include "shell/entry.h"
#include "shell/global_services.h"
#include "shell/input_state.h"
#include "shell/shared_flags.h"
#include "shell/window_geometry.h"

namespace ruvo {

namespace {

bool Send(std::string_view name, std::function<void(platform::WindowSystem&)> change) {
  // One read of mainWindow serves the null test, the call and the closure, so they use the same
  // window.
  platform::WindowSystem* window = mainWindow;
  if (window == nullptr) return false;
  return window->SendRequest(name, [window, change = std::move(change)] { change(*window); });
}

// Counts down to 0, never below.
void DecrementIfPositive(std::atomic<std::int32_t>& count) {
  std::int32_t value = count.load();
  // A failed exchange reloads value, so the loop tests the sign again before it retries: a count
  // that another thread took from 1 to 0 stays at 0.
  while (value > 0 && !count.compare_exchange_weak(value, value - 1)) {
  }
}

// A dialog over the picture goes: what it uncovers shows the picture, then the solid brush returns.
void CloseDialog(const std::function<void()>& close) {
  const CountedLockHold hold(drawLock);
  ApplyBackgroundBrush(displayManager, true);
  close();
  ApplyBackgroundBrush(displayManager, false);
  DecrementIfPositive(saveLoadLockCount);
}

// Both callers hold drawLock here and have already opened the box.
void TextBoxOpened(platform::WindowSystem& window) {
  saveLoadLockCount += 1;
  openTextBoxCount += 1;
  window.EnableTextInput(true);
}

}  // namespace

bool RequestTextBoxOpen(const TextBoxRequest& request) {
  // The request is captured by reference, which holds only because the sender waits until the
  // change is done.
  return Send("REQ_TEXTBOX_OPEN", [&request](platform::WindowSystem& window) {
    const CountedLockHold hold(drawLock);
    OpenTextBox(textBoxList, request);
    TextBoxOpened(window);
  });
}

bool RequestRichTextBoxOpen(const TextBoxRequest& request) {
  return Send("REQ_RICH_TEXTBOX_OPEN", [&request](platform::WindowSystem& window) {
    const CountedLockHold hold(drawLock);
    OpenRichTextBox(textBoxList, request);
    TextBoxOpened(window);
  });
}

bool RequestTextBoxClose(int slot) {
  return Send("REQ_TEXTBOX_CLOSE", [slot](platform::WindowSystem& window) {
    CloseDialog([slot] { CloseTextBox(textBoxList, slot); });
    // A surplus close stops here, before the count could go negative. With two boxes open, the
    // first close takes 2 to 1 and leaves text input on; the second reaches 0 and turns it off.
    if (openTextBoxCount.load() <= 0) return;
    if (--openTextBoxCount == 0) window.EnableTextInput(false);
  });
}

bool RequestFontDialogOpen(const FontDialogRequest& request) {
  return Send("REQ_FONT_DIALOG_OPEN", [&request](platform::WindowSystem&) {
    const CountedLockHold hold(drawLock);
    OpenFontDialog(textBoxList, request);
    saveLoadLockCount += 1;
  });
}

bool RequestFontDialogClose() {
  return Send("REQ_FONT_DIALOG_CLOSE",
              [](platform::WindowSystem&) { CloseDialog([] { CloseFontDialog(textBoxList); }); });
}

bool RequestVideoOpen() {
  return Send("REQ_VIDEO_OPEN", [](platform::WindowSystem&) {
    const CountedLockHold hold(drawLock);
    OpenVideoWindow(videoWindow);
    saveLoadLockCount += 1;
  });
}

bool RequestVideoClose() {
  return Send("REQ_VIDEO_CLOSE",
              [](platform::WindowSystem&) { CloseDialog([] { CloseVideoWindow(videoWindow); }); });
}

bool RequestTitleBarShown(bool shown) {
  return Send(shown ? "REQ_TITLEBAR_SHOW" : "REQ_TITLEBAR_HIDE",
              [shown](platform::WindowSystem&) { ShowStretchTitleBar(presenter, shown); });
}

bool RequestCaptureMouse() {
  return Send("REQ_CAPTURE_MOUSE", [](platform::WindowSystem& window) {
    const std::uint8_t count = captureCount.load();
    if (count == 0) window.CaptureMouse(true);
    // Stops at 255, since wrapping to 0 would make the next request look like the first capture.
    if (count < 255) captureCount = count + 1;
  });
}

bool RequestReleaseMouse() {
  return Send("REQ_RELEASE_MOUSE", [](platform::WindowSystem& window) {
    const std::uint8_t count = captureCount.load();
    if (count == 0) return;
    captureCount = count - 1;
    // count is the value before the release, so 1 means the outermost capture ends. Two captures
    // and two releases give 1, 2, 1, 0, and the mouse is let go at the last.
    if (count == 1) window.CaptureMouse(false);
  });
}

bool RequestHideCursor() {
  return Send("REQ_HIDE_CURSOR", [](platform::WindowSystem& window) { window.ShowCursor(false); });
}

bool RequestShowCursor() {
  return Send("REQ_SHOW_CURSOR", [](platform::WindowSystem& window) { window.ShowCursor(true); });
}

}  // namespace ruvo
