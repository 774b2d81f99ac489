// The video commands: play a file of the video folder over the whole picture or over a rectangle
// of it, set its volume, wait while it plays (a click or the decide key ends the wait, so does
// skipping unless the wait says not), ask whether it plays, and close it. A file that is missing or
// does not play is reported by name, and the video then counts as stopped, so no wait hangs on it.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/video_layer.h"
#include "media/video_window.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"
#include "script/system_config.h"
#include "script/window_requests.h"

namespace ruvo {
namespace {

std::string FetchFileName(ScriptVm& vm) {
  StrBuffer buffer{};
  FetchStr(vm, buffer);
  return std::string(BufferText(buffer));
}

// Reports the file (game code page) after the command's name: `problem` is UTF-8, %s the file.
void ReportVideoFile(ScriptVm& vm, const char* problem, std::string_view file) {
  const std::string format = platform::FromUtf8(std::string(vm.commandName) + problem);
  std::string text(format.size() + file.size() + 1, '\0');
  const int length =
      std::snprintf(text.data(), text.size(), format.c_str(), std::string(file).c_str());
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  ReportScriptError(vm, text);
}

// Plays `file` of the video folder placed at (x, y, width, height), or at its own size.
void PlayVideoFile(ScriptVm& vm, const std::string& file, const platform::Rect& placement) {
  std::optional<platform::Path> path;
  if (!vm.videoPath.empty()) path = platform::ResolveGamePath(vm.videoPath, file);
  VideoWindow& window = vm.engine.videoWindow;
  SetVideoSource(window, file, path.value_or(platform::Path{}), &placement);
  if (!vm.engine.windowRequests->VideoOpen()) return;
  switch (LastVideoOpen(window)) {
    case VideoOpenResult::Missing:
      ReportVideoFile(vm, ":　ファイル「%s」が見つかりません", file);
      break;
    case VideoOpenResult::Undecodable:
      ReportVideoFile(vm, ":　ファイル「%s」を再生できません", file);
      break;
    default:
      break;
  }
}

void PlayVideo(ScriptVm& vm) {
  const std::string file = FetchFileName(vm);
  const SystemConfig& config = vm.engine.config.systemConfig;
  PlayVideoFile(vm, file, {0, 0, config.screenWidth, config.screenHeight});
}

void PlayVideoPos(ScriptVm& vm) {
  const std::int32_t x = FetchInt(vm);
  const std::int32_t y = FetchInt(vm);
  const std::int32_t width = FetchInt(vm);
  const std::int32_t height = FetchInt(vm);
  const std::string file = FetchFileName(vm);
  PlayVideoFile(vm, file, {x, y, width, height});
}

void ReleaseVideo(ScriptVm& vm) { vm.engine.windowRequests->VideoClose(); }

bool PointerOverVideo(ScriptVm& vm) {
  if (vm.engine.mainWindow == nullptr) return false;
  const platform::Point pointer = vm.engine.mainWindow->PointerPos();
  const platform::Rect onScreen =
      VideoClientRect(vm.engine.displayManager, VideoGameRect(vm.engine.videoWindow));
  return pointer.x >= onScreen.left && pointer.x < onScreen.right && pointer.y >= onScreen.top &&
         pointer.y < onScreen.bottom;
}

// While the video plays the mouse is captured over it, so that its clicks come to the game.
template <bool kEndsOnSkip>
void VideoWaitCommand(ScriptVm& vm) {
  InputState& input = vm.engine.input;
  WindowRequests& requests = *vm.engine.windowRequests;
  const bool ends = (kEndsOnSkip && input.skipActive != 0) || input.decideInput != kDecideNone ||
                    GetVideoMode(vm.engine.videoWindow) == kVideoModeStop;
  if (ends) {
    requests.ReleaseMouse();
    if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
    return;
  }
  const bool over = PointerOverVideo(vm);
  if (over && input.captureCount == 0) requests.CaptureMouse();
  if (!over && input.captureCount > 0) requests.ReleaseMouse();
  WaitForNextPass(vm);
}

void SetVideoVolume(ScriptVm& vm) { SetVideoWindowVolume(vm.engine.videoWindow, FetchInt(vm)); }

void GetVideoPlayMode(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  cell = GetVideoMode(vm.engine.videoWindow) != kVideoModeStop ? 1 : 0;
}

}  // namespace

void RegisterVideoCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Video, {{"PlayVideo", PlayVideo},
                                  {"PlayVideoPos", PlayVideoPos},
                                  {"ReleaseVideo", ReleaseVideo},
                                  {"VideoWait", VideoWaitCommand<true>},
                                  {"VideoWaitNotSkip", VideoWaitCommand<false>},
                                  {"SetVideoVolume", SetVideoVolume},
                                  {"GetVideoPlayMode", GetVideoPlayMode}});
}

}  // namespace ruvo
