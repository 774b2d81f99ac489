// The process runs at high priority while the game has the focus, unless the player turned that off
// in the system menu.
#pragma once

#include <atomic>

namespace ruvo {

// Atomic: the system menu writes it, the window procedure reads it.
struct CpuPriority {
  // Built in on; kept in the global save.
  std::atomic<bool> highCpuPriority{true};
};

// High priority when highCpuPriority is set, else normal.
void ApplyCpuPriority(const CpuPriority& priority);
// With highCpuPriority set: high (the window is active) or normal (it is not).
void FollowActivation(const CpuPriority& priority, bool active);

}  // namespace ruvo
