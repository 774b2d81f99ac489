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
  // The keys a one-line field is edited with (Tab, Enter and Esc are not among them: the widget
  // would give the keyboard away or undo the typing with them): their slots in the current
  // context's key map, and a key's slot (0 for other keys).
  static void MapEditingKeys();
  // A mouse button event for an overlay that keeps its presses in `pressed` (SDL_BUTTON masks): a
  // press `inside` the overlay and the release of such a press go to the current context (true);
  // other events are left to the window.
  static bool TakeButton(const SDL_MouseButtonEvent& event, bool inside, Uint32& pressed);
  static int EditingKeySlot(SDL_Keycode key);

 private:
  ImGuiContext* context_ = nullptr;
  std::string fontTexts_;
  ImVector<ImWchar> glyphRanges_;
  Uint64 lastFrameTicks_ = 0;
};

}  // namespace ruvo::platform
