// The global save: the system menu's settings (its first nine bytes are the DirectX setting file's
// layout), `DG` and `SG`, the text and voice settings, the change-select table and the read flags
// and chosen-option masks of every loaded scenario file, identified by their place in the list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/files.h"

namespace ruvo {

struct ScriptVm;

// What of the settings only the shell holds or can apply: the process priority, the timer period
// and the menu's ticks. The shell hands its own; without one the engine's settings are used alone.
class MenuSettingsHost {
 public:
  virtual ~MenuSettingsHost() = default;
  virtual bool HighCpuPriority() = 0;
  // After a global load: applies the priority and the timer resolution and ticks the menu's items
  // for the priority, the game speed and the timer.
  virtual void ApplyLoadedSettings(bool highCpuPriority, std::uint32_t timerResolutionMs,
                                   bool useWindowsTimer, std::uint32_t gameSpeedLevel) = 0;
};

// The whole file for the current state.
std::vector<std::uint8_t> BuildGlobalSave(ScriptVm& vm);
// Replaces the file whole (temporary file, flush, rename).
bool SaveGlobalData(ScriptVm& vm, const platform::Path& path);

enum class GlobalLoadOutcome : std::uint8_t {
  Loaded,     // the screen-mode byte is set
  Unchanged,  // no file, or a one-byte DirectX setting file
  Failed,     // a foreign identity (the settings before it stay applied) or a short file
};
struct GlobalLoadResult {
  GlobalLoadOutcome outcome = GlobalLoadOutcome::Failed;
  std::uint8_t screenMode = 0;
};
// Applies `file` as a global save: the settings in front of the identity, then, when the identity
// is this game's and the fixed part is whole, everything else; the per-Seen arrays as far as the
// file holds them.
GlobalLoadResult ApplyGlobalSave(ScriptVm& vm, std::span<const std::uint8_t> file);
GlobalLoadResult LoadGlobalData(ScriptVm& vm, const platform::Path& path);

}  // namespace ruvo
