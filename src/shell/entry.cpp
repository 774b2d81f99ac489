#include "shell/entry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/worker_protocol.h"
#include "platform/codepage.h"
#include "platform/crt_random.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/resource_files.h"
#include "script/system_config.h"
#include "script/text_box_list.h"
#include "shell/cpu_priority.h"
#include "shell/debug/debug_ini.h"
#include "shell/directx_setting.h"
#include "shell/main_window_proc.h"
#include "shell/program_messages.h"
#include "shell/runtime.h"
#include "shell/save_del_ini.h"
#include "shell/save_folder.h"
#include "shell/shutdown.h"
#include "shell/system_menu.h"
#include "shell/timer_period.h"
#include "shell/window_geometry.h"
#include "shell/worker_threads.h"

namespace ruvo {

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
namespace style = platform::window_style;

// How long the workers get to leave once the message loop has ended.
constexpr std::chrono::milliseconds kWorkerLeaveTimeout{3000};

// The style the window is created with; the first SetDisplay applies the real one.
constexpr std::uint32_t kCreationStyle =
    style::kCaption | style::kSysMenu | style::kMinimizeBox | style::kClipChildren;

// The engine lock and, when no other game of this engine runs, the DirectX-switch lock. False when
// a program holds the DirectX-switch lock while it changes the setting: the game then ends
// silently.
bool TakeEngineLocks(Runtime& rt) {
  rt.instance.instanceHandles.engineLock = platform::InstanceLock("RUVo");
  if (rt.instance.instanceHandles.engineLock.existed()) return true;
  rt.instance.instanceHandles.directXLock = platform::InstanceLock("DirectXONOFF");
  return !rt.instance.instanceHandles.directXLock.existed();
}

// A second start of the same game brings the first one's window forward and ends.
void CheckSecondInstance(Runtime& rt, platform::WindowSystem& window) {
  const std::string title = GameTitle(rt);
  rt.instance.instanceHandles.titleLock = platform::InstanceLock(title);
  if (!rt.instance.instanceHandles.titleLock.existed()) return;
  if (!platform::RaiseOtherInstanceWindow(title))
    Tell(rt, window, platform::FromUtf8("多重起動が確認されました"));
  rt.instance.quitAtStart = true;
}

void ConfirmSaveDeletion(Runtime& rt, platform::WindowSystem& window) {
  const bool goOn = HonourSaveDelIni(rt.gameFolder, rt.saveFolderPath, [&] {
    return Ask(rt, window,
               InConfiguredLanguage(
                   rt, "セーブデータが使用できません、削除してよろしいですか？",
                   "Saved data is not available, are you sure you want to delete it?"),
               MessageBoxAnswer::No) == MessageBoxAnswer::Yes;
  });
  if (!goOn) rt.instance.quitAtStart = true;
}

void ReadAndConfirmDirectXSetting(Runtime& rt, platform::WindowSystem& window) {
  const std::string_view name = rt.config.systemConfig.directXSettingFile;
  if (name.empty()) return;
  // A name that would leave the save folder names no setting file.
  if (const auto file = platform::ResolveGamePath(rt.saveFolderPath, name))
    rt.presentation.useDirectX = ReadDirectXSetting(rt.presentation, *file);
  if (rt.instance.quitAtStart.load() || rt.presentation.useDirectX.load() != 0) return;
  const MessageBoxAnswer answer =
      Ask(rt, window,
          InConfiguredLanguage(
              rt, "DirectXを使用しない設定になっています\r\nこのまま起動してもよろしいですか？",
              "Would you like to launch the game without DirectX active?"),
          MessageBoxAnswer::Yes);
  if (answer == MessageBoxAnswer::No) rt.presentation.useDirectX = 1;
}

// The windowed style the first SetDisplay applies, kept by the display-mode switcher, and the
// full-screen style.
void StoreWindowStyles(Runtime& rt, platform::WindowSystem& window) {
  const std::uint32_t windowed =
      rt.presentation.useDirectX.load() != 0 ? kAcceleratedWindowedStyle : kSoftwareWindowedStyle;
  SetWindowModeParams(rt.displayModeSwitcher, window, rt.config.systemConfig.screenWidth,
                      rt.config.systemConfig.screenHeight, windowed, kFullScreenWindowStyle);
}

void StartPresenter(Runtime& rt, platform::WindowSystem& window) {
  if (rt.presentation.useDirectX.load() == 0) return;
  if (CreatePresenter(rt.presenter, window, rt.config.systemConfig.screenWidth,
                      rt.config.systemConfig.screenHeight, kCreationStyle,
                      rt.presentation.useDirectX.load())) {
    return;
  }
  TellPresenterFailed(rt, window);
  rt.presentation.useDirectX = 0;
}

// A second start of this game asks the window to come forward: hide, minimise and restore it.
void ListenForSecondStarts(Runtime& rt, platform::WindowSystem& window) {
  rt.instance.instanceHandles.beacon.Listen(GameTitle(rt), [&window] {
    window.PostToUi([&window] {
      if (!window.HasMainWindow()) return;
      window.Hide();
      window.Minimize();
      window.Restore();
    });
  });
}

void StartClocks(Runtime& rt) {
  StartClock(rt.leftClickClock, 1);
  StartClock(rt.rightClickClock, 1);
  StartClock(rt.middleClickClock, 1);
  StartClock(rt.mouseSpeedClock, 500);
  StartClock(rt.mainClock, 1);
  platform::SeedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
}

// A worker that cannot be created ends the start; the others are still started.
void StartWorkers(Runtime& rt, platform::WindowSystem& window, WorkerThreads& workers) {
  for (WorkerBody body : kWorkerThreads) {
    if (workers.Start(body, rt)) continue;
    rt.instance.startupOk = false;
    Tell(rt, window,
         InConfiguredLanguage(rt, "プログラムの起動に失敗しました",
                              "The program has failed to launch."));
    HandleClose(rt, window);
  }
}

void StartRunning(Runtime& rt, platform::WindowSystem& window, WorkerThreads& workers) {
  rt.timerPeriod.Begin();
  ClearInputState(rt.input);
  ResetMouseTrail(rt.input);
  AllocateButtons(rt.buttons, rt.config.systemConfig.buttonCount);
  rt.audioManager.audioStarted = StartAudioSystem(
      rt.audioManager, window, rt.config.systemConfig.audioChannelCount, rt.gameFolder);
  StartClocks(rt);
  StartWorkers(rt, window, workers);
}

// What is missing for a game in `folder`, as a line for the terminal; `fault` names a value of its
// system.dat beyond its bound (empty when the file could not be read at all).
std::string MissingGameLine(const platform::Path& folder, const std::string& fault) {
  const std::string name = folder.string();
  if (!platform::FolderExists(folder)) {
    return "ruvo: " + name + (platform::FileExists(folder) ? ": not a folder" : ": no such folder");
  }
  const auto file = platform::FindGamePath(folder, "system.dat");
  if (!file || !std::filesystem::exists(*file))
    return "ruvo: " + name + ": no game here (system.dat is missing)";
  if (!platform::FileExists(*file)) return "ruvo: " + file->string() + ": not a regular file";
  return "ruvo: " + file->string() + (fault.empty() ? ": cannot be read" : ": " + fault);
}

// How the start up to the message loop went.
enum class StartResult {
  Running,
  Ended,   // on purpose: another start of this game or of the setting program runs, ...
  Failed,  // the game cannot start here; said on standard error
};

StartResult StartUp(Runtime& rt, platform::WindowSystem& window, const platform::Path& folder,
                    const std::vector<std::string>& args) {
  if (!TakeEngineLocks(rt)) return StartResult::Ended;
  rt.gameFolder = folder;
  rt.resources.resourceArchives.SetGameFolder(rt.gameFolder);
  if (const SystemConfigLoad load = LoadSystemConfig(rt.gameFolder, rt.config); !load) {
    std::fprintf(stderr, "%s\n", MissingGameLine(folder, load.fault).c_str());
    // A value beyond its bound is named below the message.
    std::string text(kSystemConfigReadFailedText);
    if (!load.fault.empty()) text.append("\r\n").append(load.fault);
    window.ShowMessageBox(platform::FromUtf8(text), "", MessageBoxButtons::Ok,
                          MessageBoxAnswer::Ok);
    return StartResult::Failed;
  }
  SystemConfig& config = rt.config.systemConfig;
  // The boxes' buttons read in the game's language, as its system menu does.
  window.SetMessageBoxLanguage(config.language == 0 ? platform::MessageBoxLanguage::Japanese
                                                    : platform::MessageBoxLanguage::English);
  CheckSecondInstance(rt, window);
  if (!rt.instance.quitAtStart.load()) {
    AdjustSeenKeyCode(config);
    ReadDebugIni(rt, window, args);
  }
  rt.saveFolderPath = PrepareSaveFolder(rt.gameFolder, config.saveFolder, GameTitle(rt));
  if (!rt.instance.quitAtStart.load()) ConfirmSaveDeletion(rt, window);
  ReadAndConfirmDirectXSetting(rt, window);

  // A game size of 0 still gets a window to close.
  const int width = std::max<int>(config.screenWidth, 1);
  const int height = std::max<int>(config.screenHeight, 1);
  if (!window.CreateMainWindow(GameTitle(rt), width, height, kCreationStyle))
    return StartResult::Failed;
  rt.mainWindow = &window;
  window.SetEventHandler(
      [&rt, &window](const platform::WindowEvent& event) { MainWindowProc(rt, window, event); });
  rt.systemMenu.Build(window, config, rt.debug.debugMode);
  ApplyCpuPriority(rt.cpu);
  if (!rt.instance.quitAtStart.load()) ListenForSecondStarts(rt, window);
  StartPresenter(rt, window);
  rt.systemMenu.SyncPresentationItems(rt.presentation.useDirectX);
  StoreWindowStyles(rt, window);
  InitDisplayScene(rt.displayManager, &window, config.screenWidth, config.screenHeight,
                   {config.cgbCount, config.objCount, config.mskCount, config.objRangeBound1,
                    config.objRangeBound2});
  StartWindowGeometry(rt, window);
  return StartResult::Running;
}

// After the message loop: every worker has left, and what draws into the window lets go of it. A
// worker that has not left after kWorkerLeaveTimeout is stuck (the window's calls are refused by
// now, so it waits on nothing the program can give): the process ends without it, saying so.
void ShutDown(Runtime& rt, platform::WindowSystem& window, WorkerThreads& workers) {
  rt.workers.Stop();
  if (!rt.workers.WaitUntilAllLeft(kWorkerLeaveTimeout)) {
    std::fprintf(stderr, "ruvo: %d worker thread(s) did not stop; the program ends without them\n",
                 rt.workers.liveWorkerCount.load());
    std::fflush(stderr);
    std::_Exit(1);
  }
  workers.JoinAll();
  // The boxes over the picture and the video go with the runtime they write to.
  CloseAllTextBoxes(rt.textBoxList, window);
  CloseVideoWindow(rt.videoWindow);
  ClosePresenter(rt.presenter);
  rt.displayManager.mainWindow = nullptr;
  rt.instance.instanceHandles.beacon.Stop();
  RestoreDisplayMode(rt.displayModeSwitcher);
  // Nothing the window system still delivers may reach the runtime that goes next.
  window.SetEventHandler([](const platform::WindowEvent&) {});
  rt.mainWindow = nullptr;
}

}  // namespace

