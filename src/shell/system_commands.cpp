#include "shell/system_commands.h"

#include <string_view>

#include "graphics/compositor.h"
#include "media/audio_manager.h"
#include "platform/virtual_keys.h"
#include "shell/clock.h"
#include "shell/cpu_priority.h"
#include "shell/debug/debug_ini.h"
#include "shell/debug/debug_windows.h"
#include "shell/directx_setting.h"
#include "shell/entry.h"
#include "shell/global_services.h"
#include "shell/input_state.h"
#include "shell/program_messages.h"
#include "shell/shared_flags.h"
#include "shell/shutdown.h"
#include "shell/system_config.h"
#include "shell/system_menu.h"
#include "shell/timer_period.h"
#include "shell/window_geometry.h"
#include "shell/window_paint.h"
#include "shell/window_requests.h"

namespace ruvo {

namespace {

using platform::MessageBoxAnswer;

constexpr std::uint32_t kShortEffectStepMs = 3;
constexpr std::uint32_t kLongEffectStepMs = 35;

// Yes/No with No as the default.
bool AskYesNo(platform::WindowSystem& window, const std::string& text) {
  return Ask(window, text, MessageBoxAnswer::No) == MessageBoxAnswer::Yes;
}

bool Accelerated() { return useDirectX.load() != 0; }

// The DirectX setting file in the save folder; false when it cannot be written (or no file is
// named).
bool SaveDirectXSetting(std::uint8_t value) {
  const std::string_view name = systemConfig.directXSettingFile;
  if (name.empty()) return false;
  const auto file = platform::ResolveGamePath(saveFolderPath, name);
  return file && WriteDirectXSetting(*file, value);
}

void TellSettingNotSaved(platform::WindowSystem& window) {
  Tell(window,
       InConfiguredLanguage("設定の保存に失敗しました", "Failed to save changes in settings."));
}

void ApplyWindowedStyle(platform::WindowSystem& window, std::uint32_t windowed) {
  window.SetStyle(windowed);
  SetWindowStyles(displayModeSwitcher, windowed, kFullScreenWindowStyle);
}

// With Direct3D outside tablet mode, a maximise or restore runs as a presentation switch.
void StartSwitchForShowChange() {
  if (Accelerated() && tabletMode.load() == 0 && !PresenterSwitchPending()) StartPresenterSwitch(1);
}

// Tablet mode: the presentation changes at the next start, so the game ends now if the player
// agrees.
void SwitchPresentationAtRestart(platform::WindowSystem& window) {
  const std::string question = InConfiguredLanguage(
      "設定を変更するためにはゲームを終了させる必要があります、終了してもよろしいですか？",
      "Restart required for changes in setting to be saved. Exit game now?");
  if (!AskYesNo(window, question)) return;
  const std::uint8_t value = MenuItemChecked(menu_id::kDirectXOff) ? 1 : 0;
  if (!SaveDirectXSetting(value)) return TellSettingNotSaved(window);
  useDirectX = value;
  gameEndMode = 2;
  HandleClose(window);
}

void SwitchToAccelerated(platform::WindowSystem& window) {
  ApplyWindowedStyle(window, kAcceleratedWindowedStyle);
  window.Restore();
  RunSystemCommand(window, menu_id::kWindowSizeReset, false);
  if (CreatePresenter(presenter, window, systemConfig.screenWidth, systemConfig.screenHeight,
                      kAcceleratedWindowedStyle, 1)) {
    useDirectX = 1;
    return;
  }
  TellPresenterFailed(window);
  useDirectX = 0;
  ApplyWindowedStyle(window, kSoftwareWindowedStyle);
}

// The DirectX item: accelerated presentation off (checked) or on, kept in the setting file.
void ToggleDirectX(platform::WindowSystem& window) {
  if (displayModeSwitcher.modeState.load() == DisplayModeSwitcher::kModeChanged ||
      StretchScreenOn())
    return;
  if (tabletMode.load() != 0) return SwitchPresentationAtRestart(window);
  displayManager.dispLocked = true;
  EnterCountedLock(presentLock);
  const bool toAccelerated = MenuItemChecked(menu_id::kDirectXOff);
  if (toAccelerated) {
    SwitchToAccelerated(window);
  } else {
    ApplyWindowedStyle(window, kSoftwareWindowedStyle);
    useDirectX = 0;
    // The renderer goes at once: software painting takes the window surface it stands in front of.
    ReleasePresenter(presenter);
  }
  SyncPresentationMenuItems();
  LeaveCountedLock(presentLock);
  if (toAccelerated && !Accelerated()) {
    displayManager.dispLocked = false;
    return;
  }
  if (!SaveDirectXSetting(useDirectX.load())) TellSettingNotSaved(window);
  displayManager.paintedByCompositor = 0;
  PaintMainWindow();
  displayManager.dispLocked = false;
}

void ToggleStretchScreen(platform::WindowSystem& window) {
  GreyMenuItem(menu_id::kFullScreen, true);
  if (Accelerated()) StartPresenterSwitch(1);
  SetStretchScreen(presenter, window, true);
  windowTopmost = StretchScreenOn();
  window.SetTopmost(windowTopmost.load());
  EndPresenterSwitch();
  if (systemConfig.menuFullScreenScript.seen != -1) RaiseInterrupt(SYSREQ_MENU_FULLSCREEN_SCRIPT);
}

void ToggleDrawingOptimization() {
  if (!Accelerated()) return;
  const CountedLockHold hold(presentLock);
  const std::uint8_t mode = useDirectX.load() == 2 ? 1 : 2;
  useDirectX = mode;
  CheckMenuItem(menu_id::kDrawingOptimizationOff, mode == 2);
  SetFrameTextureMode(presenter, mode);
  RepaintFrame(displayManager, false);
}

void ChooseAutoEnter(int id) {
  const auto mode = static_cast<std::uint8_t>(id - menu_id::kAutoEnterNormal + 1);
  if (autoEnterMode.load() == mode) return TurnOffAutoEnter();
  autoEnterMode = mode;
  CheckOneMenuItem(menu_id::kAutoEnterNormal, menu_id::kAutoEnterSkipEffects, id);
}

void ToggleCpuPriority() {
  highCpuPriority = !highCpuPriority.load();
  CheckMenuItem(menu_id::kCpuPriorityOff, !highCpuPriority.load());
  ApplyCpuPriority();
}

void ToggleWindowsTimer() {
  useWindowsTimer = !useWindowsTimer.load();
  CheckMenuItem(menu_id::kWindowsTimer, useWindowsTimer.load());
}

void ToggleTimerResolution() {
  timerResolutionMs = timerResolutionMs.load() == 1 ? 10 : 1;
  SetTimerResolution(timerResolutionMs.load());
}

// The debug block's commands, and those of the debug hot keys; nothing outside debug mode.
void RunDebugCommand(int id) {
  if (!debugMode.load()) return;
  switch (id) {
    case menu_id::kRepeatSe:
      return RepeatPlayedSounds();
    case menu_id::kCopyTextLogEntry:
      return CopyTextLogEntryToClipboard();
    case menu_id::kDumpTextLog:
      return DumpTextLog();
    case menu_id::kDumpSystemInfo:
      return DumpSystemInfo();
    case menu_id::kDumpFlags:
      return DumpFlags();
    case menu_id::kSystemInfoWindow:
      return OpenSystemInfoWindow();
    case menu_id::kTextLogWindow:
      return OpenTextLogWindow();
    case menu_id::kFlagWindow:
      return OpenFlagWindow();
    case menu_id::kSkipSearchWindow:
      return OpenSkipSearchWindow();
    case menu_id::kResetDebugWindows:
      return ResetDebugWindowPlaces();
    case menu_id::kWatchWindow:
      return OpenWatchWindow();
    case menu_id::kCopyMessage:
      CopyMessageToClipboard();
      keyDown[platform::vk::kShift] = kKeyUp;
      keyDown[platform::vk::kHome] = kKeyUp;
      return;
    default:
      return;
  }
}

void AskEmergencyExit(platform::WindowSystem& window) {
  if (!debugMode.load()) return;
  // The question around the game title: "%s を終了しますか？", "Would you like to exit "%s"?".
  AskForcedExit(window, InConfiguredLanguage("", "Would you like to exit \"") + GameTitle() +
                            InConfiguredLanguage(" を終了しますか？", "\"?"));
}

// The bookkeeping of the standard show commands before the window carries them out.
void NoteShowCommand(int id) {
  switch (id) {
    case menu_id::kMinimize:
      windowShowState = kShowMinimized;
      skipKeyLatch = 0;
      skipOn = 0;
      break;
    case menu_id::kMaximize:
      windowShowState = kShowMaximized;
      StartSwitchForShowChange();
      break;
    case menu_id::kRestore:
      windowShowState = kShowNormal;
      StartSwitchForShowChange();
      break;
    default:
      break;
  }
}

}  // namespace

void RunSystemCommand(platform::WindowSystem& window, int id, bool byMouse) {
  NoteShowCommand(id);
  if (id >= menu_id::kGameSpeedNormal && id <= menu_id::kGameSpeedLevel5) {
    gameSpeedLevel = id - menu_id::kGameSpeedNormal;
    return CheckOneMenuItem(menu_id::kGameSpeedNormal, menu_id::kGameSpeedLevel5, id);
  }
  switch (id) {
    case menu_id::kWindowSizeReset:
      return ResetWindowSize(window);
    case menu_id::kEmergencyExit:
      return AskEmergencyExit(window);
    case menu_id::kDirectXOff:
      return ToggleDirectX(window);
    case menu_id::kFullScreen:
      return ToggleStretchScreen(window);
    case menu_id::kDrawingOptimizationOff:
      return ToggleDrawingOptimization();
    case menu_id::kAutoEnterNormal:
    case menu_id::kAutoEnterFastText:
    case menu_id::kAutoEnterSkipEffects:
      return ChooseAutoEnter(id);
    case menu_id::kEffectStepToggle:
      effectStepMs =
          effectStepMs.load() == kShortEffectStepMs ? kLongEffectStepMs : kShortEffectStepMs;
      return;
    case menu_id::kCpuPriorityOff:
      return ToggleCpuPriority();
    case menu_id::kPreloadSoundsToggle:
      preloadSounds = !preloadSounds.load();
      return;
    case menu_id::kTimerResolutionToggle:
      return ToggleTimerResolution();
    case menu_id::kNearestDisplayMode:
      displayModeSwitcher.useNearestMode = true;
      return;
    case menu_id::kWindowsTimer:
      return ToggleWindowsTimer();
    case menu_id::kMinimize:
      return window.Minimize();
    case menu_id::kMaximize:
      return window.Maximize();
    case menu_id::kRestore:
      return window.Restore();
    case menu_id::kClose:
      if (tabletMode.load() != 0 && !byMouse) gameEndMode = 2;
      return HandleClose(window);
    default:
      return RunDebugCommand(id);
  }
}

void TurnOffAutoEnter() {
  autoEnterMode = 0;
  CheckOneMenuItem(menu_id::kAutoEnterNormal, menu_id::kAutoEnterSkipEffects, 0);
}

void AskForcedExit(platform::WindowSystem& window, const std::string& text) {
  window.Show();
  RequestShowCursor();
  if (AskYesNo(window, text)) {
    exitMode = kExitForced;
    window.PostClose();
  } else {
    RequestHideCursor();
  }
}

}  // namespace ruvo
