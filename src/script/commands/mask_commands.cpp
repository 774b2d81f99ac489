// The mask slots' commands: LoadMSK loads a mask file of the mask folder into a numbered slot
// (nothing when the slot holds that name already), ReleaseMSK frees a slot. The mask transitions
// name a slot; the compositor reads its mask at every frame, so a slot changed while an effect
// uses it changes the following frames.
#include "base/field_text.h"
#include "graphics/mask_image.h"
#include "platform/codepage.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/effect_command_support.h"
#include "script/operands.h"
#include "script/resource_files.h"

namespace ruvo {
namespace {

ScriptErrorText UnreadableMaskText(std::string_view name) {
  return platform::FromUtf8("マスクファイルが読み込めません　『") + std::string(name) +
         platform::FromUtf8("』");
}

// The mask file `name` of the mask folder (its archives when it has any); false, with `mask`
// empty, when it is missing or no mask file.
bool LoadMaskFolderFile(Engine& engine, std::string_view name, MaskImage& mask) {
  const ResolvedResource file = ResolveResourceFile(
      engine.resources, ResourceFolder::Msk,
      ResourceFolderName(engine.config.systemConfig, ResourceFolder::Msk), name);
  return !file.path.empty() && LoadMsk0(mask, file.path, file.offset, file.size);
}

void LoadMsk(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  StrBuffer file;
  FetchStr(vm, file);
  const std::string_view name = BufferText(file);
  DisplayManager& m = vm.engine.displayManager;
  if (ScriptErrorText error = CheckMaskNumber(m, n); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  MaskSlot& slot = m.maskSlots[n];
  // Only the script thread names slots; the name is compared as given, letter case included.
  if (FieldText(slot.maskName) == name) return;
  // Decoded before the lock is taken, so that the compositor does not wait for the file.
  MaskImage mask;
  const bool loaded = LoadMaskFolderFile(vm.engine, name, mask);
  std::string recorded;
  {
    CountedLockHold hold(m.drawLock);
    platform::CopyToField(slot.maskName.data(), slot.maskName.size(), name);
    ReleaseMaskImage(slot.maskImage);
    slot.maskImage = std::move(mask);
    recorded = FieldText(slot.maskName);
  }
  // The name stays recorded: loading it again does nothing until the slot is released.
  if (!loaded) ReportScriptError(vm, UnreadableMaskText(recorded));
}

void ReleaseMsk(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  DisplayManager& m = vm.engine.displayManager;
  if (ScriptErrorText error = CheckMaskNumber(m, n); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  CountedLockHold hold(m.drawLock);
  MaskSlot& slot = m.maskSlots[n];
  ReleaseMaskImage(slot.maskImage);
  slot.maskName[0] = '\0';
}

}  // namespace

void RegisterMaskCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Mask, {{"LoadMSK", LoadMsk}, {"ReleaseMSK", ReleaseMsk}});
}

}  // namespace ruvo
