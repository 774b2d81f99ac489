// The effect workers: counters and stop flags per process, the full-screen effect.
#pragma once

#include <cstdint>

namespace ruvo {

// A full-screen transition runs.
bool IsScreenEffectRunning();
// Running program effects (ProgEFON) of all processes.
std::int32_t ProgEffectOnCount();
// Clears a process's effect counter and stop flag.
void ClearProcessEffects(std::uint16_t process);

}  // namespace ruvo
