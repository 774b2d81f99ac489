// Turning program effects on and off, with the counters they hold up while on: saving and loading
// refuse, key interrupts wait, skipping cannot start (when process 0 turned one on), and the
// process that turned it on counts it as a running effect. Each program effect is counted once
// when it goes on and once when it goes off, whichever process turns it off.
#pragma once

#include <cstdint>

namespace ruvo {

struct Engine;

// Under drawLock: object `head` (a group head) goes into a program effect of process `proc`: fully
// transparent, without mask, its clock running, its settings waiting for the next commit. A head
// already on starts again from those values and is not counted twice.
void ProgramEffectOn(Engine& engine, int head, std::uint16_t proc);
// Under drawLock: the program effect of object n's head ends (when it is on) and its group is
// dissolved; the members are drawn without the effect again from the next frame.
void ProgramEffectOff(Engine& engine, int n);
// Under drawLock: objects lo+1 .. hi are linked to lo, which heads the group; a member that had a
// program effect of its own leaves it first (nothing could turn it off once linked).
void FormProgramEffectGroup(Engine& engine, int lo, int hi);
// Under drawLock: every program effect ends (the reset of the game, a load).
void EndAllProgramEffects(Engine& engine);

}  // namespace ruvo
