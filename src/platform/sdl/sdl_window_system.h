// The SDL2 window system: the real window, its message loop on the user-interface thread, and SDL
// message boxes. Every SDL call runs on the user-interface thread.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/sdl/sdl_presenters.h"
#include "platform/window_system_base.h"

namespace ruvo::platform {

class SdlWindowSystem : public WindowSystemBase {
 public:
  // On the user-interface thread: the SDL window (null while there is none), for the presenter.
  virtual SDL_Window* NativeWindow() const = 0;
  // What the presenters draw over every picture they show in the window.
  virtual std::shared_ptr<const PresentOverlay> Overlay() const = 0;
  // On the user-interface thread: `hook` sees every SDL event before the window does and returns
  // true when it has taken the event (the overlay widgets).
  virtual void SetSdlEventHook(std::function<bool(const SDL_Event&)> hook) = 0;
  // The items last given to SetSystemMenu, for the overlay menu.
  virtual std::vector<MenuItem> SystemMenuItems() const = 0;

 protected:
  using WindowSystemBase::WindowSystemBase;
};

std::unique_ptr<SdlWindowSystem> CreateSdlWindowSystem();

}  // namespace ruvo::platform
