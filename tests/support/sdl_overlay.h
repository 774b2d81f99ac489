// For the overlay tests: synthetic SDL events and a software renderer's surface to draw on.
#pragma once

#include <SDL.h>

#include <memory>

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

// A software renderer drawing on a surface of its own, for an overlay's Draw.
struct OverlayCanvas {
  explicit OverlayCanvas(platform::Point size)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr) {}
  bool Ready() const { return surface != nullptr && renderer != nullptr; }
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surface;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
};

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
