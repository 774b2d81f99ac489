/*
 * Carries the parts of the window system that do not depend on a backend: the message loop, event
 * delivery and the rules for message boxes. Work from other threads and posted events go through
 * the one queue calls_, which the loop serves between rounds of PumpEvents. The window and
 * shutdown flags decide whether an event reaches the handler and whether a box is shown or
 * answered with its default.
 */
#include "platform/window_system_base.h"

#include <utility>

#include "platform/codepage.h"
#include "platform/message_box_buttons.h"

namespace ruvo::platform {

WindowSystemBase::WindowSystemBase(std::function<void()> wake) : calls_(std::move(wake)) {}

void WindowSystemBase::SetEventHandler(std::function<void(const WindowEvent&)> handler) {
  handler_ = std::move(handler);
}

int WindowSystemBase::RunMessageLoop() {
  calls_.AdoptCurrentThread();
  LoopStarting();
  // As with a quit message, what was queued before PostQuit is still handled.
  for (;;) {
    calls_.Serve();
    if (quitPosted_) break;
    PumpEvents();
  }
  calls_.End();
  return exitCode_;
}

void WindowSystemBase::PostQuit(int exitCode) {
  // The code is stored before the flag that ends the loop, and the wake comes last so that a
  // waiting loop finds both.
  exitCode_ = exitCode;
  quitPosted_ = true;
  calls_.Wake();
}

void WindowSystemBase::PostClose() { PostEvent({.kind = EventKind::Close}); }

void WindowSystemBase::RequestPaint() { PostEvent({.kind = EventKind::Paint}); }

bool WindowSystemBase::OnUiThread() const { return calls_.IsUiThread(); }

bool WindowSystemBase::CallOnUiThread(std::function<void()> call) {
  return calls_.Call(std::move(call));
}

bool WindowSystemBase::SendRequest(std::string_view name, std::function<void()> call) {
  NoteRequest(name);
  return calls_.Call(std::move(call));
}

void WindowSystemBase::PostToUi(std::function<void()> call) { calls_.Post(std::move(call)); }

void WindowSystemBase::ServeUiCalls() {
  // Does nothing on other threads, as queued calls must run on the user-interface thread.
  if (calls_.IsUiThread()) calls_.Serve();
}

void WindowSystemBase::BeginShutdown() { shuttingDown_ = true; }

void WindowSystemBase::SetMessageBoxLanguage(MessageBoxLanguage language) {
  boxLanguage_ = language;
}

void WindowSystemBase::PostEvent(const WindowEvent& event) {
  // The event is captured by value because the caller's may be gone when the queue runs it.
  calls_.Post([this, event] { DispatchEvent(event); });
}

void WindowSystemBase::DispatchEvent(const WindowEvent& event) {
  // Tested at delivery, not at posting, so an event still queued when the window is destroyed is
  // dropped.
  if (windowExists_ && handler_) handler_(event);
}

void WindowSystemBase::NoteWindowCreated() {
  windowExists_ = true;
  windowGone_ = false;
}

// exchange returns whether a window existed, so a call before the first creation does not make
// boxes refuse.
void WindowSystemBase::NoteWindowDestroyed() { windowGone_ = windowExists_.exchange(false); }

bool WindowSystemBase::RefusesBoxes() const {
  return windowGone_ || shuttingDown_ || quitPosted_ || calls_.HasEnded();
}

MessageBoxAnswer WindowSystemBase::ShowMessageBox(std::string_view text, std::string_view caption,
                                                  MessageBoxButtons buttons,
                                                  MessageBoxAnswer defaultAnswer) {
  if (!HasAnswer(buttons, defaultAnswer)) defaultAnswer = AnswersOf(buttons).front();
  if (RefusesBoxes()) return defaultAnswer;
  const MessageBoxRequest request{ToUtf8(text), ToUtf8(caption), buttons, defaultAnswer,
                                  boxLanguage_.load()};
  // Keeps the default if Call returns without running the lambda.
  MessageBoxAnswer answer = defaultAnswer;
  calls_.Call([&] {
    // Asked again because the window may go or shutdown begin while the call waits in the queue.
    if (!RefusesBoxes()) answer = AskOnUiThread(request);
  });
  return answer;
}

}  // namespace ruvo::platform
