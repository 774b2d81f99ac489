/*
 * Fills a font atlas with the glyphs the overlay texts need. Build gathers the character ranges,
 * asks fontconfig for a Japanese face, falls back to ImGui's default font and then tags the atlas
 * with the id that RenderImGuiDrawData recognises.
 */
#include "platform/sdl/overlay_font.h"

#include <fontconfig/fontconfig.h>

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
      // Copied because the path's memory goes away with the match.
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

void OverlayFont::Build(ImFontAtlas& fonts, std::string utf8Texts) {
  // Remembers texts, not atlases: another atlas that is already built would be left alone if the
  // texts are equal.
  if (fonts.IsBuilt() && utf8Texts == texts_) return;
  fonts.Clear();
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(fonts.GetGlyphRangesDefault());
  builder.AddText(utf8Texts.c_str());
  glyphRanges_.clear();
  // The atlas reads these ranges by pointer during Build, so they must stay alive until then.
  builder.BuildRanges(&glyphRanges_);
  const std::string file = FindJapaneseFontFile();
  if (file.empty() ||
      fonts.AddFontFromFileTTF(file.c_str(), kFontPixels, nullptr, glyphRanges_.Data) == nullptr) {
    fonts.AddFontDefault();
  }
  fonts.Build();
  fonts.SetTexID(kFontAtlasTexture);
  texts_ = std::move(utf8Texts);
}

}  // namespace ruvo::platform
