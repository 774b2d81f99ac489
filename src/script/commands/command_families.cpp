#include "script/commands/command_families.h"

namespace ruvo {

void RegisterAllCommands() {
  RegisterCoreCommands();
  RegisterVariableCommands();
  RegisterDisplayCommands();
  RegisterCgBufferCommands();
  RegisterObjectLoadCommands();
  RegisterFlowControlCommands();
  RegisterProcessCommands();
  RegisterDisplayModeCommands();
  RegisterWaitCounterCommands();
  RegisterAudioCommands();
}

}  // namespace ruvo
