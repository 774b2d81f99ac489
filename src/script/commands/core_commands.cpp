// The block end and the no-operation.
#include "script/command_registry.h"
#include "script/command_table.h"
#include "script/commands/command_families.h"
#include "script/debug/command_trace.h"
#include "script/jumps.h"
#include "script/operands.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

// The end of a while{ block goes back to the while{, which evaluates its condition again; the end
// of any other block clears the else flag.
void BlockEnd(ScriptVm& vm) {
  const std::uint16_t kind = FetchRawU16(vm);
  const std::uint32_t target = FetchRawU32(vm);
  if (kind == kOpcodeWhile) {
    if (!GoToBlockTarget(vm, target)) return;
    AppendTrace(vm.engine.debug, "(while)");
  } else {
    CurrentFrame(vm).elsePending = 0;
    AppendTrace(vm.engine.debug, kind == kOpcodeIf ? "(if)" : "(else)");
  }
  TraceOffset(vm.engine.debug, target);
}

void Nop(ScriptVm&) {}

}  // namespace

void RegisterCoreCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Core, {{"}", BlockEnd}, {"NOP", Nop}});
}

}  // namespace ruvo
