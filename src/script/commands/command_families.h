// Every command family registers its handlers in a command registry, each in the file of its
// family; the program's registry holds all of them and is the one the instruction cycle
// dispatches through.
#pragma once

#include <string>

#include "script/command_registry.h"

namespace ruvo {

void RegisterCoreCommands(CommandRegistry& r);
void RegisterShellCommands(CommandRegistry& r);
void RegisterVariableCommands(CommandRegistry& r);
void RegisterDisplayCommands(CommandRegistry& r);
void RegisterCgBufferCommands(CommandRegistry& r);
void RegisterObjectLoadCommands(CommandRegistry& r);
void RegisterFlowControlCommands(CommandRegistry& r);
void RegisterProcessCommands(CommandRegistry& r);
void RegisterDisplayModeCommands(CommandRegistry& r);
void RegisterWaitCounterCommands(CommandRegistry& r);
void RegisterAudioCommands(CommandRegistry& r);
void RegisterVideoCommands(CommandRegistry& r);
void RegisterMessageWindowCommands(CommandRegistry& r);
void RegisterChoiceCommands(CommandRegistry& r);
void RegisterExtendedChoiceCommands(CommandRegistry& r);
void RegisterTransitionCommands(CommandRegistry& r);
void RegisterMaskCommands(CommandRegistry& r);
void RegisterObjectTransitionCommands(CommandRegistry& r);
void RegisterKeyInterruptCommands(CommandRegistry& r);
void RegisterGameControlCommands(CommandRegistry& r);
void RegisterBacklogCommands(CommandRegistry& r);
void RegisterAnimationCommands(CommandRegistry& r);
void RegisterIndicatorCommands(CommandRegistry& r);
void RegisterTextBoxCommands(CommandRegistry& r);
void RegisterTextObjectCommands(CommandRegistry& r);
void RegisterProgramEffectCommands(CommandRegistry& r);
void RegisterShakeCommands(CommandRegistry& r);
void RegisterLayerSwapCommands(CommandRegistry& r);
void RegisterObjectPropertyCommands(CommandRegistry& r);
void RegisterObjectGroupCommands(CommandRegistry& r);
void RegisterTweenCommands(CommandRegistry& r);
void RegisterLocalSaveCommands(CommandRegistry& r);
void RegisterSaveQueryCommands(CommandRegistry& r);
void RegisterGlobalSaveCommands(CommandRegistry& r);

// Runs every family's registration.
void RegisterAllCommands(CommandRegistry& r);

// The program's registry: every family's handlers, built on the first call (the entry function
// makes it before any script runs) and only read afterwards. Each script VM dispatches through it
// unless a test hands the VM its own.
const CommandRegistry& ProgramCommands();
// The registration errors of ProgramCommands(), a line each; empty when there are none.
std::string CommandRegistrationErrors();

}  // namespace ruvo
