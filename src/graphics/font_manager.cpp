/*
 * Opens platform fonts and keeps them in slotFonts, index for index with the configured slots.
 * RecreateSlotFonts fills that array and the lookups read it, so a slot is usable only once its
 * font was opened. A FontRecord merely borrows its font: recreating or deleting the slot's font
 * ends the pointer's life.
 */
#include "graphics/font_manager.h"

#include "platform/codepage.h"

namespace ruvo {

platform::FontQuality TextFontQuality(std::int32_t height) {
  return height < kSmoothFontMinHeight ? platform::FontQuality::Proof
                                       : platform::FontQuality::Antialiased;
}

std::unique_ptr<platform::Font> CreateTextFont(std::int32_t height, std::int32_t width,
                                               std::int32_t weight, std::string_view face) {
  // The cut comes before the UTF-8 conversion because the limit of 31 counts bytes of the game
  // code page.
  const std::string_view shortened =
      face.substr(0, platform::PrefixAtCharBoundary(face, kFontFaceCapacity - 1));
  return platform::Font::Open(
      {height, width, weight, TextFontQuality(height), platform::ToUtf8(shortened)});
}

void RecreateTextFont(std::unique_ptr<platform::Font>& cell, std::int32_t height,
                      std::int32_t width, std::int32_t weight, std::string_view face) {
  // The old font goes first, so a failed creation leaves the cell empty rather than holding the
  // former face.
  cell.reset();
  cell = CreateTextFont(height, width, weight, face);
}

void RecreateSlotFonts(FontManager& manager, std::span<const FontSlot, kFontSlotCount> slots,
                       std::string_view face) {
  for (std::size_t i = 0; i < kFontSlotCount; ++i) {
    if (slots[i].height == 0) {
      manager.slotFonts[i].reset();
    } else {
      RecreateTextFont(manager.slotFonts[i], slots[i].height, slots[i].width, slots[i].weight,
                       face);
    }
  }
}

void DeleteSlotFonts(FontManager& manager) {
  for (std::unique_ptr<platform::Font>& font : manager.slotFonts) font.reset();
}

bool IsUsableFontSlot(const FontManager& manager, std::size_t slotNo) {
  // The range test must stay first, as it guards the index.
  return slotNo < kFontSlotCount && manager.slotFonts[slotNo] != nullptr;
}

FontRecord SlotFontRecord(const FontManager& manager,
                          std::span<const FontSlot, kFontSlotCount> slots, std::size_t slotNo) {
  if (slotNo >= kFontSlotCount) return {};
  return {slots[slotNo], manager.slotFonts[slotNo].get()};
}

}  // namespace ruvo
