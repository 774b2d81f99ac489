#include "script/script_error.h"

#include <string>

#include "platform/codepage.h"
#include "platform/virtual_keys.h"
#include "script/debug/command_trace.h"
#include "script/debug/debug_state.h"
#include "script/debug/message_clipboard.h"
#include "script/debug/trace_log.h"
#include "script/engine.h"
#include "script/exit_state.h"
#include "script/input_state.h"
#include "script/script_vm.h"
#include "script/system_config.h"
#include "script/window_requests.h"

namespace ruvo {

void ReportScriptError(ScriptVm& vm, std::string_view text) {
  if (vm.engine.mainWindow != nullptr) vm.engine.mainWindow->Show();
  vm.engine.windowRequests->ShowCursor();
  std::string boxText(text);
  if (vm.engine.debug.debugMode) {
    StoreErrorText(vm.engine.debug.traceLog, text);
    WriteTraceLog(vm.engine.debug.traceLog, vm.engine.mainWindow, true, vm.currentProc);
    CopyMessageToClipboard(vm.engine, text);
    boxText = TraceHeader() + "\r\n" + boxText;
  }
  if (vm.engine.mainWindow != nullptr) {
    const std::string_view title(
        vm.engine.config.systemConfig.gameTitle);  // configuration texts end with a NUL
    // Cancel is the default: a box that cannot be shown (during shutdown) answers it at once.
    while (vm.engine.mainWindow->ShowMessageBox(
               boxText, title, platform::MessageBoxButtons::RetryCancel,
               platform::MessageBoxAnswer::Cancel) == platform::MessageBoxAnswer::Retry) {
      if (vm.engine.debug.debugMode) CopyMessageToClipboard(vm.engine, text);
    }
  }
  vm.engine.windowRequests->HideCursor();
  if (vm.engine.mainWindow != nullptr && vm.engine.mainWindow->IsKeyDown(platform::vk::kEscape)) {
    vm.engine.exit.exitMode = kExitForced;
    vm.engine.mainWindow->PostClose();
  }
  // An error stops skipping and forgets every key and decide that was pending.
  ClearKeysDecideAndSkip(vm.engine.input);
}

void ReportScriptErrorUtf8(ScriptVm& vm, std::string_view utf8Text) {
  ReportScriptError(vm, platform::FromUtf8(utf8Text));
}

}  // namespace ruvo
