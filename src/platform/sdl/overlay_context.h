// What the overlay widgets over the SDL window share: an ImGui context of their own (no ini or log
// file, light colours, square windows), a font that has the Japanese texts they show, frames timed
// by the ticks between them, and the drawing of the last frame over a renderer. All calls on the
// user-interface thread.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <string>

#include "platform/window.h"

namespace ruvo::platform {

class OverlayContext {
 public:
  OverlayContext();
  ~OverlayContext();
  OverlayContext(const OverlayContext&) = delete;
  OverlayContext& operator=(const OverlayContext&) = delete;

  // Makes the context current, for the calls below and for the owner's own ImGui calls.
  void Activate();
  // The font for `utf8Texts` (a face that has them, found through fontconfig; ImGui's own when
  // there is none), unless it was built for them already.
  void BuildFont(std::string utf8Texts);
  // Starts a frame for a client area of `size`.
  void NewFrame(Point size);
  // Draws what the last frame built over what `renderer` holds.
  void Draw(SDL_Renderer* renderer);

 private:
  ImGuiContext* context_ = nullptr;
  std::string fontTexts_;
  ImVector<ImWchar> glyphRanges_;
  Uint64 lastFrameTicks_ = 0;
};

}  // namespace ruvo::platform
