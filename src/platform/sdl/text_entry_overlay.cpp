/*
 * Keeps the edit boxes and the list as Dear ImGui widgets in their own context and turns SDL
 * events into input for them. What a box should receive is written to the ImGui IO state and a
 * frame is run at once, so the widgets have reacted before TakeEvent returns; Draw hands the built
 * frame to the renderer. RunFrame first makes the font atlas cover the texts, then lays out boxes
 * and list, then settles which box has the keyboard. Texts are UTF-8 inside and converted on the
 * way in and out. The widgets' context must be current before ImGui is called, so the entry points
 * activate it first.
 */
#include "platform/sdl/text_entry_overlay.h"

#include <imgui_freetype.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <set>

#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/sdl/imgui_sdl_renderer.h"

namespace ruvo::platform {

namespace {

// Pixel heights the atlas makes fonts of; a script's size outside them is brought inside.
constexpr int kMinFontPixels = 4;
constexpr int kMaxFontPixels = 160;
// The entries a page key moves the list's selection by.
constexpr int kListPageEntries = 8;

// The widgets' key slots: the keys a one-line box is edited with. Tab, Enter and Esc do nothing in
// a box (the widget would give the keyboard away or undo the typing with them).
enum KeySlot {
  // Slots start at 1 because SlotOf returns 0 for a key that has none.
  kSlotLeft = 1,
  kSlotRight,
  kSlotUp,
  kSlotDown,
  kSlotPageUp,
  kSlotPageDown,
  kSlotHome,
  kSlotEnd,
  kSlotInsert,
  kSlotDelete,
  kSlotBackspace,
  kSlotA,
  kSlotC,
  kSlotV,
  kSlotX,
  kSlotY,
  kSlotZ,
};

// The letters are here for the box's Ctrl shortcuts (select all, copy, paste, cut, redo, undo).
// The characters typed with them arrive separately, as SDL_TEXTINPUT.
int SlotOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
      return kSlotLeft;
    case SDLK_RIGHT:
      return kSlotRight;
    case SDLK_UP:
      return kSlotUp;
    case SDLK_DOWN:
      return kSlotDown;
    case SDLK_PAGEUP:
      return kSlotPageUp;
    case SDLK_PAGEDOWN:
      return kSlotPageDown;
    case SDLK_HOME:
      return kSlotHome;
    case SDLK_END:
      return kSlotEnd;
    case SDLK_INSERT:
      return kSlotInsert;
    case SDLK_DELETE:
      return kSlotDelete;
    case SDLK_BACKSPACE:
      return kSlotBackspace;
    case SDLK_a:
      return kSlotA;
    case SDLK_c:
      return kSlotC;
    case SDLK_v:
      return kSlotV;
    case SDLK_x:
      return kSlotX;
    case SDLK_y:
      return kSlotY;
    case SDLK_z:
      return kSlotZ;
    default:
      return 0;
  }
}

// 0x00BBGGRR as the widgets' colour.
ImU32 ToImColor(std::uint32_t bgr) {
  // The lowest byte is red: 0x000080FF gives red 255, green 128, blue 0. The top byte is ignored
  // and the result is opaque.
  return IM_COL32(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF, 0xFF);
}

// The right and bottom edges are outside: left 10 and right 20 cover x from 10 to 19, so two
// rectangles that touch do not both claim a point.
bool Inside(const Rect& r, Point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void AddGlyphs(std::set<char32_t>& glyphs, const std::string& utf8) {
  for (const char32_t c : Utf8ToUtf32(utf8)) {
    // The upper bound lets EnsureFonts cast to ImWchar without loss. What is left out here is not
    // counted by GlyphsMissing either, so such a character cannot cause a rebuild of the atlas.
    if (c >= 0x20 && c <= 0xFFFF) glyphs.insert(c);
  }
}

constexpr ImGuiWindowFlags kOverlayWindowFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

}  // namespace

