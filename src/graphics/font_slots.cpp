/*
 * Connects the configured font slots with the script's state. The VM's fixed-size field holds the
 * active face, and each call of SetFontTypeFace rebuilds the slot fonts from it. CreateScriptFonts
 * does this before it sets the default message font, and SetFontNo then moves only between slots
 * that have a font.
 */
#include "graphics/font_slots.h"

#include <cstring>

#include "graphics/font_manager.h"
#include "platform/codepage.h"
#include "script/script_vm.h"
#include "shell/global_services.h"
#include "shell/system_config.h"

namespace ruvo {
namespace {

// Stops at the capacity, so a field filled to its last byte needs no terminator.
std::string_view FieldText(const char* field, std::size_t capacity) {
  return {field, strnlen(field, capacity)};
}

std::string_view ActiveFace(const ScriptVm& vm) {
  return FieldText(vm.activeFontFace.data(), vm.activeFontFace.size());
}

}  // namespace

void CreateScriptFonts(ScriptVm& vm) {
  SetFontTypeFace(vm, FieldText(systemConfig.fontFace, sizeof systemConfig.fontFace));
  vm.msgFontNo = systemConfig.defaultFont;
  // An unused default slot has height 0 and so gives line height 0 too.
  vm.msgLineHeight =
      systemConfig.defaultFont < kFontSlotCount
          ? static_cast<std::uint16_t>(systemConfig.fontSlots[systemConfig.defaultFont].height)
          : 0;
}

void DeleteScriptFonts(ScriptVm&) { DeleteSlotFonts(fontManager); }

void SetFontTypeFace(ScriptVm& vm, std::string_view face) {
  const std::string copy(face);  // the face may be the field itself
  platform::CopyToField(vm.activeFontFace.data(), vm.activeFontFace.size(), copy);
  RecreateSlotFonts(fontManager, systemConfig.fontSlots, ActiveFace(vm));
}

bool SetFontNo(ScriptVm& vm, std::int64_t slotNo) {
  if (slotNo < 0 || !IsUsableFontSlot(fontManager, static_cast<std::size_t>(slotNo))) return false;
  vm.msgFontNo = static_cast<std::uint16_t>(slotNo);
  return true;
}

}  // namespace ruvo
