/*
 * Applies the player's priority setting to the process; with the setting off, a change of
 * activation does nothing.
 */
#include "shell/cpu_priority.h"

#include "platform/process_priority.h"

namespace ruvo {

void ApplyCpuPriority(const CpuPriority& priority) {
  platform::SetProcessPriorityHigh(priority.highCpuPriority.load());
}

void FollowActivation(const CpuPriority& priority, bool active) {
  if (priority.highCpuPriority.load()) platform::SetProcessPriorityHigh(active);
}

}  // namespace ruvo
