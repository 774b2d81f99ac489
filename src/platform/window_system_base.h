// What both window backends share: the user-interface thread with its call queue and message loop,
// event delivery to the handler, and the routing of message boxes to that thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui_calls.h"
#include "platform/window.h"

namespace ruvo::platform {

// A message box with its texts already in UTF-8 and a default that is one of its buttons.
struct MessageBoxRequest {
  std::string text;
  std::string caption;
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  MessageBoxAnswer defaultAnswer = MessageBoxAnswer::Ok;
  MessageBoxLanguage language = MessageBoxLanguage::English;  // of the buttons' labels
};

class WindowSystemBase : public WindowSystem {
 public:
  void SetEventHandler(std::function<void(const WindowEvent&)> handler) override;
  int RunMessageLoop() override;
  void PostQuit(int exitCode) override;
  void PostClose() override;
  void RequestPaint() override;
  bool OnUiThread() const override;
  bool CallOnUiThread(std::function<void()> call) override;
  bool SendRequest(std::string_view name, std::function<void()> call) override;
  void PostToUi(std::function<void()> call) override;
  void ServeUiCalls() override;
  void BeginShutdown() override;
  void SetMessageBoxLanguage(MessageBoxLanguage language) override;
  MessageBoxAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                  MessageBoxButtons buttons,
                                  MessageBoxAnswer defaultAnswer) override;

 protected:
  explicit WindowSystemBase(std::function<void()> wake = {});

  // Queues an event for the handler; events reach it only while the main window exists.
  void PostEvent(const WindowEvent& event);
  // On the user-interface thread: hands the event to the handler at once.
  void DispatchEvent(const WindowEvent& event);
  // The main window was created or destroyed; a box asked once it is gone answers its default.
  void NoteWindowCreated();
  void NoteWindowDestroyed();
  UiCalls& Calls() { return calls_; }

  // One round of the message loop: wait a little for events and hand them to the handler.
  virtual void PumpEvents() = 0;
  // Shows the box on the user-interface thread and returns the player's answer.
  virtual MessageBoxAnswer AskOnUiThread(const MessageBoxRequest& request) = 0;
  // Notes a worker-to-window request before it is sent.
  virtual void NoteRequest(std::string_view name) = 0;
  // The message loop is about to run its first round.
  virtual void LoopStarting() = 0;

 private:
  bool RefusesBoxes() const;

  UiCalls calls_;
  std::function<void(const WindowEvent&)> handler_;
  std::atomic<bool> windowExists_{false};
  std::atomic<bool> windowGone_{false};
  std::atomic<bool> shuttingDown_{false};
  std::atomic<bool> quitPosted_{false};
  std::atomic<int> exitCode_{0};
  std::atomic<MessageBoxLanguage> boxLanguage_{MessageBoxLanguage::English};
};

}  // namespace ruvo::platform
