/*
 * Keeps a set of ImGui windows by id and redraws them one frame at a time. Opening a window,
 * refreshing, typing in a field and using the mouse over a window lead to RunFrame, which fetches
 * the content from the sources, draws it through DrawTool and only then passes the collected
 * actions to the callbacks. The rectangles recorded in one frame decide which mouse events belong
 * to the windows until the next, and ImGui's WantTextInput decides the same for keys.
 */
#include "platform/sdl/tool_window_overlay.h"

#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>

#include "platform/codepage.h"

namespace ruvo::platform {
namespace {

using Kind = ToolWindowAction::Kind;

std::string Utf8(std::string_view game) { return ToUtf8(game); }

// Skips ASCII and anything above 0xFFFF. `added` is set but never cleared here, so one flag can
// gather the result of many calls.
void AddGlyphs(std::set<char32_t>& glyphs, std::string_view gameText, bool& added) {
  for (const char32_t c : ToUtf32(gameText)) {
    if (c >= 0x80 && c <= 0xFFFF && glyphs.insert(c).second) added = true;
  }
}

}  // namespace

ToolWindowOverlay::ToolWindowOverlay() {
  // The context that was current is put back at the end, so constructing this overlay does not
  // redirect the ImGui calls of other code.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  widgets_.Activate();
  ImGui::GetIO().ConfigInputTextCursorBlink = false;
  OverlayContext::MapEditingKeys();
  ImGui::SetCurrentContext(previous);
}

void ToolWindowOverlay::Open(int id, ToolWindowSource source, ToolWindowActed acted,
                             Point clientSize) {
  // An id that is already open keeps its source and callback and is only brought to the front; the
  // arguments passed for it are dropped.
  auto [at, added] = windows_.try_emplace(id);
  at->second.focus = true;
  if (added) {
    at->second.source = std::move(source);
    at->second.acted = std::move(acted);
  }
  RunFrame(clientSize);
}

void ToolWindowOverlay::Close(int id, Point clientSize) {
  if (windows_.erase(id) == 0) return;
  // With the last window gone no frame is run: CloseAll clears the rectangles and ends the text
  // input itself.
  if (windows_.empty()) return CloseAll();
  RunFrame(clientSize);
}

void ToolWindowOverlay::CloseAll() {
  windows_.clear();
  rects_.clear();
  overlayButtons_ = 0;
  FollowTextInput();
}

void ToolWindowOverlay::ResetPlaces(Point clientSize) {
  // Only marks the windows; DrawTool applies the size and position in the next frame and clears
  // the mark.
  for (auto& [id, tool] : windows_) tool.place = true;
  if (IsShown()) RunFrame(clientSize);
}

bool ToolWindowOverlay::Refresh(Point clientSize) { return IsShown() && RunFrame(clientSize); }

void ToolWindowOverlay::EnsureFonts(const ToolWindowContent& content) {
  // An empty set counts as a change, so the first content builds a font even when its text is pure
  // ASCII. Characters are never taken out of the set, so the font only grows.
  bool added = glyphs_.empty();
  for (const std::string* text : {&content.title, &content.note, &content.text})
    AddGlyphs(glyphs_, *text, added);
  for (const auto* list : {&content.lines, &content.choices, &content.buttons}) {
    for (const std::string& text : *list) AddGlyphs(glyphs_, text, added);
  }
  for (const ToolWindowContent::Field& field : content.fields) {
    AddGlyphs(glyphs_, field.label, added);
    AddGlyphs(glyphs_, field.text, added);
  }
  for (const ToolWindowContent::Check& check : content.checks)
    AddGlyphs(glyphs_, check.label, added);
  if (!added) return;
  std::string utf8;
  for (const char32_t c : glyphs_) {
    // Characters that the code page cannot express are left out of the font.
    if (const std::optional<std::string> bytes = CodePageChar(c)) utf8 += ToUtf8(*bytes);
  }
  widgets_.BuildFont(std::move(utf8));
}

// Content is fetched for all windows before NewFrame, because EnsureFonts may rebuild the font and
// ImGui does not allow that inside a frame. The result is also true when an action was delivered,
// even if no content differed.
bool ToolWindowOverlay::RunFrame(Point clientSize) {
  widgets_.Activate();
  bool changed = false;
  for (auto& [id, tool] : windows_) {
    ToolWindowContent content = tool.source ? tool.source() : ToolWindowContent{};
    if (content == tool.shown && tool.fieldUtf8.size() == content.fields.size()) continue;
    // Stays set until DrawTool has drawn the text, so a change is not lost between frames.
    tool.textChanged = tool.textChanged || content.text != tool.shown.text;
    if (tool.fieldUtf8.size() != content.fields.size())
      tool.fieldUtf8.assign(content.fields.size(), std::string());
    for (std::size_t i = 0; i < content.fields.size(); ++i) {
      // The edit buffer is overwritten only when the owner's text differs from what it gave last
      // time. If the owner keeps returning "10" while the user has typed "105", the buffer keeps
      // "105".
      const bool changedOutside =
          i >= tool.shown.fields.size() || tool.shown.fields[i].text != content.fields[i].text;
      if (changedOutside) tool.fieldUtf8[i] = Utf8(content.fields[i].text);
    }
    tool.shown = std::move(content);
    EnsureFonts(tool.shown);
    changed = true;
  }
  // Local to this call, so a callback that opens a window and thereby runs a nested frame does not
  // disturb the list being walked below.
  std::vector<std::pair<int, ToolWindowAction>> actions;
  rects_.clear();
  widgets_.NewFrame(clientSize);
  for (auto& [id, tool] : windows_) DrawTool(id, tool, clientSize, actions);
  ImGui::Render();
  FollowTextInput();
  // The owners may open and close windows: each action goes to the callback it was meant for.
  for (auto& [id, action] : actions) {
    // Looked up afresh for each action, since an earlier callback may have closed the window.
    const auto found = windows_.find(id);
    if (found == windows_.end()) continue;
    // A copy, because the window holding the original may be erased on the next line or by the
    // callback itself while it runs.
    const ToolWindowActed acted = found->second.acted;
    // Erased before the callback runs, so that the callback finds the id free and can open it
    // again.
    if (action.kind == Kind::Closed) windows_.erase(found);
    if (acted) acted(action);
    changed = true;
  }
  return changed;
}

void ToolWindowOverlay::DrawTool(int id, Tool& tool, Point clientSize,
                                 std::vector<std::pair<int, ToolWindowAction>>& actions) {
  const ToolWindowContent& c = tool.shown;
  const ImVec2 client(static_cast<float>(std::max(1, clientSize.x)),
                      static_cast<float>(std::max(1, clientSize.y)));
  // A marked window is forced to its size and place for one frame; after that the user's own
  // moving and sizing stands.
  const ImGuiCond cond = tool.place ? ImGuiCond_Always : ImGuiCond_FirstUseEver;
  ImGui::SetNextWindowSize(ImVec2(std::min(static_cast<float>(c.width), client.x),
                                  std::min(static_cast<float>(c.height), client.y)),
                           cond);
  // The pivot of 0.5 centres the window: 300 x 200 in a client area of 800 x 600 gets its top left
  // corner at 250, 200.
  ImGui::SetNextWindowPos(ImVec2(client.x / 2, client.y / 2), cond, ImVec2(0.5f, 0.5f));
  tool.place = false;
  if (tool.focus) ImGui::SetNextWindowFocus();
  tool.focus = false;
  bool open = true;
  // ImGui hides what follows "##" but counts it in the id, so windows with equal titles stay
  // apart. The labels below use the same means for equal texts.
  const std::string name = Utf8(c.title) + "##tool" + std::to_string(id);
  ImGui::Begin(name.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  rects_.push_back({static_cast<int>(pos.x), static_cast<int>(pos.y), static_cast<int>(size.x),
                    static_cast<int>(size.y)});
  // Actions are only noted here: a callback run now could change windows_ while RunFrame iterates
  // over it, in the middle of an ImGui frame.
  const auto act = [&](Kind kind, int index, std::string text = {}, bool on = false) {
    actions.emplace_back(id, ToolWindowAction{kind, index, std::move(text), on});
  };
  // Passed through "%s" so that a percent sign in the note is not read as a format.
  if (!c.note.empty()) ImGui::TextWrapped("%s", Utf8(c.note).c_str());
  if (!c.text.empty()) {
    ImGui::BeginChild("text", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    const std::string text = Utf8(c.text);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    // Scrolls only when the text has changed, so the user can scroll back and stay there while it
    // is the same.
    if (tool.textChanged && c.scrollToEnd) ImGui::SetScrollHereY(1.0f);
    tool.textChanged = false;
    ImGui::EndChild();
  }
  if (!c.lines.empty() || !c.choices.empty()) {
    if (ImGui::BeginListBox("##lines", ImVec2(-1.0f, ImGui::GetTextLineHeightWithSpacing() * 6))) {
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const int index = static_cast<int>(i);
        const std::string line = Utf8(c.lines[i]) + "##line" + std::to_string(i);
        if (ImGui::Selectable(line.c_str(), index == c.selected,
                              ImGuiSelectableFlags_AllowDoubleClick)) {
          // A double click gives two reports: LineSelected for its first click, then LineActivated
          // for the second.
          act(ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) ? Kind::LineActivated
                                                                 : Kind::LineSelected,
              index);
        }
      }
      ImGui::EndListBox();
    }
  }
  for (std::size_t i = 0; i < c.choices.size(); ++i) {
    const std::string label = Utf8(c.choices[i]) + "##choice" + std::to_string(i);
    // Two choices to a row: 1 stands beside 0, 2 starts the next row.
    if (i % 2 != 0) ImGui::SameLine();
    // The mark follows the owner's content; a click only reports, and the mark moves once the
    // source returns the new choice.
    if (ImGui::RadioButton(label.c_str(), c.choice == static_cast<int>(i)))
      act(Kind::Choice, static_cast<int>(i));
  }
  for (std::size_t i = 0; i < c.fields.size(); ++i) {
    ImGui::BeginDisabled(!c.fields[i].enabled);
    const std::string label = Utf8(c.fields[i].label) + "##field" + std::to_string(i);
    // Without a label the field reaches to the right edge; otherwise its width is 12 times the
    // font size, which leaves room for the label.
    ImGui::SetNextItemWidth(c.fields[i].label.empty() ? -1.0f : ImGui::GetFontSize() * 12);
    if (ImGui::InputText(label.c_str(), &tool.fieldUtf8[i]))
      act(Kind::FieldEdited, static_cast<int>(i), FromUtf8(tool.fieldUtf8[i]));
    ImGui::EndDisabled();
  }
  for (std::size_t i = 0; i < c.checks.size(); ++i) {
    // ImGui toggles this copy; the owner's content still decides what the next frame shows.
    bool checked = c.checks[i].checked;
    const std::string label = Utf8(c.checks[i].label) + "##check" + std::to_string(i);
    if (ImGui::Checkbox(label.c_str(), &checked))
      act(Kind::Check, static_cast<int>(i), {}, checked);
  }
  for (std::size_t i = 0; i < c.buttons.size(); ++i) {
    if (i != 0) ImGui::SameLine();
    const std::string label = Utf8(c.buttons[i]) + "##button" + std::to_string(i);
    if (ImGui::Button(label.c_str())) act(Kind::Button, static_cast<int>(i));
  }
  ImGui::End();
  if (!open) act(Kind::Closed, 0);
}

bool ToolWindowOverlay::InsideWindows(Point pos) const {
  return std::any_of(rects_.begin(), rects_.end(), [pos](const SDL_Rect& r) {
    // Right and bottom edges are outside: x 10 with width 100 covers 10 to 109.
    return pos.x >= r.x && pos.x < r.x + r.w && pos.y >= r.y && pos.y < r.y + r.h;
  });
}

// SDL's text input is on while a field of these windows is being edited.
void ToolWindowOverlay::FollowTextInput() {
  // IsShown comes first, so after CloseAll the ImGui context is not consulted at all.
  const bool wanted = IsShown() && ImGui::GetIO().WantTextInput;
  // Text input that is already on elsewhere is left alone and not marked as ours, so it is not
  // stopped here either.
  if (wanted && !startedTextInput_ && SDL_IsTextInputActive() == SDL_FALSE) {
    SDL_StartTextInput();
    startedTextInput_ = true;
  } else if (!wanted && startedTextInput_) {
    SDL_StopTextInput();
    startedTextInput_ = false;
  }
}

ToolWindowOverlay::Outcome ToolWindowOverlay::TakeEvent(const SDL_Event& event, Point clientSize) {
  if (!IsShown()) return {};
  widgets_.Activate();
  ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (!io.WantTextInput) return {};
      // Needs no frame, as the key was already released in ImGui when its press was handled.
      if (event.type == SDL_KEYUP) return {true, false};
      const int slot = OverlayContext::EditingKeySlot(event.key.keysym.sym);
      io.KeyCtrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
      io.KeyShift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
      if (slot != 0) {
        // ImGui recognises a key press by the change of state between frames, so the key is down
        // for one frame and up for the following one. A repeated SDL key-down thus counts as a new
        // press.
        io.KeysDown[slot] = true;
        RunFrame(clientSize);
        io.KeysDown[slot] = false;
      }
      RunFrame(clientSize);
      io.KeyCtrl = io.KeyShift = false;
      return {true, true};
    }
    case SDL_TEXTINPUT:
      if (!io.WantTextInput) return {};
      io.AddInputCharactersUTF8(event.text.text);
      RunFrame(clientSize);
      return {true, true};
    case SDL_MOUSEMOTION: {
      const Point pos{event.motion.x, event.motion.y};
      // Recorded even when the move is not ours, since the wheel case reads the position from
      // here.
      io.MousePos = ImVec2(static_cast<float>(pos.x), static_cast<float>(pos.y));
      // A button pressed on a window keeps the moves here, so a drag can continue outside the
      // rectangles.
      const bool ours = overlayButtons_ != 0 || InsideWindows(pos);
      if (!ours) return {};
      RunFrame(clientSize);
      return {true, true};
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const Point pos{event.button.x, event.button.y};
      if (OverlayContext::TakeButton(event.button, InsideWindows(pos), overlayButtons_)) {
        RunFrame(clientSize);
        return {true, true};
      }
      // A press on the picture ends an edit in the windows and goes on to the game.
      const int button = event.button.button - 1;
      if (event.type == SDL_MOUSEBUTTONDOWN && io.WantTextInput && button >= 0 && button < 3) {
        // Press and release each get a frame, so ImGui sees a whole click and no button stays
        // down.
        io.MouseDown[button] = true;
        RunFrame(clientSize);
        io.MouseDown[button] = false;
        RunFrame(clientSize);
      }
      return {};
    }
    case SDL_MOUSEWHEEL: {
      const Point pos{static_cast<int>(io.MousePos.x), static_cast<int>(io.MousePos.y)};
      if (!InsideWindows(pos)) return {};
      io.MouseWheel += static_cast<float>(event.wheel.y);
      RunFrame(clientSize);
      return {true, true};
    }
    default:
      return {};
  }
}

void ToolWindowOverlay::Draw(SDL_Renderer* renderer) {
  if (IsShown()) widgets_.Draw(renderer);
}

}  // namespace ruvo::platform