TextEntryOverlay::TextEntryOverlay() {
  // The context that was current is put back at the end, so that creating an overlay does not
  // redirect another one's ImGui calls.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  widgets_.Activate();
  ImGuiIO& io = ImGui::GetIO();
  io.ConfigInputTextCursorBlink = false;
  const std::pair<ImGuiKey_, KeySlot> keys[] = {
      {ImGuiKey_LeftArrow, kSlotLeft},
      {ImGuiKey_RightArrow, kSlotRight},
      {ImGuiKey_UpArrow, kSlotUp},
      {ImGuiKey_DownArrow, kSlotDown},
      {ImGuiKey_PageUp, kSlotPageUp},
      {ImGuiKey_PageDown, kSlotPageDown},
      {ImGuiKey_Home, kSlotHome},
      {ImGuiKey_End, kSlotEnd},
      {ImGuiKey_Insert, kSlotInsert},
      {ImGuiKey_Delete, kSlotDelete},
      {ImGuiKey_Backspace, kSlotBackspace},
      {ImGuiKey_A, kSlotA},
      {ImGuiKey_C, kSlotC},
      {ImGuiKey_V, kSlotV},
      {ImGuiKey_X, kSlotX},
      {ImGuiKey_Y, kSlotY},
      {ImGuiKey_Z, kSlotZ},
  };
  // KeyMap tells ImGui which index of KeysDown stands for each of its keys; TakeKey sets KeysDown
  // by the same slot numbers.
  for (const auto& [key, slot] : keys) io.KeyMap[key] = slot;
  io.GetClipboardTextFn = ClipboardText;
  io.SetClipboardTextFn = SetClipboard;
  // ImGui hands this address back to ClipboardText as `self`, so the overlay must stay where it
  // is; its copy operations are deleted.
  io.ClipboardUserData = this;
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowBorderSize = 0.0f;
  // ImGui's default minimum size would enlarge a box smaller than it.
  style.WindowMinSize = ImVec2(1.0f, 1.0f);
  style.FrameRounding = 0.0f;
  ImGui::SetCurrentContext(previous);
}

const char* TextEntryOverlay::ClipboardText(void* self) {
  auto& overlay = *static_cast<TextEntryOverlay*>(self);
  overlay.clipboard_.clear();
  // SDL's string has to be freed with SDL_free, yet the widget needs a pointer that outlives this
  // call. The copy in clipboard_ stays valid until the next paste.
  if (char* text = SDL_GetClipboardText()) {
    overlay.clipboard_ = text;
    SDL_free(text);
  }
  return overlay.clipboard_.c_str();
}

void TextEntryOverlay::SetClipboard(void*, const char* text) { SDL_SetClipboardText(text); }

TextEntryOverlay::FontKey TextEntryOverlay::KeyFor(const std::string& face, int pixels,
                                                   bool bold) const {
  // When no file is found the path is empty, and EnsureFonts takes the widgets' default font for
  // the key. The height is clamped here, so sizes 200 and 160 share one key and one font.
  const std::optional<FontFile> file = FindFontFile(ToUtf8(face), bold ? 700 : 400);
  return {file ? file->path : std::string(), file ? file->index : 0,
          std::clamp(pixels, kMinFontPixels, kMaxFontPixels), bold};
}

// Null means that the key has no font or that the atlas could not be built with it. DrawBox and
// DrawList then push nothing and keep the current font.
ImFont* TextEntryOverlay::FontFor(const FontKey& key) const {
  const auto found = fonts_.find(key);
  return found != fonts_.end() ? found->second : nullptr;
}

void TextEntryOverlay::OpenBox(int id, const TextEntryBox& box, TextEntryEdited edited,
                               Point clientSize) {
  widgets_.Activate();
  // An active input widget edits its own copy of the text, so a box opened again under the same id
  // must let go of the old one first, or the new text would not show.
  if (const auto old = boxes_.find(id); old != boxes_.end()) ReleaseWidget(old->second);
  Box& opened = boxes_[id];
  opened.spec = box;
  opened.edited = std::move(edited);
  opened.utf8 = ToUtf8(box.text);
  // The opening text is the first one to fall back on if OnBoxEdit refuses an edit.
  opened.accepted = opened.utf8;
  opened.wantsKeyboard = true;
  opened.font = KeyFor(box.face, box.fontPixels, box.bold);
  keyboardBox_ = id;
  listHasKeyboard_ = false;
  composition_.clear();
  RunFrames(clientSize);
}

