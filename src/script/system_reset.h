// The system reset: the game goes back to a clean state for a new start while process 0 goes on
// after the reset instruction. Whatever runs on the objects and the screen ends first, the program
// effects with it; then the sub-processes and process 0's calls, the local variables, the buttons,
// the key bindings, the backlog, the shown choices, the message window's page state, the voice to
// repeat, the skip lock and every sound go. The full reset also empties the scene's objects and
// the message texts.
#pragma once

#include <cstdint>

namespace ruvo {

struct Engine;
struct ScriptVm;

enum class ResetScope {
  Full,         // SystemReset
  KeepPicture,  // SystemResetEx: the pictures on screen and the message text stay
};

// How long the reset and a load wait at most for the superseded effect workers to end.
constexpr std::uint32_t kEffectEndWaitMs = 2000;

// Every program effect ends and every worker on the objects and the screen is superseded (an armed
// one leaves instead of starting); then sleeps until the running ones have ended, at most
// kEffectEndWaitMs, and not past a stop. Takes drawLock for the records; drawLock must not be held.
void EndEffectWorkers(Engine& engine);

// Runs the reset in process 0 (the caller checks the process). Holds inputLock throughout and
// drawLock for the scene; the effect workers have ended (or the wait timed out, or the program
// stops) before anything they use is freed.
void RunSystemReset(ScriptVm& vm, ResetScope scope);

}  // namespace ruvo
