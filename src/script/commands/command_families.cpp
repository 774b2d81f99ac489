#include "script/commands/command_families.h"

#include <atomic>

namespace ruvo {
namespace {

CommandRegistry BuildProgramCommands() {
  CommandRegistry r;
  RegisterAllCommands(r);
  return r;
}

// The program's registry and the one dispatch reads.
struct Registries {
  const CommandRegistry program = BuildProgramCommands();
  // &program, or a test's stand-in; changed only while no script thread runs.
  std::atomic<const CommandRegistry*> dispatched{&program};
};

Registries& TheRegistries() {
  static Registries registries;
  return registries;
}

}  // namespace

void RegisterAllCommands(CommandRegistry& r) {
  RegisterCoreCommands(r);
  RegisterVariableCommands(r);
  RegisterDisplayCommands(r);
  RegisterCgBufferCommands(r);
  RegisterObjectLoadCommands(r);
  RegisterFlowControlCommands(r);
  RegisterProcessCommands(r);
  RegisterDisplayModeCommands(r);
  RegisterWaitCounterCommands(r);
  RegisterAudioCommands(r);
}

const CommandRegistry& ProgramCommands() { return TheRegistries().program; }

std::string CommandRegistrationErrors() {
  std::string text;
  for (const std::string& error : ProgramCommands().Errors()) text += error + "\n";
  return text;
}

const CommandRegistry& DispatchedCommands() {
  return *TheRegistries().dispatched.load(std::memory_order_acquire);
}

CommandRegistryStandIn::CommandRegistryStandIn(const CommandRegistry& registry)
    : previous_(TheRegistries().dispatched.exchange(&registry, std::memory_order_acq_rel)) {}

CommandRegistryStandIn::~CommandRegistryStandIn() {
  TheRegistries().dispatched.store(previous_, std::memory_order_release);
}

}  // namespace ruvo
