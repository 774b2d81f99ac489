// The one owner of the running program's state: the engine below the shell (its state groups and
// shared service objects, built in start-up order), then the shell's own groups. The entry function
// builds it before the window and destroys it after every worker has left; threads, the window
// procedure and the menus are handed it.
#pragma once

#include "script/engine.h"
#include "shell/cpu_priority.h"
#include "shell/main_window_requests.h"
#include "shell/menu_settings_host.h"
#include "shell/shutdown.h"
#include "shell/stretch_screen.h"
#include "shell/system_menu.h"
#include "shell/timer_period.h"
#include "shell/window_geometry.h"

namespace ruvo {

struct Runtime : Engine {
  explicit Runtime(ClockSource& clockSource = SystemClockSource());

  WindowGeometry geometry;
  InstanceState instance;
  CpuPriority cpu;
  SystemMenu systemMenu;
  StretchPlacement stretchPlacement;
  TimerPeriod timerPeriod;
  // The script's requests to the window, carried out on the user-interface thread.
  MainWindowRequests requests{*this};
  // The settings of the global save only the shell applies.
  RuntimeMenuSettings menuSettingsHost{*this};
};

}  // namespace ruvo
