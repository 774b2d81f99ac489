// The command registry: which handler carries out each command of the command table. Every command
// family registers its handlers by name when the registry is built, before the script thread
// starts; afterwards the registry is only read, and the instruction cycle finds a handler by the
// command's position in the table. A command without a handler does nothing (its operands are
// stepped over).
//
// How an entry names its command: by the name scripts use (`SourceName`: the trace name, or the
// command's own name where the trace shows another command's, as for InProcJump), looked up among
// the commands of the family being registered, so the backlog's and the message window's
// SetKaigyouToFont do not collide. Where one family holds the name more than once (the plain and
// transform forms of OBJCopyToCGB and CGBCopyToCGB) the entry gives the opcode of the form it
// means as well. A name the table does not have, a name of another family, a command registered
// twice and a shared name without its opcode are registration errors, and the program does not
// start with one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "script/command_table.h"

namespace ruvo {

struct ScriptVm;

// Runs one command; the operands follow the opcode at the running process's instruction pointer.
using CommandHandler = void (*)(ScriptVm& vm);

struct CommandEntry {
  std::string_view name;
  CommandHandler handler = nullptr;
  // Only where the family holds `name` more than once: the opcode of the form meant.
  std::uint16_t opcode = 0;
};

class CommandRegistry {
 public:
  // Registers the handlers of one family's commands. An entry that cannot be registered is left
  // out and recorded in Errors(); the others are registered.
  void Family(CommandFamily family, std::initializer_list<CommandEntry> entries);
  // Puts `handler` in place of whatever the command has, without the name checks (tests stand in
  // handlers of their own this way). False for an opcode the table does not have.
  bool Replace(std::uint16_t opcode, CommandHandler handler);

  // The handler of the command at `index` in CommandTable(), or nullptr.
  CommandHandler HandlerAt(std::size_t index) const {
    return index < handlers_.size() ? handlers_[index] : nullptr;
  }
  CommandHandler HandlerOf(std::uint16_t opcode) const { return HandlerAt(CommandIndex(opcode)); }
  // One line per entry that was left out; empty when every entry was registered.
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  // The position in CommandTable() of the command `entry` names in `family`, or kCommandCount
  // after recording why there is none.
  std::size_t Resolve(CommandFamily family, const CommandEntry& entry);
  void AddError(CommandFamily family, const CommandEntry& entry, std::string_view fault);

  std::array<CommandHandler, kCommandCount> handlers_{};
  std::vector<std::string> errors_;
};

}  // namespace ruvo
