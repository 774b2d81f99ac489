/*
 * Switches the process between two nice values through setpriority; a lower value gets more
 * processor time.
 */
#include "platform/process_priority.h"

#include <sys/resource.h>

namespace ruvo::platform {

namespace {

constexpr int kHighNice = -5;
constexpr int kNormalNice = 0;

}  // namespace

bool SetProcessPriorityHigh(bool high) {
  return setpriority(PRIO_PROCESS, 0, high ? kHighNice : kNormalNice) == 0;
}

}  // namespace ruvo::platform
