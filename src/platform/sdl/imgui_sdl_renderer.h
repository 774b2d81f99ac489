// Draws Dear ImGui's draw data with an SDL renderer, through SDL_RenderGeometryRaw.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <cstdint>

namespace ruvo::platform {

// The texture id the widgets' font atlas carries while its frames are built; it stands for the
// font texture that RenderImGuiDrawData makes from the atlas.
inline const ImTextureID kFontAtlasTexture =
    reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1));

// Draws `data` over what `renderer` holds. The font texture is made from `fonts` for this one draw
// and destroyed afterwards, so that no texture outlives a renderer its owner may replace. The
// renderer's clip rectangle is restored afterwards. False when the texture cannot be made.
bool RenderImGuiDrawData(SDL_Renderer* renderer, const ImDrawData& data, ImFontAtlas& fonts);

}  // namespace ruvo::platform
