// The script's requests to the main window, handed to the user-interface thread: the sending worker
// waits until the change is done.
#pragma once

#include "script/window_requests.h"

namespace ruvo {

struct Runtime;

class MainWindowRequests final : public WindowRequests {
 public:
  explicit MainWindowRequests(Runtime& rt) : rt_(rt) {}

  bool TextBoxOpen(const TextBoxRequest& request) override;
  bool RichTextBoxOpen(const TextBoxRequest& request) override;
  bool TextBoxClose(int slot) override;
  bool FontDialogOpen(const FontDialogRequest& request) override;
  bool FontDialogClose() override;
  bool VideoOpen() override;
  bool VideoClose() override;
  bool TitleBarShown(bool shown) override;
  bool CaptureMouse() override;
  bool ReleaseMouse() override;
  bool HideCursor() override;
  bool ShowCursor() override;
  void SetDisplay(std::int32_t mode) override;

 private:
  Runtime& rt_;
};

}  // namespace ruvo
