#include "shell/entry.h"

#include <algorithm>
#include <ctime>
#include <string_view>

#include "platform/codepage.h"
#include "platform/crt_random.h"
#include "shell/cpu_priority.h"
#include "shell/debug/debug_ini.h"
#include "shell/directx_setting.h"
#include "shell/global_services.h"
#include "shell/input_state.h"
#include "shell/main_window_proc.h"
#include "shell/program_messages.h"
#include "shell/resource_files.h"
#include "shell/save_del_ini.h"
#include "shell/save_folder.h"
#include "shell/shared_flags.h"
#include "shell/shutdown.h"
#include "shell/system_config.h"
#include "shell/system_menu.h"
#include "shell/timer_period.h"
#include "shell/window_geometry.h"
#include "shell/worker_protocol.h"
#include "shell/worker_threads.h"

namespace ruvo {

platform::Path gameFolder;
platform::Path saveFolderPath;
platform::WindowSystem* mainWindow = nullptr;

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
namespace style = platform::window_style;

// The style the window is created with; the first SetDisplay applies the real one.
constexpr std::uint32_t kCreationStyle =
    style::kCaption | style::kSysMenu | style::kMinimizeBox | style::kClipChildren;

// The engine lock and, when no other game of this engine runs, the DirectX-switch lock. False when
// a program holds the DirectX-switch lock while it changes the setting: the game then ends
// silently.
bool TakeEngineLocks() {
  instanceHandles.engineLock = platform::InstanceLock("RUVo");
  if (instanceHandles.engineLock.existed()) return true;
  instanceHandles.directXLock = platform::InstanceLock("DirectXONOFF");
  return !instanceHandles.directXLock.existed();
}

// A second start of the same game brings the first one's window forward and ends.
void CheckSecondInstance(platform::WindowSystem& window) {
  const std::string title = GameTitle();
  instanceHandles.titleLock = platform::InstanceLock(title);
  if (!instanceHandles.titleLock.existed()) return;
  if (!platform::RaiseOtherInstanceWindow(title))
    Tell(window, platform::FromUtf8("多重起動が確認されました"));
  quitAtStart = true;
}

void ConfirmSaveDeletion(platform::WindowSystem& window) {
  const bool goOn = HonourSaveDelIni(gameFolder, saveFolderPath, [&] {
    return Ask(window,
               InConfiguredLanguage(
                   "セーブデータが使用できません、削除してよろしいですか？",
                   "Saved data is not available, are you sure you want to delete it?"),
               MessageBoxAnswer::No) == MessageBoxAnswer::Yes;
  });
  if (!goOn) quitAtStart = true;
}

void ReadAndConfirmDirectXSetting(platform::WindowSystem& window) {
  const std::string_view name = systemConfig.directXSettingFile;
  if (name.empty()) return;
  // A name that would leave the save folder names no setting file.
  if (const auto file = platform::ResolveGamePath(saveFolderPath, name))
    useDirectX = ReadDirectXSetting(*file);
  if (quitAtStart.load() || useDirectX.load() != 0) return;
  const MessageBoxAnswer answer =
      Ask(window,
          InConfiguredLanguage(
              "DirectXを使用しない設定になっています\r\nこのまま起動してもよろしいですか？",
              "Would you like to launch the game without DirectX active?"),
          MessageBoxAnswer::Yes);
  if (answer == MessageBoxAnswer::No) useDirectX = 1;
}

// The windowed style the first SetDisplay applies, kept by the display-mode switcher, and the
// full-screen style.
void StoreWindowStyles(platform::WindowSystem& window) {
  const std::uint32_t windowed =
      useDirectX.load() != 0 ? kAcceleratedWindowedStyle : kSoftwareWindowedStyle;
  SetWindowModeParams(displayModeSwitcher, window, systemConfig.screenWidth,
                      systemConfig.screenHeight, windowed, kFullScreenWindowStyle);
}

void StartPresenter(platform::WindowSystem& window) {
  if (useDirectX.load() == 0) return;
  if (CreatePresenter(presenter, window, systemConfig.screenWidth, systemConfig.screenHeight,
                      kCreationStyle, useDirectX.load())) {
    return;
  }
  TellPresenterFailed(window);
  useDirectX = 0;
}

// A second start of this game asks the window to come forward: hide, minimise and restore it.
void ListenForSecondStarts(platform::WindowSystem& window) {
  instanceHandles.beacon.Listen(GameTitle(), [&window] {
    window.PostToUi([&window] {
      if (!window.HasMainWindow()) return;
      window.Hide();
      window.Minimize();
      window.Restore();
    });
  });
}

void StartClocks() {
  StartClock(leftClickClock, 1);
  StartClock(rightClickClock, 1);
  StartClock(middleClickClock, 1);
  StartClock(mouseSpeedClock, 500);
  StartClock(mainClock, 1);
  platform::SeedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
}

// A worker that cannot be created ends the start; the others are still started.
void StartWorkers(platform::WindowSystem& window, WorkerThreads& workers) {
  for (void (*body)() : kWorkerThreads) {
    if (workers.Start(body)) continue;
    startupOk = false;
    Tell(window, InConfiguredLanguage("プログラムの起動に失敗しました",
                                      "The program has failed to launch."));
    HandleClose(window);
  }
}

void StartRunning(platform::WindowSystem& window, WorkerThreads& workers) {
  BeginTimerPeriod();
  ClearInputState();
  ResetMouseTrail();
  audioStarted = StartAudioSystem(audioManager, window, systemConfig.audioChannelCount, gameFolder);
  StartClocks();
  StartWorkers(window, workers);
}

}  // namespace

