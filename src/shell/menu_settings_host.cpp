/*
 * Passes loaded settings on to the process priority, the timer period and the system menu, so that
 * the ticks agree with what is in force.
 */
#include "shell/menu_settings_host.h"

#include "shell/runtime.h"

namespace ruvo {

bool RuntimeMenuSettings::HighCpuPriority() { return rt_.cpu.highCpuPriority; }

void RuntimeMenuSettings::ApplyLoadedSettings(bool highCpuPriority, std::uint32_t timerResolutionMs,
                                              bool useWindowsTimer, std::uint32_t gameSpeedLevel) {
  rt_.cpu.highCpuPriority = highCpuPriority;
  ApplyCpuPriority(rt_.cpu);
  rt_.systemMenu.CheckItem(menu_id::kCpuPriorityOff, !highCpuPriority);
  rt_.timerPeriod.SetResolution(static_cast<std::int32_t>(timerResolutionMs));
  rt_.systemMenu.CheckItem(menu_id::kWindowsTimer, useWindowsTimer);
  // Level 3 ticks `kGameSpeedNormal` + 3, which needs consecutive ids; a level above 5 leaves the
  // ticks as they were.
  if (gameSpeedLevel <= 5) {
    rt_.systemMenu.CheckOneItem(menu_id::kGameSpeedNormal, menu_id::kGameSpeedLevel5,
                                menu_id::kGameSpeedNormal + static_cast<int>(gameSpeedLevel));
  }
}

}  // namespace ruvo
