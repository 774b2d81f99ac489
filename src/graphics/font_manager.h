// The fonts of the configured font slots, and the fonts commands make for themselves. One face name
// serves every slot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/fonts.h"
#include "graphics/font_slot.h"

namespace ruvo {

// Fonts from this height on measure antialiased; smaller ones measure crisp.
inline constexpr int kSmoothFontMinHeight = 25;
// A face name holds up to 31 bytes; longer names are cut at a character boundary.
inline constexpr std::size_t kFontFaceCapacity = 32;

// What the text renderer draws with: slot settings (size, shadow) and the font made from them.
struct FontRecord {
  FontSlot slot{};
  const platform::Font* font = nullptr;  // none: nothing is drawn
};

struct FontManager {
  // The font of every used configured slot; empty for unused slots.
  std::array<std::unique_ptr<platform::Font>, kFontSlotCount> slotFonts;
};

platform::FontQuality TextFontQuality(std::int32_t height);
// A font of the given height, width and weight; `face` is in the game code page. Null when the
// height is not positive or no font is installed.
std::unique_ptr<platform::Font> CreateTextFont(std::int32_t height, std::int32_t width,
                                               std::int32_t weight, std::string_view face);
// Replaces the font in the cell by one made by the same rule.
void RecreateTextFont(std::unique_ptr<platform::Font>& cell, std::int32_t height,
                      std::int32_t width, std::int32_t weight, std::string_view face);

// Makes the font of every used slot again with the face (also when it is the face in use); unused
// slots keep none.
void RecreateSlotFonts(FontManager& manager, std::span<const FontSlot, kFontSlotCount> slots,
                       std::string_view face);
void DeleteSlotFonts(FontManager& manager);
// A slot number names a slot with a font.
bool IsUsableFontSlot(const FontManager& manager, std::size_t slotNo);
// Slot settings with their font; the font is none for an unused slot or a number past the slots.
FontRecord SlotFontRecord(const FontManager& manager,
                          std::span<const FontSlot, kFontSlotCount> slots, std::size_t slotNo);

}  // namespace ruvo
