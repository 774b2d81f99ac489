/*
 * Keeps an ImGui context for the overlay and runs its frames there. The owner activates it, has
 * the font built, starts a frame and submits its widgets; Draw then passes the finished draw data
 * to RenderImGuiDrawData. The font has to be built before NewFrame, because ImGui needs a ready
 * atlas when a frame starts. BuildFont, NewFrame, MapEditingKeys and TakeButton act on whichever
 * context is current, while Draw activates its own. The KeySlot numbers link SDL keys to ImGui's
 * key map.
 */
#include "platform/sdl/overlay_context.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <utility>

#include "platform/sdl/imgui_sdl_renderer.h"

namespace ruvo::platform {
namespace {

constexpr float kFontPixels = 16.0f;

// A face that has Japanese texts; empty when fontconfig knows none.
std::string FindJapaneseFontFile() {
  std::string file;
  if (FcInit() != FcTrue) return file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
  if (pattern == nullptr) return file;
  // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
  // and the defaults.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
      // The path belongs to the match, so it is copied before the match is destroyed.
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

// The widgets' key slots: the keys a one-line box is edited with. Tab, Enter and Esc do nothing in
// a box (the widget would give the keyboard away or undo the typing with them).
enum KeySlot {
  // Slots start at 1 because SlotOf returns 0 for keys that have none.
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

}  // namespace

OverlayContext::OverlayContext() {
  // The caller's context is put back at the end, so constructing an overlay does not redirect
  // ImGui calls made elsewhere.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGui::GetStyle().WindowRounding = 0.0f;
  ImGui::SetCurrentContext(previous);
}

OverlayContext::~OverlayContext() { ImGui::DestroyContext(context_); }

void OverlayContext::Activate() { ImGui::SetCurrentContext(context_); }

void OverlayContext::BuildFont(std::string utf8Texts) {
  ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  // Building means a fontconfig search and rasterising every glyph, so it is skipped while the
  // texts are unchanged.
  if (fonts.IsBuilt() && utf8Texts == fontTexts_) return;
  fonts.Clear();
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(fonts.GetGlyphRangesDefault());
  builder.AddText(utf8Texts.c_str());
  // The atlas keeps only a pointer to the ranges until Build has run, so they live in a member
  // rather than a temporary. BuildRanges appends to the vector, hence the clear.
  glyphRanges_.clear();
  builder.BuildRanges(&glyphRanges_);
  const std::string file = FindJapaneseFontFile();
  if (file.empty() ||
      fonts.AddFontFromFileTTF(file.c_str(), kFontPixels, nullptr, glyphRanges_.Data) == nullptr) {
    // The fallback when no file was found or the file could not be loaded; the atlas needs at
    // least one font.
    fonts.AddFontDefault();
  }
  fonts.Build();
  fonts.SetTexID(kFontAtlasTexture);
  fontTexts_ = std::move(utf8Texts);
}

void OverlayContext::NewFrame(Point size) {
  ImGuiIO& io = ImGui::GetIO();
  // A minimised or empty client area still gives a display of at least 1 by 1.
  io.DisplaySize =
      ImVec2(static_cast<float>(std::max(1, size.x)), static_cast<float>(std::max(1, size.y)));
  const Uint64 now = SDL_GetTicks64();
  // ImGui wants a time step above zero. Ticks 1000 and then 1016 give 0.016 s; the first frame, or
  // two frames within one millisecond, count as 1/60 s.
  io.DeltaTime = lastFrameTicks_ != 0 && now > lastFrameTicks_
                     ? static_cast<float>(now - lastFrameTicks_) / 1000.0f
                     : 1.0f / 60.0f;
  lastFrameTicks_ = now;
  ImGui::NewFrame();
}

void OverlayContext::Draw(SDL_Renderer* renderer) {
  Activate();
  // Null until a frame has been rendered, and again between NewFrame and the next render; nothing
  // is drawn then.
  if (const ImDrawData* data = ImGui::GetDrawData()) {
    RenderImGuiDrawData(renderer, *data, *ImGui::GetIO().Fonts);
  }
}

void OverlayContext::MapEditingKeys() {
  ImGuiIO& io = ImGui::GetIO();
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
  for (const auto& [key, slot] : keys) io.KeyMap[key] = slot;
}

int OverlayContext::EditingKeySlot(SDL_Keycode key) { return SlotOf(key); }

// The position is updated even for events that are not taken. A press inside sets its bit in
// pressed, and the release clears it wherever the pointer is by then, so a drag that ends outside
// still lets go of the button. A release whose press began outside finds no bit and returns false.
bool OverlayContext::TakeButton(const SDL_MouseButtonEvent& event, bool inside, Uint32& pressed) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(static_cast<float>(event.x), static_cast<float>(event.y));
  const Uint32 mask = SDL_BUTTON(event.button);
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  const int button = event.button - 1;
  const bool known = button >= 0 && button < 3;
  if (down && inside) {
    pressed |= mask;
  } else if (!down && (pressed & mask) != 0) {
    pressed &= ~mask;
  } else {
    return false;
  }
  if (known) io.MouseDown[button] = down;
  return true;
}

}  // namespace ruvo::platform
