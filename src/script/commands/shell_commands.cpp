// The shell commands built so far: the debug block DebugIF{, whose contents run only in debug mode
// and whose following else{ runs when they do not.
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/debug/command_trace.h"
#include "script/debug/debug_state.h"
#include "script/engine.h"
#include "script/jumps.h"
#include "script/operands.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

void DebugIf(ScriptVm& vm) {
  ScriptFrame& frame = CurrentFrame(vm);
  const std::uint32_t origin = frame.seen->header.codeOffset;
  TraceOffset(vm.engine.debug, vm.instructionStart - origin);
  const std::uint32_t target = FetchRawU32(vm);
  if (vm.engine.debug.debugMode) {
    frame.elsePending = 0;
    return;
  }
  // Past the block's end: a following else{ runs.
  if (!GoToBlockTarget(vm, target)) return;
  frame.elsePending = 1;
  TraceBlockEnd(vm.engine.debug, "DebugIF", target);
}

}  // namespace

void RegisterShellCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Shell, {{"DebugIF{", DebugIf}});
}

}  // namespace ruvo
