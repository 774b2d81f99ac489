#include "shell/cpu_priority.h"

#include "platform/process_priority.h"

namespace ruvo {

std::atomic<bool> highCpuPriority{true};

void ApplyCpuPriority() { platform::SetProcessPriorityHigh(highCpuPriority.load()); }

void FollowActivation(bool active) {
  if (highCpuPriority.load()) platform::SetProcessPriorityHigh(active);
}

}  // namespace ruvo
