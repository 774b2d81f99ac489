// Dispatch through the command table: each command family registers its handlers here when the
// script VM is built; the instruction cycle looks the handler of an opcode up. Opcodes without a
// registered handler are no-operations.
#pragma once

#include <cstdint>

namespace ruvo {

struct ScriptVm;

// Runs one command; the operands follow the opcode at the running process's instruction pointer.
using CommandHandler = void (*)(ScriptVm& vm);

// Fills the handler of a command of the table. False (and nothing changes) for an opcode the table
// does not have. Registration happens before the script thread starts.
bool RegisterCommand(std::uint16_t opcode, CommandHandler handler);
// The registered handler, or nullptr.
CommandHandler FindCommandHandler(std::uint16_t opcode);

}  // namespace ruvo
