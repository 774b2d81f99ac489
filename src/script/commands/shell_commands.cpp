// The shell commands: the debug block DebugIF{ (its contents run only in debug mode, a following
// else{ when they do not), DebugMessage, GetSysModeNo, and the hand-over of web addresses, files
// and folders of the game to the desktop's programs.
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/launch.h"
#include "platform/window.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/debug/command_trace.h"
#include "script/debug/debug_state.h"
#include "script/debug/message_clipboard.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/jumps.h"
#include "script/operands.h"
#include "script/script_vm.h"
#include "script/window_requests.h"

namespace ruvo {
namespace {

void DebugIf(ScriptVm& vm) {
  ScriptFrame& frame = CurrentFrame(vm);
  const std::uint32_t origin = frame.seen->header.codeOffset;
  TraceOffset(vm.engine.debug, vm.instructionStart - origin);
  const std::uint32_t target = FetchRawU32(vm);
  if (vm.engine.debug.debugMode) {
    frame.elsePending = 0;
    return;
  }
  // Past the block's end: a following else{ runs.
  if (!GoToBlockTarget(vm, target)) return;
  frame.elsePending = 1;
  TraceBlockEnd(vm.engine.debug, "DebugIF", target);
}

// In debug mode: the message goes to the clipboard and the operand is shown in a box.
void DebugMessage(ScriptVm& vm) {
  StrBuffer text{};
  FetchStr(vm, text);
  if (!vm.engine.debug.debugMode) return;
  CopyMessageToClipboard(vm.engine);
  if (vm.engine.mainWindow != nullptr) vm.engine.mainWindow->Show();
  vm.engine.windowRequests->ShowCursor();
  if (vm.engine.mainWindow != nullptr) {
    vm.engine.mainWindow->ShowMessageBox(BufferText(text), "DebugMessage",
                                         platform::MessageBoxButtons::Ok,
                                         platform::MessageBoxAnswer::Ok);
  }
  vm.engine.windowRequests->HideCursor();
  ClearKeysDecideAndSkip(vm.engine.input);
}

void GetSysModeNo(ScriptVm& vm) { FetchIntRef(vm) = vm.engine.config.systemConfig.sysModeNo; }

// What a launch leaves behind: no key or button press of the moment stays pending.
void ForgetPressedKeys(Engine& engine) {
  ClearKeyTables(engine.input);
  engine.input.mousePushButton = 0;
}

// The scheme of `text` in lower case with its ':', or empty when it has none.
std::string SchemeOf(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme;
  for (char c : text.substr(0, colon + 1)) {
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme;
}

// A file or folder of the game: it must exist and stay inside the game folder (no "..", absolute
// path or link that leads out).
std::optional<platform::Path> GameFile(const Engine& engine, std::string_view name) {
  if (name.empty()) return std::nullopt;
  return platform::FindGamePath(engine.gameFolder, name);
}

// Only http and https addresses are handed on as web addresses; any other text names a file of the
// game folder.
void OpenUrlFiles(ScriptVm& vm) {
  StrBuffer text{};
  FetchStr(vm, text);
  ForgetPressedKeys(vm.engine);
  const std::string_view target = BufferText(text);
  const std::string scheme = SchemeOf(target);
  if (scheme == "http:" || scheme == "https:") {
    platform::LaunchOpen(platform::ToUtf8(target));
    return;
  }
  if (const auto file = GameFile(vm.engine, target)) platform::LaunchOpen(file->string());
}

void OpenTextFiles(ScriptVm& vm) {
  StrBuffer name{};
  FetchStr(vm, name);
  ForgetPressedKeys(vm.engine);
  const auto file = GameFile(vm.engine, BufferText(name));
  if (file && !platform::FolderExists(*file)) platform::LaunchOpen(file->string());
}

// The folder under the game folder, or else in the root of the first mounted disc whose "disc.ini"
// carries the disc key.
std::optional<platform::Path> FindGameFolder(const Engine& engine, std::string_view discKey,
                                             std::string_view folder) {
  if (folder.empty()) return std::nullopt;
  if (auto found = GameFile(engine, folder); found && platform::FolderExists(*found)) return found;
  for (const platform::Path& root : platform::DiscRoots()) {
    const auto ini = platform::FindGamePath(root, "disc.ini");
    if (!ini || platform::FolderExists(*ini)) continue;
    if (platform::ReadIniString(*ini, "disc", "discKey", "") != discKey) continue;
    if (auto found = platform::FindGamePath(root, folder);
        found && platform::FolderExists(*found)) {
      return found;
    }
  }
  return std::nullopt;
}

void OpenFoloder(ScriptVm& vm) {
  std::int32_t& result = FetchIntRef(vm);
  StrBuffer discKey{};
  FetchStr(vm, discKey);
  StrBuffer folder{};
  FetchStr(vm, folder);
  ForgetPressedKeys(vm.engine);
  const auto found = FindGameFolder(vm.engine, BufferText(discKey), BufferText(folder));
  result = found ? 1 : 0;
  // The result says whether the folder was found, not whether the file manager started.
  if (found) platform::LaunchOpen(found->string());
}

}  // namespace

void RegisterShellCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Shell, {{"DebugIF{", DebugIf},
                                  {"DebugMessage", DebugMessage},
                                  {"GetSysModeNo", GetSysModeNo},
                                  {"OpenUrlFiles", OpenUrlFiles},
                                  {"OpenTextFiles", OpenTextFiles},
                                  {"OpenFoloder", OpenFoloder}});
}

}  // namespace ruvo
