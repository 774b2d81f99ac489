#include "script/commands/command_families.h"

namespace ruvo {
namespace {

CommandRegistry BuildProgramCommands() {
  CommandRegistry r;
  RegisterAllCommands(r);
  return r;
}

}  // namespace

void RegisterAllCommands(CommandRegistry& r) {
  RegisterCoreCommands(r);
  RegisterShellCommands(r);
  RegisterVariableCommands(r);
  RegisterDisplayCommands(r);
  RegisterCgBufferCommands(r);
  RegisterObjectLoadCommands(r);
  RegisterFlowControlCommands(r);
  RegisterProcessCommands(r);
  RegisterDisplayModeCommands(r);
  RegisterWaitCounterCommands(r);
  RegisterAudioCommands(r);
  RegisterVideoCommands(r);
  RegisterMessageWindowCommands(r);
  RegisterChoiceCommands(r);
  RegisterExtendedChoiceCommands(r);
  RegisterTransitionCommands(r);
  RegisterMaskCommands(r);
  RegisterObjectTransitionCommands(r);
  RegisterKeyInterruptCommands(r);
  RegisterGameControlCommands(r);
  RegisterBacklogCommands(r);
  RegisterAnimationCommands(r);
  RegisterIndicatorCommands(r);
  RegisterTextBoxCommands(r);
  RegisterTextObjectCommands(r);
  RegisterProgramEffectCommands(r);
  RegisterShakeCommands(r);
  RegisterLayerSwapCommands(r);
  RegisterObjectPropertyCommands(r);
  RegisterObjectGroupCommands(r);
  RegisterTweenCommands(r);
  RegisterLocalSaveCommands(r);
  RegisterSaveQueryCommands(r);
  RegisterGlobalSaveCommands(r);
}

const CommandRegistry& ProgramCommands() {
  static const CommandRegistry program = BuildProgramCommands();
  return program;
}

std::string CommandRegistrationErrors() {
  std::string text;
  for (const std::string& error : ProgramCommands().Errors()) text += error + "\n";
  return text;
}

}  // namespace ruvo
