// The system timer period, raised for the whole run so that 1-ms sleeps and timers are honoured.
// Calls nest: the period is raised by the first BeginTimerPeriod and ended by the matching last
// EndTimerPeriod.
#pragma once

#include <cstdint>

namespace ruvo {

void BeginTimerPeriod();
void EndTimerPeriod();
// Changes the raised period (never below what the system honours); false when none is raised.
bool SetTimerResolution(std::int32_t ms);
// The period in force: the raised one, or 10 ms while none is raised.
std::int32_t TimerPeriodMs();

}  // namespace ruvo
