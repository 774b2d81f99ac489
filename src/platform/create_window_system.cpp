/*
 * Creates the headless window system when IsHeadless() holds and the SDL one otherwise; the caller
 * owns it.
 */
#include "platform/headless/headless_window_system.h"
#include "platform/headless_log.h"
#include "platform/sdl/sdl_window_system.h"
#include "platform/window.h"

namespace ruvo::platform {

std::unique_ptr<WindowSystem> CreateWindowSystem() {
  if (IsHeadless()) return CreateHeadlessWindowSystem();
  return CreateSdlWindowSystem();
}

}  // namespace ruvo::platform
