#include "shell/window_paint.h"

#include "graphics/compositor.h"
#include "script/engine.h"
#include "shell/directx_setting.h"
#include "shell/runtime.h"
#include "shell/window_geometry.h"

namespace ruvo {

void PaintMainWindow(Runtime& rt) {
  // The compositor has just painted the frame itself (and asked for this paint); the flag is an
  // atomic of its own, so the swallowed paint does not wait for the frame being composed.
  if (rt.displayManager.paintedByCompositor.exchange(0) != 0) return;
  const CountedLockHold hold(rt.presentLock);
  // Software painting waits for the first SetDisplay.
  if (rt.presentation.useDirectX.load() == 0 &&
      rt.displayModeSwitcher.modeState.load() == DisplayModeSwitcher::kInitial)
    return;
  const PictureRect picture = CurrentPictureRect(rt.layout);
  const bool erase =
      rt.geometry.eraseOnNextPaint.exchange(false) && (picture.x != 0 || picture.y != 0);
  RepaintFrame(rt.displayManager, erase);
}

}  // namespace ruvo
