// The global save commands: GlobalSave writes the settings, DG, SG and the read flags to a file of
// the save folder; GlobalLoad reads them back and gives the script the screen-mode byte.
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/operands.h"
#include "script/save/global_save.h"
#include "script/save/save_files.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

void GlobalSave(ScriptVm& vm) {
  StrBuffer file;
  FetchStr(vm, file);
  const auto path = SaveFolderFile(vm.engine, BufferText(file));
  if (!path || !SaveGlobalData(vm, *path)) {
    ReportScriptErrorUtf8(vm, "グローバルデータのセーブに失敗しました");
  }
}

void GlobalLoad(ScriptVm& vm) {
  StrBuffer file;
  FetchStr(vm, file);
  std::int32_t& screenMode = FetchIntRef(vm);
  const auto path = SaveFolderFile(vm.engine, BufferText(file));
  const GlobalLoadResult result =
      path ? LoadGlobalData(vm, *path) : GlobalLoadResult{GlobalLoadOutcome::Failed};
  if (result.outcome == GlobalLoadOutcome::Loaded) screenMode = result.screenMode;
  if (result.outcome == GlobalLoadOutcome::Failed) {
    ReportScriptErrorUtf8(vm, "グローバルデータのロードに失敗しました");
  }
}

}  // namespace

void RegisterGlobalSaveCommands(CommandRegistry& r) {
  r.Family(CommandFamily::GlobalSave, {{"GlobalSave", GlobalSave}, {"GlobalLoad", GlobalLoad}});
}

}  // namespace ruvo
