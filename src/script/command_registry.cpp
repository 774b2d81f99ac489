#include "script/command_registry.h"

#include <vector>

#include "script/command_table.h"

namespace ruvo {
namespace {

std::vector<CommandHandler>& Handlers() {
  static std::vector<CommandHandler> handlers(CommandTable().size(), nullptr);
  return handlers;
}

}  // namespace

bool RegisterCommand(std::uint16_t opcode, CommandHandler handler) {
  const std::size_t index = CommandIndex(opcode);
  if (index >= CommandTable().size()) return false;
  Handlers()[index] = handler;
  return true;
}

CommandHandler FindCommandHandler(std::uint16_t opcode) {
  const std::size_t index = CommandIndex(opcode);
  return index < CommandTable().size() ? Handlers()[index] : nullptr;
}

}  // namespace ruvo
