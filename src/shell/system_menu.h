// The main window's system menu: the standard items and the game's own, in the configured language,
// with their checked and greyed states. Any thread may change a state; the window shows the menu
// as it is when it opens.
#pragma once

#include <mutex>
#include <vector>

#include "platform/window.h"

namespace ruvo {

namespace menu_id {
constexpr int kWatchWindow = 1000;
constexpr int kCopyMessage = 1001;
constexpr int kWindowSizeReset = 1003;
constexpr int kEmergencyExit = 1004;
constexpr int kNearestDisplayMode = 1005;  // no item: a setting command
constexpr int kDirectXOff = 1006;
constexpr int kFullScreen = 1007;
constexpr int kDrawingOptimizationOff = 1009;
constexpr int kRepeatSe = 1100;
constexpr int kCopyTextLogEntry = 1101;
constexpr int kDumpTextLog = 1102;  // no item: a debug hot key
constexpr int kDumpSystemInfo = 1103;
constexpr int kDumpFlags = 1104;
constexpr int kSystemInfoWindow = 1105;
constexpr int kTextLogWindow = 1106;
constexpr int kFlagWindow = 1107;
constexpr int kSkipSearchWindow = 1108;
constexpr int kResetDebugWindows = 1200;
constexpr int kAutoEnterNormal = 1201;
constexpr int kAutoEnterFastText = 1202;
constexpr int kAutoEnterSkipEffects = 1203;
constexpr int kEffectStepToggle = 1300;  // no item: a setting command
constexpr int kCpuPriorityOff = 1301;
constexpr int kPreloadSoundsToggle = 1302;    // no item: a setting command
constexpr int kTimerResolutionToggle = 1303;  // no item: a setting command
constexpr int kGameSpeedNormal = 1304;
constexpr int kGameSpeedLevel5 = 1309;
constexpr int kWindowsTimer = 1310;
// The standard items.
constexpr int kRestore = 0xF120;
constexpr int kMinimize = 0xF020;
constexpr int kMaximize = 0xF030;
constexpr int kClose = 0xF060;
}  // namespace menu_id

struct SystemConfig;

class SystemMenu {
 public:
  // The items of a new main window in the configured language, shown by `window` from now on; the
  // debug block in debug mode.
  void Build(platform::WindowSystem& window, const SystemConfig& config, bool debugMode);
  // The items as they are now.
  std::vector<platform::MenuItem> Items() const;

  bool ItemChecked(int id) const;
  bool ItemGreyed(int id) const;
  void CheckItem(int id, bool checked);
  void GreyItem(int id, bool greyed);
  // Checks `id` and unchecks the other items of first..last.
  void CheckOneItem(int first, int last, int id);
  // The standard items greyed as the window's state allows them (restore, minimise, maximise).
  void RefreshStandardItems(platform::WindowSystem& window);
  // The items that follow the presentation (`useDirectX`): DirectX off, full screen and the
  // drawing optimisation.
  void SyncPresentationItems(std::uint8_t useDirectX);

 private:
  platform::MenuItem* FindLocked(int id);
  const platform::MenuItem* FindLocked(int id) const;
  void PublishLocked();
  template <typename Change>
  void ChangeItem(int id, Change change);

  mutable std::mutex mutex_;  // guards the fields below
  std::vector<platform::MenuItem> items_;
  platform::WindowSystem* shownBy_ = nullptr;
};

}  // namespace ruvo
