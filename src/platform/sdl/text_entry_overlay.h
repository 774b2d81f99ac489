// The text-entry boxes and the list box over the picture, drawn with Dear ImGui: one-line boxes at
// the rectangles their owner gives, fed by SDL's text input, with the input method's composition
// shown at the caret; and a list whose entries the mouse or the arrow keys select. One of them at a
// time has the keyboard. Texts cross this class in the game code page. All calls on the
// user-interface thread.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sdl/overlay_context.h"
#include "platform/window.h"

namespace ruvo::platform {

class TextEntryOverlay {
 public:
  struct Outcome {
    bool taken = false;   // the window must not see the event
    bool redraw = false;  // what the overlay shows changed
  };

  TextEntryOverlay();
  TextEntryOverlay(const TextEntryOverlay&) = delete;
  TextEntryOverlay& operator=(const TextEntryOverlay&) = delete;

  void OpenBox(int id, const TextEntryBox& box, TextEntryEdited edited, Point clientSize);
  void CloseBox(int id, Point clientSize);
  void OpenList(const ListBoxSpec& list, ListBoxSelected selected, Point clientSize);
  void CloseList(Point clientSize);
  bool IsShown() const { return !boxes_.empty() || list_.has_value(); }
  // A box has the keyboard: text input and key presses go to it.
  bool BoxHasKeyboard() const { return boxes_.count(keyboardBox_) != 0; }
  // Where the caret of the box with the keyboard is (client coordinates, its top), for the input
  // method's candidate window.
  std::optional<SDL_Rect> CaretRect() const;
  Outcome TakeEvent(const SDL_Event& event, Point clientSize);
  void Draw(SDL_Renderer* renderer);
  // What a box holds (game code page); none when it is not open.
  std::optional<std::string> BoxText(int id) const;

 private:
  // A font of the atlas: file, index in the file, pixel height, bold.
  using FontKey = std::tuple<std::string, int, int, bool>;
  struct Box {
    TextEntryBox spec;
    TextEntryEdited edited;
    FontKey font;
    std::string utf8;      // what the widget edits
    std::string accepted;  // the text before the edit being checked
    bool wantsKeyboard = true;
    ImGuiID inputId = 0;
  };
  struct List {
    ListBoxSpec spec;
    ListBoxSelected selected;
    FontKey font;
    std::vector<std::string> utf8Entries;
    bool scrollToSelection = true;
  };

  static int OnBoxEdit(ImGuiInputTextCallbackData* data);
  static const char* ClipboardText(void* self);
  static void SetClipboard(void* self, const char* text);

  void RunFrames(Point clientSize);
  void RunFrame(Point clientSize);
  // Each true when the widget has the keyboard; DrawList gives the entry the player chose.
  bool DrawBox(int id, Box& box);
  std::optional<int> DrawList(List& list);
  void DrawComposition(const Box& box);
  // Rebuilds the font atlas when a text needs a glyph or a font it lacks.
  void EnsureFonts();
  bool GlyphsMissing() const;
  FontKey KeyFor(const std::string& face, int pixels, bool bold) const;
  ImFont* FontFor(const FontKey& key) const;
  bool InsideOverlay(Point pos) const;
  // A box that goes while it is being edited takes its editing state with it.
  void ReleaseWidget(const Box& box);
  void MoveListSelection(int entry);
  Outcome TakeKey(const SDL_KeyboardEvent& key, Point clientSize);

  OverlayContext widgets_;
  std::map<int, Box> boxes_;
  std::optional<List> list_;
  static constexpr int kNoBox = -1;
  int keyboardBox_ = kNoBox;
  bool listHasKeyboard_ = false;
  std::string composition_;    // UTF-8, the input method's text not yet committed
  Uint32 overlayButtons_ = 0;  // mouse buttons pressed on the overlay (SDL_BUTTON masks)
  std::optional<SDL_Rect> caret_;
  std::string clipboard_;
  std::u32string glyphs_;  // sorted: the characters the atlas holds
  ImVector<ImWchar> glyphRanges_;
  std::map<FontKey, ImFont*> fonts_;
};

}  // namespace ruvo::platform
