#include "script/script_error.h"

#include <string>

#include "platform/codepage.h"
#include "platform/virtual_keys.h"
#include "script/script_vm.h"
#include "shell/debug/command_trace.h"
#include "shell/debug/debug_ini.h"
#include "shell/debug/debug_windows.h"
#include "shell/debug/trace_log.h"
#include "shell/entry.h"
#include "shell/input_state.h"
#include "shell/shutdown.h"
#include "shell/system_config.h"
#include "shell/window_requests.h"

namespace ruvo {

void ReportScriptError(ScriptVm& vm, std::string_view text) {
  if (mainWindow != nullptr) mainWindow->Show();
  RequestShowCursor();
  std::string boxText(text);
  if (debugMode) {
    StoreErrorText(text);
    WriteTraceLog(true, vm.currentProc);
    CopyMessageReportToClipboard();
    boxText = TraceHeader() + "\r\n" + boxText;
  }
  if (mainWindow != nullptr) {
    const std::string_view title(systemConfig.gameTitle);  // configuration texts end with a NUL
    // Cancel is the default: a box that cannot be shown (during shutdown) answers it at once.
    while (mainWindow->ShowMessageBox(boxText, title, platform::MessageBoxButtons::RetryCancel,
                                      platform::MessageBoxAnswer::Cancel) ==
           platform::MessageBoxAnswer::Retry) {
      if (debugMode) CopyMessageReportToClipboard();
    }
  }
  RequestHideCursor();
  if (mainWindow != nullptr && mainWindow->IsKeyDown(platform::vk::kEscape)) {
    exitMode = kExitForced;
    mainWindow->PostClose();
  }
  // An error stops skipping and forgets every key and decide that was pending.
  ClearKeysDecideAndSkip();
}

void ReportScriptErrorUtf8(ScriptVm& vm, std::string_view utf8Text) {
  ReportScriptError(vm, platform::FromUtf8(utf8Text));
}

}  // namespace ruvo
