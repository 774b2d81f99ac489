// The extended choice commands: the items built, shown, decided and removed step by step under
// the script's control. The steps are in script/choice_extended.cpp.
#include <cstdint>
#include <vector>

#include "script/choice_extended.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/operands.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

void SelExFlgParm(ScriptVm& vm) { vm.choice.selReadMode = static_cast<std::uint8_t>(FetchInt(vm)); }

// The options up to the end of the list; with flags, each text is followed by its flag, and
// `flagMissing` tells that the list ended where a flag was due.
std::vector<ExtendedOption> FetchOptions(ScriptVm& vm, bool withFlags, bool& flagMissing) {
  std::vector<ExtendedOption> options;
  flagMissing = false;
  while (!vm.halted && HasMoreArgs(vm)) {
    StrBuffer text;
    FetchStr(vm, text);
    ExtendedOption& option = options.emplace_back();
    option.text = BufferText(text);
    if (!withFlags) continue;
    if (!HasMoreArgs(vm)) {
      flagMissing = true;
      break;
    }
    option.flag = FetchInt(vm);
  }
  return options;
}

void Build(ScriptVm& vm, bool withFlags) {
  const auto maskIndex = static_cast<std::int32_t>(FetchRawU32(vm));
  bool flagMissing = false;
  const std::vector<ExtendedOption> options = FetchOptions(vm, withFlags, flagMissing);
  if (vm.halted) return;
  BuildExtendedChoice(vm, maskIndex, options, flagMissing);
}

void SelExSet(ScriptVm& vm) { Build(vm, false); }
void SelExPulsSet(ScriptVm& vm) { Build(vm, true); }

void SelExPulsReSet(ScriptVm& vm) {
  std::vector<std::int32_t> flags;
  while (!vm.halted && HasMoreArgs(vm)) flags.push_back(FetchInt(vm));
  if (vm.halted) return;
  ResetExtendedFlags(vm, flags);
}

void SelExLoop(ScriptVm& vm) {
  std::int32_t& result = FetchIntRef(vm);
  if (vm.halted) return;
  RunExtendedLoop(vm, result);
}

void SelExEnd(ScriptVm& vm) { EndExtendedChoice(vm); }

void DSelExShow(ScriptVm& vm) { RequestExtendedItemsShown(vm, FetchInt(vm) != 0); }

}  // namespace

void RegisterExtendedChoiceCommands(CommandRegistry& r) {
  r.Family(CommandFamily::ExtendedChoice, {{"SelEXflgparm", SelExFlgParm},
                                           {"SelEXSet", SelExSet},
                                           {"SelEXLoop", SelExLoop},
                                           {"SelEXEnd", SelExEnd},
                                           {"D_SelEXShow", DSelExShow},
                                           {"SelEXPulsSet", SelExPulsSet},
                                           {"SelEXPulsReSet", SelExPulsReSet}});
}

}  // namespace ruvo
