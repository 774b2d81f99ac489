// The process runs at high priority while the game has the focus, unless the player turned that off
// in the system menu.
#pragma once

#include <atomic>

namespace ruvo {

// Built in on; kept in the global save.
extern std::atomic<bool> highCpuPriority;

// High priority when highCpuPriority is set, else normal.
void ApplyCpuPriority();
// With highCpuPriority set: high (the window is active) or normal (it is not).
void FollowActivation(bool active);

}  // namespace ruvo
