// The user-interface thread as the presenters see it: SDL wants its renderer and window surface
// used on the thread that pumps the window's events, so the presenters run their SDL calls there.
#pragma once

#include <functional>

#include "platform/window.h"

namespace ruvo::platform {

class UiThreadRunner {
 public:
  virtual ~UiThreadRunner() = default;
  virtual bool OnUiThread() const = 0;
  // Runs `call` there and waits; false when it could not run (the loop has ended).
  virtual bool CallOnUiThread(std::function<void()> call) = 0;
  virtual void PostToUi(std::function<void()> call) = 0;
};

// The window system's own user-interface thread.
class WindowUiThread final : public UiThreadRunner {
 public:
  explicit WindowUiThread(WindowSystem& window) : window_(window) {}
  bool OnUiThread() const override { return window_.OnUiThread(); }
  bool CallOnUiThread(std::function<void()> call) override {
    return window_.CallOnUiThread(std::move(call));
  }
  void PostToUi(std::function<void()> call) override { window_.PostToUi(std::move(call)); }

 private:
  WindowSystem& window_;
};

}  // namespace ruvo::platform
