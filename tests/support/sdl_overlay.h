// For the overlay tests: synthetic SDL events and a software renderer's surface to draw on.
#pragma once

#include <SDL.h>

#include "platform/window.h"

namespace ruvo::testing {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

inline SDL_Event KeyEvent(Uint32 type, SDL_Keycode key) {
  SDL_Event event{};
  event.type = type;
  event.key.type = type;
  event.key.keysym.sym = key;
  return event;
}

// The left button pressed or released at `pos`.
inline SDL_Event ButtonEvent(Uint32 type, platform::Point pos) {
  SDL_Event event{};
  event.type = type;
  event.button.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = pos.x;
  event.button.y = pos.y;
  return event;
}

}  // namespace ruvo::testing
