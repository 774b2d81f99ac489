// Every command family registers its handlers in the command registry; RegisterAllCommands runs
// each family's registration.
#pragma once

namespace ruvo {

void RegisterCoreCommands();
void RegisterVariableCommands();
void RegisterDisplayCommands();
void RegisterCgBufferCommands();
void RegisterObjectLoadCommands();
void RegisterFlowControlCommands();
void RegisterProcessCommands();
void RegisterDisplayModeCommands();
void RegisterWaitCounterCommands();
void RegisterAudioCommands();

void RegisterAllCommands();

}  // namespace ruvo
