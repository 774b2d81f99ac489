/*
 * Keeps the face name in the VM and the slot fonts in the engine's font manager in step. A new
 * face goes into the field first, and the fonts are then remade from what the field holds, so both
 * carry the same cut name.
 */
#include "script/font_slots.h"

#include <cstring>

#include "graphics/font_manager.h"
#include "platform/codepage.h"
#include "script/engine.h"
#include "script/script_vm.h"
#include "script/system_config.h"

namespace ruvo {
namespace {

// Ends at the first NUL or at the capacity, so a field filled to its last byte needs no
// terminator.
std::string_view FieldText(const char* field, std::size_t capacity) {
  return {field, strnlen(field, capacity)};
}

std::string_view ActiveFace(const ScriptVm& vm) {
  return FieldText(vm.activeFontFace.data(), vm.activeFontFace.size());
}

}  // namespace

void CreateScriptFonts(ScriptVm& vm) {
  const SystemConfig& config = vm.engine.config.systemConfig;
  SetFontTypeFace(vm, FieldText(config.fontFace, sizeof config.fontFace));
  vm.msgFontNo = config.defaultFont;
  vm.msgLineHeight = config.defaultFont < kFontSlotCount
                         ? static_cast<std::uint16_t>(config.fontSlots[config.defaultFont].height)
                         : 0;
}

void DeleteScriptFonts(ScriptVm& vm) { DeleteSlotFonts(vm.engine.fontManager); }

void SetFontTypeFace(ScriptVm& vm, std::string_view face) {
  const std::string copy(face);  // the face may be the field itself
  platform::CopyToField(vm.activeFontFace.data(), vm.activeFontFace.size(), copy);
  RecreateSlotFonts(vm.engine.fontManager, vm.engine.config.systemConfig.fontSlots, ActiveFace(vm));
}

bool SetFontNo(ScriptVm& vm, std::int64_t slotNo) {
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (slotNo < 0 || !IsUsableFontSlot(vm.engine.fontManager, static_cast<std::size_t>(slotNo)))
    return false;
  vm.msgFontNo = static_cast<std::uint16_t>(slotNo);
  return true;
}

}  // namespace ruvo