int RunEntryFunction(platform::WindowSystem& window, const platform::Path& folder,
                     const std::vector<std::string>& args) {
  if (!TakeEngineLocks()) return 0;
  gameFolder = folder;
  resourceArchives.SetGameFolder(gameFolder);
  if (const SystemConfigLoad load = LoadSystemConfig(gameFolder); !load) {
    // A value beyond its bound is named below the message.
    std::string text(kSystemConfigReadFailedText);
    if (!load.fault.empty()) text.append("\r\n").append(load.fault);
    window.ShowMessageBox(platform::FromUtf8(text), "", MessageBoxButtons::Ok,
                          MessageBoxAnswer::Ok);
    return 0;
  }
  CheckSecondInstance(window);
  if (!quitAtStart.load()) {
    AdjustSeenKeyCode(systemConfig);
    ReadDebugIni(window, gameFolder, args);
    SetStartValues();
  }
  saveFolderPath = PrepareSaveFolder(gameFolder, systemConfig.saveFolder, GameTitle());
  if (!quitAtStart.load()) ConfirmSaveDeletion(window);
  ReadAndConfirmDirectXSetting(window);

  // A game size of 0 still gets a window to close.
  const int width = std::max<int>(systemConfig.screenWidth, 1);
  const int height = std::max<int>(systemConfig.screenHeight, 1);
  if (!window.CreateMainWindow(GameTitle(), width, height, kCreationStyle)) return 0;
  mainWindow = &window;
  window.SetEventHandler(
      [&window](const platform::WindowEvent& event) { MainWindowProc(window, event); });
  BuildSystemMenu(window);
  ApplyCpuPriority();
  if (!quitAtStart.load()) ListenForSecondStarts(window);
  StartPresenter(window);
  SyncPresentationMenuItems();
  StoreWindowStyles(window);
  InitDisplayScene(displayManager, window, systemConfig.screenWidth, systemConfig.screenHeight);
  StartWindowGeometry(window);

  WorkerThreads workers;
  if (quitAtStart.load()) {
    window.PostClose();
  } else {
    StartRunning(window, workers);
    // No presentation switch is pending when the loop starts.
    presenter.skipDrawing = 0;
    switchDeadlineMs = 0;
  }
  const int exitCode = window.RunMessageLoop();
  // Whatever ended the loop, no worker outlives it: the global objects they use come down next.
  stopWorkers = true;
  workers.JoinAll();
  // The presenter draws into the window: it lets go of it before the window system goes.
  ClosePresenter(presenter);
  displayManager.mainWindow = nullptr;
  instanceHandles.beacon.Stop();
  RestoreDisplayMode(displayModeSwitcher);
  mainWindow = nullptr;
  return exitCode;
}

}  // namespace ruvo
