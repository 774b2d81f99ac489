// The title bar over a borderless full-screen window, drawn with Dear ImGui across the top of the
// client area: the title, then the minimise, windowed and close buttons at the right. A double
// click on the title counts as the windowed button; the bar never moves the window. The mouse over
// the bar belongs to it. All calls on the user-interface thread.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <optional>
#include <string>

#include "platform/sdl/overlay_context.h"
#include "platform/window.h"

namespace ruvo::platform {

class TitleBarOverlay {
 public:
  struct Outcome {
    bool taken = false;  // the window must not see the event
    std::optional<TitleBarAction> action;
  };

  TitleBarOverlay();
  TitleBarOverlay(const TitleBarOverlay&) = delete;
  TitleBarOverlay& operator=(const TitleBarOverlay&) = delete;

  // `utf8Title` across a bar `height` pixels high.
  void Show(std::string utf8Title, int height, Point clientSize);
  void Hide() { shown_ = false; }
  bool IsShown() const { return shown_; }
  Outcome TakeEvent(const SDL_Event& event, Point clientSize);
  void Draw(SDL_Renderer* renderer);

 private:
  std::optional<TitleBarAction> RunFrame(Point clientSize);

  OverlayContext widgets_;
  bool shown_ = false;
  std::string title_;
  int height_ = 0;
  Uint32 barButtons_ = 0;  // the mouse buttons pressed on the bar (SDL_BUTTON masks)
};

}  // namespace ruvo::platform