void TextEntryOverlay::ReleaseWidget(const Box& box) {
  // The ids are compared so that closing one box leaves the typing in another alone. The overlay's
  // context must be current.
  if (box.inputId != 0 && ImGui::GetActiveID() == box.inputId) ImGui::ClearActiveID();
}

void TextEntryOverlay::CloseBox(int id, Point clientSize) {
  const auto box = boxes_.find(id);
  if (box == boxes_.end()) return;
  widgets_.Activate();
  ReleaseWidget(box->second);
  boxes_.erase(box);
  if (keyboardBox_ == id) {
    keyboardBox_ = kNoBox;
    composition_.clear();
  }
  // The frame is built again without the box, so that Draw does not show it any more.
  RunFrame(clientSize);
}

void TextEntryOverlay::OpenList(const ListBoxSpec& list, ListBoxSelected selected,
                                Point clientSize) {
  widgets_.Activate();
  List& opened = list_.emplace(List{});
  opened.spec = list;
  // A selection past the end becomes -1, none selected: with three entries 2 stays and 3 becomes
  // -1.
  if (opened.spec.selected >= static_cast<int>(list.entries.size())) opened.spec.selected = -1;
  opened.selected = std::move(selected);
  for (const std::string& entry : list.entries) opened.utf8Entries.push_back(ToUtf8(entry));
  opened.font = KeyFor({}, list.fontPixels, list.bold);
  listHasKeyboard_ = true;
  keyboardBox_ = kNoBox;
  composition_.clear();
  RunFrames(clientSize);
}

void TextEntryOverlay::CloseList(Point clientSize) {
  if (!list_) return;
  widgets_.Activate();
  list_.reset();
  listHasKeyboard_ = false;
  RunFrame(clientSize);
}

std::optional<std::string> TextEntryOverlay::BoxText(int id) const {
  const auto box = boxes_.find(id);
  if (box == boxes_.end()) return std::nullopt;
  return FromUtf8(box->second.utf8);
}

std::optional<SDL_Rect> TextEntryOverlay::CaretRect() const {
  // caret_ keeps its last value after a box loses the keyboard, so it is given out only while a
  // box has it.
  if (!BoxHasKeyboard()) return std::nullopt;
  return caret_;
}

bool TextEntryOverlay::InsideOverlay(Point pos) const {
  if (list_ && Inside(list_->spec.rect, pos)) return true;
  return std::any_of(boxes_.begin(), boxes_.end(),
                     [pos](const auto& box) { return Inside(box.second.spec.rect, pos); });
}

// Runs inside InputText, called from DrawBox: once for each character about to be entered, where
// returning 1 drops it, and once after the text has changed, where the whole edit is kept or
// undone.
int TextEntryOverlay::OnBoxEdit(ImGuiInputTextCallbackData* data) {
  Box& box = *static_cast<Box*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
    // Only characters the game's code page can hold; never a TAB.
    const char32_t c = data->EventChar;
    return c == U'\t' || c < 0x20 || !CodePageChar(c) ? 1 : 0;
  }
  if (data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
  const std::string gameText = FromUtf8(std::string_view(data->Buf, data->BufTextLen));
  // The limit counts characters of the converted text, and a negative one counts as 0. The owner
  // is asked only about a text within the limit. An edit is not shortened to fit: pasting 5
  // characters into a box with 8 and a limit of 10 makes 13, so none of the 5 stay.
  const bool keep =
      CharCount(gameText) <= static_cast<std::size_t>(std::max(0, box.spec.characterLimit)) &&
      (!box.edited || box.edited(gameText));
  if (keep) {
    box.accepted.assign(data->Buf, data->BufTextLen);
  } else {
    // The text is replaced through the callback's own methods because they keep its length, its
    // caret and the changed mark in step with the buffer.
    data->DeleteChars(0, data->BufTextLen);
    data->InsertChars(0, box.accepted.data(), box.accepted.data() + box.accepted.size());
  }
  return 0;
}

