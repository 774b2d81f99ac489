#include "shell/presentation_switch.h"

#include "base/clock.h"
#include "script/engine.h"
#include "shell/runtime.h"
#include "shell/window_geometry.h"

namespace ruvo {

namespace {

// Presenting does nothing before the frame texture has been filled once. A present that finds the
// device lost wakes the paint thread, which has the device rebuilt.
void PresentCurrentFrame(Runtime& rt) {
  CountedLockHold hold(rt.presentLock);
  const PictureRect picture = CurrentPictureRect(rt.layout);
  const platform::Rect area{picture.x, picture.y, picture.x + picture.w, picture.y + picture.h};
  if (!PresentFrame(rt.presenter, picture.x, picture.y, &area)) WakePaintThread(rt.displayManager);
}

}  // namespace

bool PresenterSwitchPending(Runtime& rt) { return rt.presenter.skipDrawing.load() != 0; }

void StartPresenterSwitch(Runtime& rt, std::uint8_t kind) {
  rt.presenter.skipDrawing = kind;
  rt.presenter.switchDeadlineMs = ReadClock(rt.mainClock) + kSwitchTimeoutMs;
  WakeWindowWatchers(rt.input);  // the window watch ends the switch at its deadline
  PresentCurrentFrame(rt);
}

void EndPresenterSwitch(Runtime& rt) {
  rt.presenter.skipDrawing = 0;
  rt.presenter.switchDeadlineMs = 0;
  PresentCurrentFrame(rt);
}

void EndPresenterSwitchOfKind(Runtime& rt, std::uint8_t kind) {
  if (rt.presenter.skipDrawing.load() == kind) EndPresenterSwitch(rt);
}

bool EndOverdueSwitch(Runtime& rt, std::uint32_t nowMs) {
  if (!PresenterSwitchPending(rt) || !ClockReached(nowMs, rt.presenter.switchDeadlineMs.load()))
    return false;
  EndPresenterSwitch(rt);
  return true;
}

}  // namespace ruvo
