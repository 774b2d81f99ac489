// The display objects, CG buffers and masks, and the frame they are composed into.
#pragma once

#include <atomic>

#include "platform/window.h"

namespace ruvo {

class DisplayManager {
 public:
  // The compositor has just painted the frame itself without the accelerated presenter: the next
  // paint of the window only validates it.
  std::atomic<bool> paintedByCompositor{false};
  // Keeps the compositor away while the window is rebuilt (presentation switch, size reset).
  std::atomic<bool> dispLocked{false};
  // The offset of the picture while the screen shakes; (0, 0) otherwise.
  std::atomic<platform::Point> pictureOffset{platform::Point{}};
};

// Set-up from the configuration once the main window exists.
inline void InitDisplayScene(DisplayManager&, platform::WindowSystem&, int /*gameWidth*/,
                             int /*gameHeight*/) {}

// Hides (shown false) or shows, on both states and flagged dirty, every object of the second object
// range that holds an image: the message window, the name plate and the choices. Not shown are the
// choice items beyond the shown choices and the fourth object of each item, the name-plate objects
// while no name is displayed or the plate is off, the click-wait indicator while it is shown
// separately, and the voice-repeat object while no voice can be repeated. Raises the top-object bound
// when a shown object lies above it. The caller holds drawLock.
inline void SetMessageWindowRangeShown(DisplayManager&, bool /*shown*/) {}

}  // namespace ruvo
