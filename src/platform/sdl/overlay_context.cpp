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
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

OverlayContext::OverlayContext() {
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
  if (fonts.IsBuilt() && utf8Texts == fontTexts_) return;
  fonts.Clear();
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(fonts.GetGlyphRangesDefault());
  builder.AddText(utf8Texts.c_str());
  glyphRanges_.clear();
  builder.BuildRanges(&glyphRanges_);
  const std::string file = FindJapaneseFontFile();
  if (file.empty() ||
      fonts.AddFontFromFileTTF(file.c_str(), kFontPixels, nullptr, glyphRanges_.Data) == nullptr) {
    fonts.AddFontDefault();
  }
  fonts.Build();
  fonts.SetTexID(kFontAtlasTexture);
  fontTexts_ = std::move(utf8Texts);
}

void OverlayContext::NewFrame(Point size) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize =
      ImVec2(static_cast<float>(std::max(1, size.x)), static_cast<float>(std::max(1, size.y)));
  const Uint64 now = SDL_GetTicks64();
  io.DeltaTime = lastFrameTicks_ != 0 && now > lastFrameTicks_
                     ? static_cast<float>(now - lastFrameTicks_) / 1000.0f
                     : 1.0f / 60.0f;
  lastFrameTicks_ = now;
  ImGui::NewFrame();
}

void OverlayContext::Draw(SDL_Renderer* renderer) {
  Activate();
  if (const ImDrawData* data = ImGui::GetDrawData()) {
    RenderImGuiDrawData(renderer, *data, *ImGui::GetIO().Fonts);
  }
}

}  // namespace ruvo::platform
