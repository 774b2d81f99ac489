#include "script/commands/command_families.h"

namespace ruvo {

void RegisterAllCommands() {
  RegisterCoreCommands();
  RegisterVariableCommands();
  RegisterDisplayModeCommands();
}

}  // namespace ruvo
