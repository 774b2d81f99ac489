// The main window's system menu: the standard items and the game's own, in the configured language,
// with their checked and greyed states. Any thread may change a state; the window shows the menu
// as it is when it opens.
#pragma once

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

// The items of a new main window, shown by `window` from now on; the debug block in debug mode.
void BuildSystemMenu(platform::WindowSystem& window);
// The items as they are now.
std::vector<platform::MenuItem> SystemMenuItems();

bool MenuItemChecked(int id);
bool MenuItemGreyed(int id);
void CheckMenuItem(int id, bool checked);
void GreyMenuItem(int id, bool greyed);
// Checks `id` and unchecks the other items of first..last.
void CheckOneMenuItem(int first, int last, int id);
// The standard items greyed as the window's state allows them (restore, minimise, maximise).
void RefreshStandardMenuItems(platform::WindowSystem& window);
// The items that follow the presentation: DirectX off, full screen and the drawing optimisation.
void SyncPresentationMenuItems();

}  // namespace ruvo