// Has to run before NewFrame: ImGui locks the atlas while a frame is being built, and clearing it
// replaces the fonts that the frame would use.
void TextEntryOverlay::EnsureFonts() {
  std::set<char32_t> wanted;
  for (char32_t c = 0x20; c < 0x7F; ++c) wanted.insert(c);
  std::set<FontKey> keys;
  for (const auto& [id, box] : boxes_) {
    AddGlyphs(wanted, box.utf8);
    keys.insert(box.font);
  }
  AddGlyphs(wanted, composition_);
  if (list_) {
    for (const std::string& entry : list_->utf8Entries) AddGlyphs(wanted, entry);
    keys.insert(list_->font);
  }
  // std::includes needs both sides sorted. `wanted` is a set, and glyphs_ is filled from one.
  const bool glyphsMissing =
      !std::includes(glyphs_.begin(), glyphs_.end(), wanted.begin(), wanted.end());
  const bool fontsMissing = std::any_of(keys.begin(), keys.end(),
                                        [this](const FontKey& key) { return !fonts_.count(key); });
  if (!glyphsMissing && !fontsMissing) return;
  // Characters the atlas already had are kept, so the character set only grows and returning to an
  // earlier text needs no rebuild for its glyphs. Fonts, by contrast, are made just for the keys
  // now in use.
  wanted.insert(glyphs_.begin(), glyphs_.end());
  glyphs_.assign(wanted.begin(), wanted.end());

  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  // The atlas owns the fonts, so the pointers in this map die with atlas.Clear() and must go
  // together with them.
  fonts_.clear();
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  ImFontGlyphRangesBuilder builder;
  for (const char32_t c : glyphs_) builder.AddChar(static_cast<ImWchar>(c));
  // The atlas keeps a pointer to the ranges until it is built, hence a member and not a local.
  // BuildRanges appends, so the old ranges are cleared first.
  glyphRanges_.clear();
  builder.BuildRanges(&glyphRanges_);
  for (const FontKey& key : keys) {
    const auto& [path, index, pixels, bold] = key;
    ImFontConfig config;
    config.FontNo = index;
    config.FontBuilderFlags = bold ? ImGuiFreeTypeBuilderFlags_Bold : 0;
    ImFont* font = path.empty() ? nullptr
                                : atlas.AddFontFromFileTTF(path.c_str(), static_cast<float>(pixels),
                                                           &config, glyphRanges_.Data);
    // The default font stands in at the same height, and the key still gets an entry, so it does
    // not count as missing in the next frame.
    if (font == nullptr) {
      config.SizePixels = static_cast<float>(pixels);
      font = atlas.AddFontDefault(&config);
    }
    fonts_[key] = font;
  }
  // With no box and no list there are no keys, but NewFrame needs at least one font in the atlas.
  if (atlas.Fonts.empty()) atlas.AddFontDefault();
  if (!atlas.Build()) {
    // A face the builder cannot read: the boxes fall back to the widgets' own font (and the
    // atlas is not built again for them).
    atlas.Clear();
    atlas.FontBuilderIO = nullptr;
    atlas.AddFontDefault();
    atlas.Build();
    for (const FontKey& key : keys) fonts_[key] = nullptr;
  }
  atlas.SetTexID(kFontAtlasTexture);
}

void TextEntryOverlay::RunFrames(Point clientSize) {
  // A widget given the keyboard takes it in the frame after the request.
  RunFrame(clientSize);
  RunFrame(clientSize);
}

void TextEntryOverlay::RunFrame(Point clientSize) {
  // A second pass is the most that is needed. If a typed character is not in the atlas, the first
  // pass puts it into the box's text, GlyphsMissing reports it, and the second pass rebuilds the
  // atlas and draws it. Typed characters and wheel steps are used up when a frame ends, so the
  // second pass does not apply them again.
  for (int pass = 0; pass < 2; ++pass) {
    EnsureFonts();
    widgets_.NewFrame(clientSize);
    int active = kNoBox;
    for (auto& [id, box] : boxes_) {
      if (DrawBox(id, box)) active = id;
    }
    std::optional<int> chosen;
    if (list_) chosen = DrawList(*list_);
    ImGui::Render();
    // A widget that was asked to take the keyboard holds it until it has taken it.
    const auto pending = std::find_if(boxes_.begin(), boxes_.end(),
                                      [](const auto& box) { return box.second.wantsKeyboard; });
    keyboardBox_ = pending != boxes_.end() ? pending->first : active;
    // A composition belongs to the box being edited; left over, it would be drawn in the next box
    // that takes the keyboard.
    if (keyboardBox_ == kNoBox) composition_.clear();
    // Done after Render, so that the owner's callback for the list does not run in the middle of a
    // frame.
    if (chosen) MoveListSelection(*chosen);
    // The frame is built again to show a new selection, or with the glyphs what it typed needs.
    if (!chosen && !GlyphsMissing()) break;
  }
}

