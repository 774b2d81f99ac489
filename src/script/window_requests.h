// What the script asks of the main window that only the shell can do. The windows and the pointer
// belong to the user-interface thread, so each request hands the change over and waits until it is
// done; each returns false when the window could not take it (none exists, or its loop has ended).
// The shell implements it; without a window every request is refused.
#pragma once

#include <cstdint>

#include "script/text_box_list.h"

namespace ruvo {

class WindowRequests {
 public:
  virtual ~WindowRequests() = default;

  virtual bool TextBoxOpen(const TextBoxRequest& request) = 0;        // REQ_TEXTBOX_OPEN
  virtual bool RichTextBoxOpen(const TextBoxRequest& request) = 0;    // REQ_RICH_TEXTBOX_OPEN
  virtual bool TextBoxClose(int slot) = 0;                            // REQ_TEXTBOX_CLOSE
  virtual bool FontDialogOpen(const FontDialogRequest& request) = 0;  // REQ_FONT_DIALOG_OPEN
  virtual bool FontDialogClose() = 0;                                 // REQ_FONT_DIALOG_CLOSE
  virtual bool VideoOpen() = 0;                                       // REQ_VIDEO_OPEN
  virtual bool VideoClose() = 0;                                      // REQ_VIDEO_CLOSE
  // REQ_TITLEBAR_SHOW, REQ_TITLEBAR_HIDE
  virtual bool TitleBarShown(bool shown) = 0;
  // Nested: the capture ends with the release that matches the first capture.
  virtual bool CaptureMouse() = 0;  // REQ_CAPTURE_MOUSE
  virtual bool ReleaseMouse() = 0;  // REQ_RELEASE_MOUSE
  // One step of the system's cursor show count each.
  virtual bool HideCursor() = 0;  // REQ_HIDE_CURSOR
  virtual bool ShowCursor() = 0;  // REQ_SHOW_CURSOR

  // The script's choice between the window (0) and full screen (any other value).
  virtual void SetDisplay(std::int32_t mode) = 0;
};

// The requests of a program without a main window: all refused.
class NoWindowRequests final : public WindowRequests {
 public:
  bool TextBoxOpen(const TextBoxRequest&) override { return false; }
  bool RichTextBoxOpen(const TextBoxRequest&) override { return false; }
  bool TextBoxClose(int) override { return false; }
  bool FontDialogOpen(const FontDialogRequest&) override { return false; }
  bool FontDialogClose() override { return false; }
  bool VideoOpen() override { return false; }
  bool VideoClose() override { return false; }
  bool TitleBarShown(bool) override { return false; }
  bool CaptureMouse() override { return false; }
  bool ReleaseMouse() override { return false; }
  bool HideCursor() override { return false; }
  bool ShowCursor() override { return false; }
  void SetDisplay(std::int32_t) override {}
};

}  // namespace ruvo
