/*
 * Turns command ids, those of the system menu's items and those without an item, into changes of
 * the game's settings, window and presentation. RunSystemCommand is the way in: it records show
 * commands in the geometry state, takes the game speed range, then switches on the id and hands
 * what is left to the debug commands, which do nothing outside debug mode. A toggle with a check
 * mark changes its state in Runtime first, and the mark is then set from that state. Turning
 * DirectX on or off without a restart also holds the present lock and stops the compositor through
 * dispLocked.
 */
#include "shell/system_commands.h"

#include <string_view>

#include "base/clock.h"
#include "graphics/compositor.h"
#include "media/audio_manager.h"
#include "platform/virtual_keys.h"
#include "script/debug/debug_state.h"
#include "script/debug/message_clipboard.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/system_config.h"
#include "shell/cpu_priority.h"
#include "shell/debug/debug_windows.h"
#include "shell/directx_setting.h"
#include "shell/entry.h"
#include "shell/program_messages.h"
#include "shell/runtime.h"
#include "shell/shutdown.h"
#include "shell/system_menu.h"
#include "shell/timer_period.h"
#include "shell/window_geometry.h"
#include "shell/window_paint.h"

namespace ruvo {

namespace {

using platform::MessageBoxAnswer;

constexpr std::uint32_t kShortEffectStepMs = 3;
constexpr std::uint32_t kLongEffectStepMs = 35;

// Yes/No with No as the default.
bool AskYesNo(Runtime& rt, platform::WindowSystem& window, const std::string& text) {
  return Ask(rt, window, text, MessageBoxAnswer::No) == MessageBoxAnswer::Yes;
}

// Every nonzero mode counts as accelerated, so the unoptimised DirectX mode passes here too.
bool Accelerated(Runtime& rt) { return rt.presentation.useDirectX.load() != 0; }

// The DirectX setting file in the save folder; false when it cannot be written (or no file is
// named).
bool SaveDirectXSetting(Runtime& rt, std::uint8_t value) {
  const std::string_view name = rt.config.systemConfig.directXSettingFile;
  if (name.empty()) return false;
  // A name that does not resolve to a path gives false before anything is written.
  const auto file = platform::ResolveGamePath(rt.saveFolderPath, name);
  return file && WriteDirectXSetting(*file, value);
}

void TellSettingNotSaved(Runtime& rt, platform::WindowSystem& window) {
  Tell(rt, window,
       InConfiguredLanguage(rt, "設定の保存に失敗しました", "Failed to save changes in settings."));
}

// The window and the display mode switcher get the same windowed style in one place. Frame sizes
// are later measured from the switcher's windowed style, not from the window, so the two have to
// agree.
void ApplyWindowedStyle(Runtime& rt, platform::WindowSystem& window, std::uint32_t windowed) {
  window.SetStyle(windowed);
  SetWindowStyles(rt.displayModeSwitcher, windowed, kFullScreenWindowStyle);
}

// With Direct3D outside tablet mode, a maximise or restore runs as a presentation switch.
void StartSwitchForShowChange(Runtime& rt) {
  // A switch already pending is left to finish; a second one is not started on top of it.
  if (Accelerated(rt) && rt.geometry.tabletMode.load() == 0 && !PresenterSwitchPending(rt))
    StartPresenterSwitch(rt, 1);
}

// Tablet mode: the presentation changes at the next start, so the game ends now if the player
// agrees.
void SwitchPresentationAtRestart(Runtime& rt, platform::WindowSystem& window) {
  const std::string question = InConfiguredLanguage(
      rt, "設定を変更するためにはゲームを終了させる必要があります、終了してもよろしいですか？",
      "Restart required for changes in setting to be saved. Exit game now?");
  // On No nothing has been touched yet: the setting, the file and the menu stay as they were.
  if (!AskYesNo(rt, window, question)) return;
  // The item is checked while DirectX is off, so a checked item means the player wants it on:
  // checked gives 1, unchecked gives 0.
  const std::uint8_t value = rt.systemMenu.ItemChecked(menu_id::kDirectXOff) ? 1 : 0;
  // The file is written before the running state changes. If that fails the player is told and the
  // game goes on in its old presentation instead of closing with the choice lost.
  if (!SaveDirectXSetting(rt, value)) return TellSettingNotSaved(rt, window);
  rt.presentation.useDirectX = value;
  // The end mode has to be in place before HandleClose runs, as the close starts there.
  rt.exit.gameEndMode = 2;
  HandleClose(rt, window);
}

// Moves the window to the accelerated style and standard size, then creates the presenter. The
// caller holds presentLock and dispLocked, and learns of failure from useDirectX, which is 0 again
// afterwards.
void SwitchToAccelerated(Runtime& rt, platform::WindowSystem& window) {
  ApplyWindowedStyle(rt, window, kAcceleratedWindowedStyle);
  window.Restore();
  // The size reset puts dispLocked back to the value it found, which is true here, so the
  // compositor stays locked out after it. It also runs while useDirectX is still 0, so the picture
  // is fitted by the rules of software painting.
  RunSystemCommand(rt, window, menu_id::kWindowSizeReset, false);
  if (CreatePresenter(rt.presenter, window, rt.config.systemConfig.screenWidth,
                      rt.config.systemConfig.screenHeight, kAcceleratedWindowedStyle, 1)) {
    // Set only once the presenter exists, since other code takes a nonzero mode to mean that it
    // can be used.
    rt.presentation.useDirectX = 1;
    return;
  }
  TellPresenterFailed(rt, window);
  rt.presentation.useDirectX = 0;
  // Undoes the style set at the top; the restored window and its standard size are kept.
  ApplyWindowedStyle(rt, window, kSoftwareWindowedStyle);
}

// The DirectX item: accelerated presentation off (checked) or on, kept in the setting file.
void ToggleDirectX(Runtime& rt, platform::WindowSystem& window) {
  // Refused while the display mode is changed or the stretch screen is on: the new windowed style
  // would be put on a window that covers the screen.
  if (rt.displayModeSwitcher.modeState.load() == DisplayModeSwitcher::kModeChanged ||
      StretchScreenOn(rt.presenter))
    return;
  if (rt.geometry.tabletMode.load() != 0) return SwitchPresentationAtRestart(rt, window);
  // Keeps the compositor away for the whole switch. Both ways out below clear it again, and a new
  // early return must do the same or the picture stays locked.
  rt.displayManager.dispLocked = true;
  EnterCountedLock(rt.presentLock);
  // Read before anything changes, because SyncPresentationItems further down rewrites this check
  // mark.
  const bool toAccelerated = rt.systemMenu.ItemChecked(menu_id::kDirectXOff);
  if (toAccelerated) {
    SwitchToAccelerated(rt, window);
  } else {
    ApplyWindowedStyle(rt, window, kSoftwareWindowedStyle);
    rt.presentation.useDirectX = 0;
    // The renderer goes at once: software painting takes the window surface it stands in front of.
    ReleasePresenter(rt.presenter);
  }
  // Runs on failure as well: useDirectX is then 0, so the DirectX item stays checked and the two
  // items that need acceleration stay greyed.
  rt.systemMenu.SyncPresentationItems(rt.presentation.useDirectX);
  LeaveCountedLock(rt.presentLock);
  // The presenter could not be created. The player has been told already, and the setting file
  // keeps its old value.
  if (toAccelerated && !Accelerated(rt)) {
    rt.displayManager.dispLocked = false;
    return;
  }
  if (!SaveDirectXSetting(rt, rt.presentation.useDirectX.load())) TellSettingNotSaved(rt, window);
  // Cleared before the repaint so that the main window is not taken as already painted by the
  // compositor.
  rt.displayManager.paintedByCompositor = 0;
  PaintMainWindow(rt);
  rt.displayManager.dispLocked = false;
}

void ToggleStretchScreen(Runtime& rt, platform::WindowSystem& window) {
  // Greyed before the switch starts, so the item cannot be chosen again while the screen is
  // changing.
  rt.systemMenu.GreyItem(menu_id::kFullScreen, true);
  if (Accelerated(rt)) StartPresenterSwitch(rt, 1);
  SetStretchScreen(rt, window, true);
  // Read back from the presenter after the attempt. If the stretch screen did not come on, the
  // window is not left on top of the others.
  rt.geometry.windowTopmost = StretchScreenOn(rt.presenter);
  window.SetTopmost(rt.geometry.windowTopmost.load());
  EndPresenterSwitch(rt);
  // A script that follows the menu's full screen command is raised only if one is configured; -1
  // stands for none. It comes after the switch has ended, so it meets the new state.
  if (rt.config.systemConfig.menuFullScreenScript.seen != -1)
    RaiseInterrupt(rt.input, SYSREQ_MENU_FULLSCREEN_SCRIPT);
}

void ToggleDrawingOptimization(Runtime& rt) {
  if (!Accelerated(rt)) return;
  // Held to the end of the function, so the mode, the frame texture and the repaint change as one
  // step for whoever else takes this lock.
  const CountedLockHold hold(rt.presentLock);
  const std::uint8_t mode =
      rt.presentation.useDirectX.load() == kDirectXUnoptimized ? kDirectXOn : kDirectXUnoptimized;
  rt.presentation.useDirectX = mode;
  rt.systemMenu.CheckItem(menu_id::kDrawingOptimizationOff, mode == 2);
  SetFrameTextureMode(rt.presenter, mode);
  RepaintFrame(rt.displayManager, false);
}

void ChooseAutoEnter(Runtime& rt, int id) {
  // The three ids are consecutive and 0 is kept for off: kAutoEnterNormal (1201) gives 1,
  // kAutoEnterFastText (1202) gives 2 and kAutoEnterSkipEffects (1203) gives 3. Renumbering the
  // ids apart would break this.
  const auto mode = static_cast<std::uint8_t>(id - menu_id::kAutoEnterNormal + 1);
  // Choosing the mode that is already on turns auto-advance off, so each item works as its own
  // switch.
  if (rt.input.autoEnterMode.load() == mode) return TurnOffAutoEnter(rt);
  rt.input.autoEnterMode = mode;
  rt.systemMenu.CheckOneItem(menu_id::kAutoEnterNormal, menu_id::kAutoEnterSkipEffects, id);
}

void ToggleCpuPriority(Runtime& rt) {
  rt.cpu.highCpuPriority = !rt.cpu.highCpuPriority.load();
  // The item is worded as turning priority off, so its mark is the opposite of the flag.
  rt.systemMenu.CheckItem(menu_id::kCpuPriorityOff, !rt.cpu.highCpuPriority.load());
  ApplyCpuPriority(rt.cpu);
}

void ToggleWindowsTimer(Runtime& rt) {
  rt.clockSource.SetWindowsTimer(!rt.clockSource.UsesWindowsTimer());
  // The mark is taken from what the clock reports after the change.
  rt.systemMenu.CheckItem(menu_id::kWindowsTimer, rt.clockSource.UsesWindowsTimer());
}

void ToggleTimerResolution(Runtime& rt) {
  // 1 goes to 10 and any other value goes to 1.
  rt.clockSource.settings.timerResolutionMs =
      rt.clockSource.settings.timerResolutionMs.load() == 1 ? 10 : 1;
  rt.timerPeriod.SetResolution(rt.clockSource.settings.timerResolutionMs.load());
}

// The debug block's commands, and those of the debug hot keys; nothing outside debug mode.
void RunDebugCommand(Runtime& rt, platform::WindowSystem& window, int id) {
  if (!rt.debug.debugMode.load()) return;
  switch (id) {
    case menu_id::kRepeatSe:
      return RepeatPlayedSounds(rt, window);
    case menu_id::kCopyTextLogEntry:
      return CopyTextLogEntryToClipboard(rt, window);
    case menu_id::kDumpTextLog:
      return RequestDebugDump(rt, DebugDump::TextLog);
    case menu_id::kDumpSystemInfo:
      return RequestDebugDump(rt, DebugDump::SystemInfo);
    case menu_id::kDumpFlags:
      return RequestDebugDump(rt, DebugDump::Flags);
    case menu_id::kSystemInfoWindow:
      return OpenDebugPanel(rt, window, DebugPanel::SystemInfo);
    case menu_id::kTextLogWindow:
      return OpenDebugPanel(rt, window, DebugPanel::TextLog);
    case menu_id::kFlagWindow:
      return OpenDebugPanel(rt, window, DebugPanel::FlagInfo);
    case menu_id::kSkipSearchWindow:
      return OpenDebugPanel(rt, window, DebugPanel::SkipSearch);
    case menu_id::kResetDebugWindows:
      return window.ResetToolWindowPlaces();
    case menu_id::kWatchWindow:
      return OpenDebugPanel(rt, window, DebugPanel::Watch);
    case menu_id::kCopyMessage:
      CopyMessageToClipboard(rt);
      // Shift and Home are marked as up by hand after the copy, so that scripts do not read the
      // two keys as still held.
      rt.input.keyDown[platform::vk::kShift] = kKeyUp;
      rt.input.keyDown[platform::vk::kHome] = kKeyUp;
      return;
    default:
      return;
  }
}

void AskEmergencyExit(Runtime& rt, platform::WindowSystem& window) {
  if (!rt.debug.debugMode.load()) return;
  // The question around the game title: "%s を終了しますか？", "Would you like to exit "%s"?".
  AskForcedExit(rt, window,
                InConfiguredLanguage(rt, "", "Would you like to exit \"") + GameTitle(rt) +
                    InConfiguredLanguage(rt, " を終了しますか？", "\"?"));
}

// The bookkeeping of the standard show commands before the window carries them out.
void NoteShowCommand(Runtime& rt, int id) {
  // Only records state; RunSystemCommand makes the window call afterwards. Minimising also drops
  // both skip states, so text does not run on while the window is out of sight.
  switch (id) {
    case menu_id::kMinimize:
      rt.geometry.windowShowState = kShowMinimized;
      rt.input.skipKeyLatch = 0;
      rt.input.skipOn = 0;
      break;
    case menu_id::kMaximize:
      rt.geometry.windowShowState = kShowMaximized;
      StartSwitchForShowChange(rt);
      break;
    case menu_id::kRestore:
      rt.geometry.windowShowState = kShowNormal;
      StartSwitchForShowChange(rt);
      break;
    default:
      break;
  }
}

}  // namespace

void RunSystemCommand(Runtime& rt, platform::WindowSystem& window, int id, bool byMouse) {
  // Restoring the stretch screen's window leaves the stretch screen, as its title bar does; a
  // plain restore would leave a borderless window of the game size with the stretch state on.
  if (id == menu_id::kRestore && StretchScreenOn(rt.presenter))
    return LeaveStretchScreen(rt, window);
  NoteShowCommand(rt, id);
  // The ids of the speed range are consecutive, so the level is the distance from the first: 1306
  // - 1304 = 2, the item labelled Lv2. The whole range is handled here and needs no cases below.
  if (id >= menu_id::kGameSpeedNormal && id <= menu_id::kGameSpeedLevel5) {
    rt.clockSource.settings.gameSpeedLevel = id - menu_id::kGameSpeedNormal;
    return rt.systemMenu.CheckOneItem(menu_id::kGameSpeedNormal, menu_id::kGameSpeedLevel5, id);
  }
  switch (id) {
    case menu_id::kWindowSizeReset:
      return ResetWindowSize(rt, window);
    case menu_id::kEmergencyExit:
      return AskEmergencyExit(rt, window);
    case menu_id::kDirectXOff:
      return ToggleDirectX(rt, window);
    case menu_id::kFullScreen:
      return ToggleStretchScreen(rt, window);
    case menu_id::kDrawingOptimizationOff:
      return ToggleDrawingOptimization(rt);
    case menu_id::kAutoEnterNormal:
    case menu_id::kAutoEnterFastText:
    case menu_id::kAutoEnterSkipEffects:
      return ChooseAutoEnter(rt, id);
    case menu_id::kEffectStepToggle:
      // Alternates between 3 and 35 ms; any value other than 3 goes to 3.
      rt.presentation.effectStepMs = rt.presentation.effectStepMs.load() == kShortEffectStepMs
                                         ? kLongEffectStepMs
                                         : kShortEffectStepMs;
      return;
    case menu_id::kCpuPriorityOff:
      return ToggleCpuPriority(rt);
    case menu_id::kPreloadSoundsToggle:
      rt.audioManager.preloadSounds = !rt.audioManager.preloadSounds.load();
      return;
    case menu_id::kTimerResolutionToggle:
      return ToggleTimerResolution(rt);
    case menu_id::kNearestDisplayMode:
      rt.displayModeSwitcher.useNearestMode = true;
      return;
    case menu_id::kWindowsTimer:
      return ToggleWindowsTimer(rt);
    case menu_id::kMinimize:
      return window.Minimize();
    case menu_id::kMaximize:
      return window.Maximize();
    case menu_id::kRestore:
      return window.Restore();
    case menu_id::kClose:
      // In tablet mode a close that did not come from the mouse sets the end mode first. With the
      // mouse, or outside tablet mode, HandleClose finds it as it was.
      if (rt.geometry.tabletMode.load() != 0 && !byMouse) rt.exit.gameEndMode = 2;
      return HandleClose(rt, window);
    default:
      return RunDebugCommand(rt, window, id);
  }
}

void TurnOffAutoEnter(Runtime& rt) {
  rt.input.autoEnterMode = 0;
  // No item has id 0, apart from separators outside this range, so every item of the range is
  // unchecked.
  rt.systemMenu.CheckOneItem(menu_id::kAutoEnterNormal, menu_id::kAutoEnterSkipEffects, 0);
}

void AskForcedExit(Runtime& rt, platform::WindowSystem& window, const std::string& text) {
  window.Show();
  // The cursor is asked for before the question so that the player can answer it. Only No takes
  // the request back; after Yes the game is ending.
  rt.requests.ShowCursor();
  if (AskYesNo(rt, window, text)) {
    // Set before the close is posted, so the close finds the forced mode when it is handled.
    rt.exit.exitMode = kExitForced;
    window.PostClose();
  } else {
    rt.requests.HideCursor();
  }
}

}  // namespace ruvo
