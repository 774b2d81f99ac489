/*
 * Matches the handlers a family offers against the command table and stores each one at its
 * command's table position. Family asks Resolve for that position; Resolve records the reason when
 * it finds none, and Family then checks for a missing or second handler. Faults are collected as
 * text instead of ending the loop, so one pass gathers them all. Replace goes straight from opcode
 * to position and skips these checks.
 */
#include "script/command_registry.h"

#include <cstdio>

namespace ruvo {
namespace {

std::string Hex4(std::uint16_t opcode) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(opcode));
  return text;
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

void CommandRegistry::Family(CommandFamily family, std::initializer_list<CommandEntry> entries) {
  for (const CommandEntry& entry : entries) {
    const std::size_t index = Resolve(family, entry);
    if (index == kCommandCount) continue;
    if (entry.handler == nullptr) {
      AddError(family, entry, "has no handler");
    } else if (handlers_[index] != nullptr) {
      // The first registration keeps its place; the second one is just reported.
      AddError(family, entry, "(" + Hex4(CommandTable()[index].opcode) + ") is registered twice");
    } else {
      handlers_[index] = entry.handler;
    }
  }
}

std::size_t CommandRegistry::Resolve(CommandFamily family, const CommandEntry& entry) {
  const std::span<const CommandInfo> table = CommandTable();
  std::size_t first = kCommandCount;
  std::size_t byOpcode = kCommandCount;
  std::size_t forms = 0;
  std::string opcodes;    // of the family's commands of this name
  std::string elsewhere;  // the first other family that has the name
  // The scan runs through the whole table, since a shared name shows up only once both forms are
  // met: OBJCopyToCGB gives "0x0D04 and 0x0D4C".
  for (std::size_t i = 0; i < table.size(); ++i) {
    const CommandInfo& command = table[i];
    if (command.SourceName() != entry.name) continue;
    if (command.family != family) {
      if (elsewhere.empty()) elsewhere = CommandFamilyName(command.family);
      continue;
    }
    opcodes += (forms++ == 0 ? "" : " and ") + Hex4(command.opcode);
    if (first == kCommandCount) first = i;
    if (command.opcode == entry.opcode) byOpcode = i;
  }
  if (forms == 0) {
    AddError(family, entry,
             elsewhere.empty() ? "names no command of the table"
                               : "is a command of the " + elsewhere + " family");
    return kCommandCount;
  }
  // An opcode of 0 means none was given. A given one is checked even for an unshared name, so a
  // wrong opcode is an error.
  if (entry.opcode != 0) {
    if (byOpcode == kCommandCount) {
      AddError(family, entry, "is " + opcodes + ", not " + Hex4(entry.opcode));
    }
    return byOpcode;
  }
  if (forms > 1) {
    AddError(family, entry,
             "names " + opcodes + "; the entry gives the opcode of the one it means");
    return kCommandCount;
  }
  return first;
}

void CommandRegistry::AddError(CommandFamily family, const CommandEntry& entry,
                               std::string_view fault) {
  errors_.push_back(std::string(CommandFamilyName(family)) + ": " + Quoted(entry.name) + " " +
                    std::string(fault));
}

bool CommandRegistry::Replace(std::uint16_t opcode, CommandHandler handler) {
  const std::size_t index = CommandIndex(opcode);
  if (index >= handlers_.size()) return false;
  handlers_[index] = handler;
  return true;
}

}  // namespace ruvo
