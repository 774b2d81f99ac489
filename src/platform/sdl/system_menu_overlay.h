// The system menu as a popup over the picture, drawn with Dear ImGui at the top-left corner of the
// client area. The mouse or the arrow keys with Enter or Space choose an item; Esc, Alt and a press
// outside the menu close it. All calls on the user-interface thread.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "platform/sdl/overlay_context.h"
#include "platform/window.h"

namespace ruvo::platform {

class SystemMenuOverlay {
 public:
  // What an event did to the open menu.
  struct Outcome {
    bool taken = false;   // the window must not see the event
    bool closed = false;  // the menu closed
    int chosenId = 0;     // the item chosen as it closed, 0 none
    bool byClick = false;
    Point pointer;       // client coordinates as it closed
    int buttonHeld = 0;  // the mouse button pressed as it closed (1, 2 or 4; 0 none)
  };

  SystemMenuOverlay();
  SystemMenuOverlay(const SystemMenuOverlay&) = delete;
  SystemMenuOverlay& operator=(const SystemMenuOverlay&) = delete;

  void Open(const std::vector<MenuItem>& items, Point clientSize);
  bool IsOpen() const { return open_; }
  // Feeds an event to the open menu; `items` are the current ones (their states may have changed).
  Outcome TakeEvent(const SDL_Event& event, const std::vector<MenuItem>& items, Point clientSize);
  // Closes the menu without a choice (the window lost the focus).
  void Close() { open_ = false; }
  // Draws the open menu over what the renderer holds.
  void Draw(SDL_Renderer* renderer);

 private:
  // One frame of the widgets; returns the id chosen in it, 0 none.
  int RunFrame(const std::vector<MenuItem>& items, Point clientSize);
  bool InsideMenu(Point pos) const;

  OverlayContext widgets_;
  bool open_ = false;
  bool focusOnNextFrame_ = false;
  SDL_Rect menuRect_{};
};

}  // namespace ruvo::platform
