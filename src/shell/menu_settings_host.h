// The shell's side of the global save: the process priority, the timer period and the system
// menu's ticks for the settings a global load brings back.
#pragma once

#include "script/save/global_save.h"

namespace ruvo {

struct Runtime;

class RuntimeMenuSettings final : public MenuSettingsHost {
 public:
  explicit RuntimeMenuSettings(Runtime& rt) : rt_(rt) {}
  bool HighCpuPriority() override;
  void ApplyLoadedSettings(bool highCpuPriority, std::uint32_t timerResolutionMs,
                           bool useWindowsTimer, std::uint32_t gameSpeedLevel) override;

 private:
  Runtime& rt_;
};

}  // namespace ruvo