int RunEntryFunction(platform::WindowSystem& window, const platform::Path& folder,
                     const std::vector<std::string>& args) {
  // A handler registered under a wrong name is a fault of this build: the program does not start,
  // and says so in its exit status too.
  if (const std::string errors = CommandRegistrationErrors(); !errors.empty()) {
    std::fprintf(stderr, "Command registration failed:\n%s", errors.c_str());
    window.ShowMessageBox(platform::FromUtf8("Command registration failed:\n" + errors), "",
                          MessageBoxButtons::Ok, MessageBoxAnswer::Ok);
    return 1;
  }
  Runtime rt;
  switch (StartUp(rt, window, folder, args)) {
    case StartResult::Running:
      break;
    case StartResult::Ended:
      return 0;
    case StartResult::Failed:
      return kStartFailedExitCode;
  }
  WorkerThreads workers;
  if (rt.instance.quitAtStart.load()) {
    window.PostClose();
  } else {
    StartRunning(rt, window, workers);
    // No presentation switch is pending when the loop starts.
    rt.presenter.skipDrawing = 0;
    rt.presenter.switchDeadlineMs = 0;
  }
  const int exitCode = window.RunMessageLoop();
  ShutDown(rt, window, workers);
  return exitCode;
}

}  // namespace ruvo
