#include "shell/presentation_switch.h"

#include "shell/clock.h"
#include "shell/global_services.h"
#include "shell/window_geometry.h"

namespace ruvo {

std::atomic<std::uint32_t> switchDeadlineMs{0};

namespace {

// Presenting does nothing before the frame texture has been filled once.
void PresentCurrentFrame() {
  CountedLockHold hold(presentLock);
  const PictureRect picture = CurrentPictureRect();
  const platform::Rect area{picture.x, picture.y, picture.x + picture.w, picture.y + picture.h};
  PresentFrame(presenter, picture.x, picture.y, &area);
}

}  // namespace

bool PresenterSwitchPending() { return presenter.skipDrawing.load() != 0; }

void StartPresenterSwitch(std::uint8_t kind) {
  presenter.skipDrawing = kind;
  switchDeadlineMs = ReadClock(mainClock) + kSwitchTimeoutMs;
  PresentCurrentFrame();
}

void EndPresenterSwitch() {
  presenter.skipDrawing = 0;
  switchDeadlineMs = 0;
  PresentCurrentFrame();
}

void EndPresenterSwitchOfKind(std::uint8_t kind) {
  if (presenter.skipDrawing.load() == kind) EndPresenterSwitch();
}

bool EndOverdueSwitch(std::uint32_t nowMs) {
  if (!PresenterSwitchPending() || !ClockReached(nowMs, switchDeadlineMs.load())) return false;
  EndPresenterSwitch();
  return true;
}

}  // namespace ruvo