// The list's entries are left out: they are set once in OpenList, and EnsureFonts has covered them
// at the start of the pass.
bool TextEntryOverlay::GlyphsMissing() const {
  std::set<char32_t> wanted;
  for (const auto& [id, box] : boxes_) AddGlyphs(wanted, box.utf8);
  AddGlyphs(wanted, composition_);
  return !std::includes(glyphs_.begin(), glyphs_.end(), wanted.begin(), wanted.end());
}

bool TextEntryOverlay::DrawBox(int id, Box& box) {
  const Rect& r = box.spec.rect;
  // At least one pixel, because ImGui takes a size of 0 as a request to fit the window to its
  // content.
  const float width = static_cast<float>(std::max(1, r.Width()));
  const float height = static_cast<float>(std::max(1, r.Height()));
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(r.left), static_cast<float>(r.top)));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  if (ImFont* font = FontFor(box.font)) ImGui::PushFont(font);
  const float fontSize = ImGui::GetFontSize();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  // The padding centres the line and makes the field fill the box: height 24 with a 16-pixel font
  // gives 4 above and 4 below. A font taller than the box gets none.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(2.0f, std::max(0.0f, (height - fontSize) / 2.0f)));
  const ImU32 background = ToImColor(box.spec.backgroundColor);
  for (const ImGuiCol part :
       {ImGuiCol_WindowBg, ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive}) {
    ImGui::PushStyleColor(part, background);
  }
  ImGui::PushStyleColor(ImGuiCol_Text, ToImColor(box.spec.textColor));
  // Each box has a window of its own, named after its id, so that the "##text" fields inside them
  // get different widget ids.
  const std::string name = "##text-box-" + std::to_string(id);
  ImGui::Begin(
      name.c_str(), nullptr,
      kOverlayWindowFlags | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // Asked again in each frame until the field is active, since the request takes effect a frame
  // later.
  if (box.wantsKeyboard) {
    ImGui::SetWindowFocus();
    ImGui::SetKeyboardFocusHere();
  }
  ImGui::SetNextItemWidth(width);
  ImGui::InputText("##text", &box.utf8,
                   ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_CallbackEdit,
                   OnBoxEdit, &box);
  box.inputId = ImGui::GetItemID();
  const bool active = ImGui::IsItemActive();
  if (active) {
    // A box that opens has its caret after the text it opened with.
    if (box.wantsKeyboard) {
      // The caret counts wide characters, not UTF-8 bytes, hence CurLenW. The selection is cleared
      // because text selected on taking the focus would be replaced by the first character typed.
      if (ImGuiInputTextState* state = ImGui::GetInputTextState(box.inputId)) {
        state->Stb.cursor = state->CurLenW;
        state->ClearSelection();
      }
      box.wantsKeyboard = false;
    }
    // The active field leaves the caret position for input methods in the context while it is
    // drawn, so it is read right after InputText.
    const ImVec2 caret = ImGui::GetCurrentContext()->PlatformImePos;
    caret_ = SDL_Rect{static_cast<int>(caret.x), static_cast<int>(caret.y), 1,
                      static_cast<int>(fontSize)};
    if (!composition_.empty()) DrawComposition(box);
  }
  ImGui::End();
  // Four background colours and the text colour, then the two paddings; the counts must match the
  // pushes above.
  ImGui::PopStyleColor(5);
  ImGui::PopStyleVar(2);
  // The same test as at the push. It gives the same answer because fonts_ changes only before the
  // frame begins.
  if (FontFor(box.font) != nullptr) ImGui::PopFont();
  return active;
}

