// The tool windows over the picture (the debug windows), drawn with Dear ImGui as movable, sizable
// windows of their own: each asks its owner for its content at every frame and reports what the
// user did after the frame. They take the mouse over them and the keyboard while one of their
// fields is being edited. All calls on the user-interface thread.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/overlay_context.h"
#include "platform/window.h"

namespace ruvo::platform {

class ToolWindowOverlay {
 public:
  struct Outcome {
    bool taken = false;   // the window must not see the event
    bool redraw = false;  // what the overlay shows changed
  };

  ToolWindowOverlay();
  ToolWindowOverlay(const ToolWindowOverlay&) = delete;
  ToolWindowOverlay& operator=(const ToolWindowOverlay&) = delete;

  void Open(int id, ToolWindowSource source, ToolWindowActed acted, Point clientSize);
  void Close(int id, Point clientSize);
  // Every window goes, with its owner's callbacks (the owner may go after this).
  void CloseAll();
  void ResetPlaces(Point clientSize);
  bool IsShown() const { return !windows_.empty(); }
  Outcome TakeEvent(const SDL_Event& event, Point clientSize);
  // Asks the windows for their content again; true when what they show changed.
  bool Refresh(Point clientSize);
  void Draw(SDL_Renderer* renderer);

 private:
  struct Tool {
    ToolWindowSource source;
    ToolWindowActed acted;
    ToolWindowContent shown;             // as last drawn (game code page)
    std::vector<std::string> fieldUtf8;  // what the fields edit
    bool place = true;                   // placed at its size in the middle at the next frame
    bool focus = true;
    bool textChanged = false;
  };

  // Runs one frame; returns whether any content changed. The actions go to their owners after it.
  bool RunFrame(Point clientSize);
  void DrawTool(int id, Tool& tool, Point clientSize,
                std::vector<std::pair<int, ToolWindowAction>>& actions);
  void EnsureFonts(const ToolWindowContent& content);
  bool InsideWindows(Point pos) const;
  void FollowTextInput();

  OverlayContext widgets_;
  std::map<int, Tool> windows_;
  std::vector<SDL_Rect> rects_;  // of the windows as last drawn
  std::set<char32_t> glyphs_;
  Uint32 overlayButtons_ = 0;      // mouse buttons pressed on the windows (SDL_BUTTON masks)
  bool startedTextInput_ = false;  // SDL's text input is on for a field of these windows
};

}  // namespace ruvo::platform
