// SetDisplay: the game in a window or full screen.
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/operands.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

void SetDisplayCommand(ScriptVm& vm) {
  const std::int32_t mode = FetchInt(vm);
  vm.engine.windowRequests->SetDisplay(mode);
}

}  // namespace

void RegisterDisplayModeCommands(CommandRegistry& r) {
  r.Family(CommandFamily::DisplayMode, {{"SetDisplay", SetDisplayCommand}});
}

}  // namespace ruvo
