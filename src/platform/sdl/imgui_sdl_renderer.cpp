/*
 * Turns ImGui's draw lists into indexed triangle draws on an SDL renderer. RenderImGuiDrawData
 * first makes a texture from the font atlas, then walks the lists in order, so later commands
 * cover earlier ones. Each command is drawn under its own clip rectangle. ClipRestorer puts the
 * renderer's clip back when the inner scope ends, just before the texture is destroyed.
 */
#include "platform/sdl/imgui_sdl_renderer.h"

#include <cstdint>

namespace ruvo::platform {

namespace {

// Restores the renderer's clip rectangle when the draw ends.
class ClipRestorer {
 public:
  explicit ClipRestorer(SDL_Renderer* renderer)
      : renderer_(renderer), enabled_(SDL_RenderIsClipEnabled(renderer)) {
    SDL_RenderGetClipRect(renderer, &clip_);
  }
  // A null rectangle turns clipping off, so a renderer that had no clip does not end up clipped to
  // an empty one.
  ~ClipRestorer() { SDL_RenderSetClipRect(renderer_, enabled_ ? &clip_ : nullptr); }
  ClipRestorer(const ClipRestorer&) = delete;
  ClipRestorer& operator=(const ClipRestorer&) = delete;

 private:
  SDL_Renderer* renderer_;
  SDL_bool enabled_;
  SDL_Rect clip_{};
};

SDL_Texture* CreateFontTexture(SDL_Renderer* renderer, ImFontAtlas& fonts) {
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  fonts.GetTexDataAsRGBA32(&pixels, &width, &height);
  if (pixels == nullptr) return nullptr;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
  if (texture == nullptr) return nullptr;
  // The pitch is in bytes: four per RGBA pixel, so a 512-pixel atlas row takes 2048.
  SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

// The command's clip rectangle in output pixels; empty when nothing of it is visible.
SDL_Rect ClipOf(const ImDrawCmd& command, const ImDrawData& data) {
  const float left = command.ClipRect.x - data.DisplayPos.x;
  const float top = command.ClipRect.y - data.DisplayPos.y;
  const float right = command.ClipRect.z - data.DisplayPos.x;
  const float bottom = command.ClipRect.w - data.DisplayPos.y;
  // Truncation to int below can still give a zero size, such as a width of 0.5, so the caller
  // checks the result again.
  if (right <= left || bottom <= top) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

}  // namespace

bool RenderImGuiDrawData(SDL_Renderer* renderer, const ImDrawData& data, ImFontAtlas& fonts) {
  // Having nothing to draw counts as success.
  if (renderer == nullptr || !data.Valid || data.CmdListsCount == 0) return true;
  SDL_Texture* fontTexture = CreateFontTexture(renderer, fonts);
  if (fontTexture == nullptr) return false;
  {
    const ClipRestorer restorer(renderer);
    for (int list = 0; list < data.CmdListsCount; ++list) {
      const ImDrawList& drawList = *data.CmdLists[list];
      const ImDrawVert* vertices = drawList.VtxBuffer.Data;
      const ImDrawIdx* indices = drawList.IdxBuffer.Data;
      for (const ImDrawCmd& command : drawList.CmdBuffer) {
        if (command.UserCallback != nullptr || command.ElemCount == 0) continue;
        const SDL_Rect clip = ClipOf(command, data);
        if (clip.w <= 0 || clip.h <= 0) continue;
        SDL_RenderSetClipRect(renderer, &clip);
        SDL_Texture* texture = command.TextureId == kFontAtlasTexture
                                   ? fontTexture
                                   : static_cast<SDL_Texture*>(command.TextureId);
        // Indices count from the command's VtxOffset, so the base pointer moves and the vertex
        // count shrinks by it: 100 vertices at offset 60 leave 40.
        const ImDrawVert* first = vertices + command.VtxOffset;
        constexpr int kStride = sizeof(ImDrawVert);
        // Position, colour and texture coordinates are interleaved in ImDrawVert, hence one stride
        // for all three pointers.
        SDL_RenderGeometryRaw(
            renderer, texture, &first->pos.x, kStride,
            reinterpret_cast<const SDL_Color*>(&first->col), kStride, &first->uv.x, kStride,
            drawList.VtxBuffer.Size - static_cast<int>(command.VtxOffset),
            indices + command.IdxOffset, static_cast<int>(command.ElemCount), sizeof(ImDrawIdx));
      }
    }
  }
  SDL_DestroyTexture(fontTexture);
  return true;
}

}  // namespace ruvo::platform
