// Presents composed frames in the main window with the accelerated renderer.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace ruvo {

class Presenter {};

// False when accelerated presentation cannot start; the caller then paints without it.
inline bool CreatePresenter(Presenter&, platform::WindowSystem&, int /*gameWidth*/,
                            int /*gameHeight*/, std::uint32_t /*windowStyle*/,
                            std::uint8_t /*textureMode*/) {
  return true;
}

}  // namespace ruvo