// The composition goes over the text after the caret, underlined, as input methods show it.
void TextEntryOverlay::DrawComposition(const Box& box) {
  if (!caret_) return;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 at(static_cast<float>(caret_->x + 1), static_cast<float>(caret_->y));
  const ImVec2 size = ImGui::CalcTextSize(composition_.c_str());
  // The fill hides the committed text behind the caret, which would otherwise show through the
  // composition.
  draw.AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), ToImColor(box.spec.backgroundColor));
  const ImU32 ink = ToImColor(box.spec.textColor);
  draw.AddText(at, ink, composition_.c_str());
  draw.AddLine(ImVec2(at.x, at.y + size.y - 1.0f), ImVec2(at.x + size.x, at.y + size.y - 1.0f),
               ink);
}

std::optional<int> TextEntryOverlay::DrawList(List& list) {
  const Rect& r = list.spec.rect;
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(r.left), static_cast<float>(r.top)));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(std::max(1, r.Width())),
                                  static_cast<float>(std::max(1, r.Height()))));
  if (ImFont* font = FontFor(list.font)) ImGui::PushFont(font);
  ImGui::Begin("##list-box", nullptr, kOverlayWindowFlags);
  std::optional<int> chosen;
  for (std::size_t i = 0; i < list.utf8Entries.size(); ++i) {
    const bool selected = static_cast<int>(i) == list.spec.selected;
    // The index serves as the id, so that entries with equal text remain separate items.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(list.utf8Entries[i].c_str(), selected)) chosen = static_cast<int>(i);
    // Scrolls only after the selection has moved; doing it in each frame would undo the player's
    // own scrolling.
    if (selected && list.scrollToSelection) ImGui::SetScrollHereY();
    ImGui::PopID();
  }
  list.scrollToSelection = false;
  ImGui::End();
  if (FontFor(list.font) != nullptr) ImGui::PopFont();
  return chosen;
}

// Targets past either end are clamped: with 10 entries, page down from 5 asks for 13 and gets 9.
// Pressed again it asks for 17, gets 9 once more, and the owner is not called for an unchanged
// selection.
void TextEntryOverlay::MoveListSelection(int entry) {
  if (!list_ || list_->utf8Entries.empty()) return;
  entry = std::clamp(entry, 0, static_cast<int>(list_->utf8Entries.size()) - 1);
  if (entry == list_->spec.selected) return;
  list_->spec.selected = entry;
  list_->scrollToSelection = true;
  if (list_->selected) list_->selected(entry);
}

TextEntryOverlay::Outcome TextEntryOverlay::TakeKey(const SDL_KeyboardEvent& key,
                                                    Point clientSize) {
  ImGuiIO& io = ImGui::GetIO();
  const int slot = SlotOf(key.keysym.sym);
  if (key.type != SDL_KEYDOWN) {
    // Releases reach the window too; the box saw each press as a whole stroke.
    return {};
  }
  if (BoxHasKeyboard()) {
    // The modifiers are taken from this event and cleared after the stroke, so that a later mouse
    // or text frame does not see a key that has been let go meanwhile.
    io.KeyCtrl = (key.keysym.mod & KMOD_CTRL) != 0;
    io.KeyShift = (key.keysym.mod & KMOD_SHIFT) != 0;
    io.KeyAlt = (key.keysym.mod & KMOD_ALT) != 0;
    io.KeySuper = (key.keysym.mod & KMOD_GUI) != 0;
    if (slot != 0) {
      // ImGui acts when a key goes from up to down. The second frame, with the key up, lets the
      // next press or SDL's key repeat count as a new stroke.
      io.KeysDown[slot] = true;
      RunFrame(clientSize);
      io.KeysDown[slot] = false;
      RunFrame(clientSize);
    }
    io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
    // Keys without a slot are taken too, so that typing in a box does not also act in the window.
    return {true, true};
  }
  if (!listHasKeyboard_ || !list_) return {};
  const int selected = list_->spec.selected;
  switch (key.keysym.sym) {
    case SDLK_UP:
      // With nothing selected (-1) both Up and Down go to the first entry; Down gets there because
      // -1 + 1 is 0.
      MoveListSelection(selected < 0 ? 0 : selected - 1);
      break;
    case SDLK_DOWN:
      MoveListSelection(selected + 1);
      break;
    case SDLK_PAGEUP:
      MoveListSelection(selected - kListPageEntries);
      break;
    case SDLK_PAGEDOWN:
      MoveListSelection(selected + kListPageEntries);
      break;
    case SDLK_HOME:
      MoveListSelection(0);
      break;
    case SDLK_END:
      MoveListSelection(static_cast<int>(list_->utf8Entries.size()) - 1);
      break;
    default:
      break;
  }
  // While the list has the keyboard each key press is taken, also one that moves nothing.
  RunFrame(clientSize);
  return {true, true};
}

