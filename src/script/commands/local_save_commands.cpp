// The local save commands: LocalSaveCreate writes the snapshot of the game with its thumbnail,
// LocalSave and LocalSaveEx copy it to a slot and stamp the time, LocalLoad brings a slot back.
// Every file is named relative to the save folder.
#include "platform/files.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/operands.h"
#include "script/save/local_save.h"
#include "script/save/save_files.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

// A refusal and a failure carry separate texts, so the script sees whether the moment or the work
// was the obstacle. An outcome that is neither reports nothing.
void ReportOutcome(ScriptVm& vm, SaveOutcome outcome, std::string_view refused,
                   std::string_view failed) {
  if (outcome == SaveOutcome::Refused) ReportScriptErrorUtf8(vm, refused);
  if (outcome == SaveOutcome::Failed) ReportScriptErrorUtf8(vm, failed);
}

constexpr std::string_view kSaveRefused = "現在セーブ不可能処理状態です";
constexpr std::string_view kLoadRefused = "現在ロード不可能処理状態です";
constexpr std::string_view kCreateFailed = "ローカルデータのセーブ情報構築に失敗しました";
constexpr std::string_view kSaveFailed = "ローカルデータのセーブに失敗しました";
constexpr std::string_view kLoadFailed = "ローカルデータのロードに失敗しました";

void LocalSaveCreate(ScriptVm& vm) {
  // Both sizes keep their low 16 bits only: 65537 arrives as 1 and -1 as 65535.
  const auto width = static_cast<std::uint16_t>(FetchInt(vm));
  const auto height = static_cast<std::uint16_t>(FetchInt(vm));
  const auto path = SaveFolderFile(vm.engine, kSnapshotFileName);
  // Without a path the writer is not called at all, and the missing path is reported like a failed
  // write.
  const SaveOutcome outcome =
      path ? WriteSaveSnapshot(vm, *path, width, height) : SaveOutcome::Failed;
  ReportOutcome(vm, outcome, kSaveRefused, kCreateFailed);
}

// Fetches the file operand itself, so a caller with further operands must call it before fetching
// them. False covers both a name that gives no path and a commit that failed; the callers report
// the two alike.
bool CommitNamedSlot(ScriptVm& vm) {
  StrBuffer file;
  FetchStr(vm, file);
  const auto path = SaveFolderFile(vm.engine, BufferText(file));
  return path && CommitLocalSave(vm, *path);
}

void LocalSave(ScriptVm& vm) {
  if (!CommitNamedSlot(vm)) ReportScriptErrorUtf8(vm, kSaveFailed);
}

void LocalSaveEx(ScriptVm& vm) {
  const bool saved = CommitNamedSlot(vm);
  // All six variables are fetched and written even after a failed commit, so every operand is
  // consumed before the error is reported. The list copies the time after the commit and before
  // the first variable is written.
  for (const std::uint16_t v : {vm.saveTime.year, vm.saveTime.month, vm.saveTime.day,
                                vm.saveTime.hour, vm.saveTime.minute, vm.saveTime.second}) {
    FetchIntRef(vm) = v;
  }
  if (!saved) ReportScriptErrorUtf8(vm, kSaveFailed);
}

void LocalLoad(ScriptVm& vm) {
  StrBuffer file;
  FetchStr(vm, file);
  const auto path = SaveFolderFile(vm.engine, BufferText(file));
  // A name that gives no path counts as Failed, not Refused, so the script gets the load-failure
  // text.
  const SaveOutcome outcome = path ? LoadLocalSave(vm, *path) : SaveOutcome::Failed;
  ReportOutcome(vm, outcome, kLoadRefused, kLoadFailed);
}

}  // namespace

void RegisterLocalSaveCommands(CommandRegistry& r) {
  r.Family(CommandFamily::LocalSave, {{"LocalSaveCreate", LocalSaveCreate},
                                      {"LocalSave", LocalSave},
                                      {"LocalLoad", LocalLoad},
                                      {"LocalSaveEx", LocalSaveEx}});
}

}  // namespace ruvo
