#include "shell/window_paint.h"

#include "graphics/compositor.h"
#include "shell/directx_setting.h"
#include "shell/global_services.h"
#include "shell/window_geometry.h"

namespace ruvo {

void PaintMainWindow() {
  const CountedLockHold hold(presentLock);
  // The compositor has just painted the frame itself.
  if (displayManager.paintedByCompositor.exchange(0) != 0) return;
  // Software painting waits for the first SetDisplay.
  if (useDirectX.load() == 0 &&
      displayModeSwitcher.modeState.load() == DisplayModeSwitcher::kInitial)
    return;
  const PictureRect picture = CurrentPictureRect();
  const bool erase = eraseOnNextPaint.exchange(false) && (picture.x != 0 || picture.y != 0);
  RepaintFrame(displayManager, erase);
}

}  // namespace ruvo
