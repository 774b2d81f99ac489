// Stepping over the operands of a command from the table that has no handler in this build, so
// that the next instruction is read where it starts instead of inside the operands.
#pragma once

#include <string_view>

namespace ruvo {

struct ScriptVm;

// Reads the operands that `signature` describes and drops them. Returns false for an unknown
// layout ("?"), which leaves `ip` after the opcode.
bool SkipOperands(ScriptVm& vm, std::string_view signature);

}  // namespace ruvo