TextEntryOverlay::Outcome TextEntryOverlay::TakeEvent(const SDL_Event& event, Point clientSize) {
  if (!IsShown()) return {};
  widgets_.Activate();
  ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return TakeKey(event.key, clientSize);
    case SDL_TEXTINPUT:
      if (!BoxHasKeyboard()) return {};
      // The committed text replaces the composition, which must be gone before the frame is built
      // or it would be drawn beside it.
      composition_.clear();
      io.AddInputCharactersUTF8(event.text.text);
      RunFrame(clientSize);
      return {true, true};
    case SDL_TEXTEDITING:
    case SDL_TEXTEDITING_EXT: {
      if (!BoxHasKeyboard()) return {};
      const char* text = event.type == SDL_TEXTEDITING ? event.edit.text : event.editExt.text;
      // An empty text ends the composition.
      composition_ = text != nullptr ? text : "";
      RunFrame(clientSize);
      return {true, true};
    }
    case SDL_MOUSEMOTION: {
      const Point pos{event.motion.x, event.motion.y};
      // Stored even when the pointer is outside, because the wheel case below reads the position
      // from here.
      io.MousePos = ImVec2(static_cast<float>(pos.x), static_cast<float>(pos.y));
      // While a button pressed on the overlay is held, movement outside it still counts, so that
      // selecting text by dragging goes on past the edge.
      if (overlayButtons_ == 0 && !InsideOverlay(pos)) return {};
      RunFrame(clientSize);
      return {false, true};
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const Point pos{event.button.x, event.button.y};
      io.MousePos = ImVec2(static_cast<float>(pos.x), static_cast<float>(pos.y));
      const Uint32 mask = SDL_BUTTON(event.button.button);
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const int button = event.button.button - 1;
      // Further buttons are still claimed through overlayButtons_, but the widgets are not told of
      // them.
      const bool known = button >= 0 && button < 3;
      if (down && InsideOverlay(pos)) {
        overlayButtons_ |= mask;
        listHasKeyboard_ = list_ && Inside(list_->spec.rect, pos);
        if (known) io.MouseDown[button] = true;
        RunFrame(clientSize);
        return {true, true};
      }
      // The release follows its press: if that was on the overlay, it is taken wherever the
      // pointer is now, and the widgets do not keep a button held down.
      if (!down && (overlayButtons_ & mask) != 0) {
        overlayButtons_ &= ~mask;
        if (known) io.MouseDown[button] = false;
        RunFrame(clientSize);
        return {true, true};
      }
      if (!down || (!BoxHasKeyboard() && !listHasKeyboard_)) return {};
      // A press on the picture gives the keyboard back to the window and goes on to it.
      listHasKeyboard_ = false;
      // A press outside makes the active field let go. It is released at once because the real
      // release goes to the window and is not passed to the widgets.
      if (known) {
        io.MouseDown[button] = true;
        RunFrame(clientSize);
        io.MouseDown[button] = false;
      }
      RunFrame(clientSize);
      // Set after the frames, since RunFrame works out keyboardBox_ anew each time.
      keyboardBox_ = kNoBox;
      composition_.clear();
      return {false, true};
    }
    case SDL_MOUSEWHEEL: {
      const Point pos{static_cast<int>(io.MousePos.x), static_cast<int>(io.MousePos.y)};
      if (!InsideOverlay(pos)) return {};
      io.MouseWheel += static_cast<float>(event.wheel.y);
      RunFrame(clientSize);
      return {true, true};
    }
    default:
      return {};
  }
}

void TextEntryOverlay::Draw(SDL_Renderer* renderer) {
  if (IsShown()) widgets_.Draw(renderer);
}

}  // namespace ruvo::platform
