// The save header queries of the save and load menus: a slot's comment (read and written), its
// time, its thumbnail into a display object, all three at once, whether a file exists, and the
// snapshot's thumbnail, and a slot's speaker name or page text drawn into a display object. They
// read the header only and leave the game as it is; on a failure the variables keep their values.
#include <array>
#include <string>
#include <string_view>

#include "graphics/text_renderer.h"
#include "platform/files.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/picture_command_support.h"
#include "script/commands/text_picture.h"
#include "script/operands.h"
#include "script/save/local_save.h"
#include "script/save/save_files.h"
#include "script/save/save_header.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

const SystemConfig& Config(ScriptVm& vm) { return vm.engine.config.systemConfig; }

// The named file of the save folder; an empty path for a name that leads out of it (every reader
// fails on it).
platform::Path FetchSaveFile(ScriptVm& vm) {
  StrBuffer file;
  FetchStr(vm, file);
  return SaveFolderFile(vm.engine, BufferText(file)).value_or(platform::Path{});
}

using TimeRefs = std::array<std::int32_t*, 6>;

TimeRefs FetchTimeRefs(ScriptVm& vm) {
  TimeRefs refs{};
  for (auto& ref : refs) ref = &FetchIntRef(vm);
  return refs;
}

void StoreTime(const TimeRefs& refs, const SaveTime& t) {
  const std::uint16_t values[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  for (std::size_t i = 0; i < refs.size(); ++i) *refs[i] = values[i];
}

// The thumbnail of `path` into object n; false for a number outside the objects or no thumbnail
// (the object's state is emptied then).
bool ShowThumbnail(ScriptVm& vm, const platform::Path& path, std::int32_t n) {
  if (n < 0 || n >= vm.engine.displayManager.objCount) return false;
  auto thumbnail = std::make_unique<ImageSurface>();
  const bool read = ReadSaveThumbnail(Config(vm), path, *thumbnail);
  ShowPictureInObject(vm.engine, n, read ? std::move(thumbnail) : nullptr);
  return read;
}

void SetSaveComment(ScriptVm& vm) {
  const platform::Path path = FetchSaveFile(vm);
  StrBuffer comment;
  FetchStr(vm, comment);
  if (!WriteSaveComment(Config(vm), path, BufferText(comment))) {
    ReportScriptErrorUtf8(vm, "ローカルセーブデータのコメント設定に失敗しました");
  }
}

void GetSaveComment(ScriptVm& vm) {
  const platform::Path path = FetchSaveFile(vm);
  StrCell& cell = FetchStrRef(vm);
  const auto comment = ReadSaveComment(Config(vm), path);
  if (!comment) {
    ReportScriptErrorUtf8(vm, "ローカルセーブデータのコメント読み込みに失敗しました");
    return;
  }
  SetCellText(cell, *comment);
}

void GetSaveTime(ScriptVm& vm) {
  const platform::Path path = FetchSaveFile(vm);
  const TimeRefs refs = FetchTimeRefs(vm);
  const auto time = ReadSaveTime(Config(vm), path);
  if (!time) {
    ReportScriptErrorUtf8(vm, "ローカルセーブデータのセーブ時間読み込みに失敗しました");
    return;
  }
  StoreTime(refs, *time);
}

void GetSaveCg(ScriptVm& vm) {
  const platform::Path path = FetchSaveFile(vm);
  const std::int32_t n = FetchInt(vm);
  if (!ShowThumbnail(vm, path, n)) {
    ReportScriptErrorUtf8(vm, "ローカルセーブデータのサムネイル読み込みに失敗しました");
  }
}

void GetSaveHeadAll(ScriptVm& vm) {
  const platform::Path path = FetchSaveFile(vm);
  StrCell& cell = FetchStrRef(vm);
  const TimeRefs refs = FetchTimeRefs(vm);
  const std::int32_t n = FetchInt(vm);
  const auto comment = ReadSaveComment(Config(vm), path);
  const auto time = ReadSaveTime(Config(vm), path);
  bool ok = comment && time;
  if (ok) {
    SetCellText(cell, *comment);
    StoreTime(refs, *time);
    ok = ShowThumbnail(vm, path, n);
  }
  if (!ok) ReportScriptErrorUtf8(vm, "ローカルセーブデータのセーブ情報読み込みに失敗しました");
}

void SaveFileChk(ScriptVm& vm) {
  const platform::Path path = FetchSaveFile(vm);
  std::int32_t& result = FetchIntRef(vm);
  std::error_code error;
  result = !path.empty() && std::filesystem::exists(path, error) ? 1 : 0;
}

void GetSaveBuffCg(ScriptVm& vm) {
  const std::int32_t n = FetchInt(vm);
  const auto path = SaveFolderFile(vm.engine, kSnapshotFileName);
  if (!path || !ShowThumbnail(vm, *path, n)) {
    ReportScriptErrorUtf8(vm, "ローカルセーブデータバッファのサムネイル読み込みに失敗しました");
  }
}

// The text without its line-break codes (a backslash and "R" or "r"), as the units of the text
// cut them (a double-byte character's second byte is never taken for a backslash): it is drawn as
// one run.
std::string WithoutLineBreaks(std::string_view text) {
  std::string run;
  run.reserve(text.size());
  while (!text.empty()) {
    const std::string_view unit = NextTextUnit(text);
    text.remove_prefix(unit.size());
    if (unit != "\\R" && unit != "\\r") run += unit;
  }
  return run;
}

// The speaker name or the page text of a slot drawn into object n with the font of TextOBJ's
// operands, unit by unit until the first one that does not fit.
template <std::optional<std::string> (*Read)(const SystemConfig&, const platform::Path&)>
void SaveTextIntoObject(ScriptVm& vm) {
  const platform::Path path = FetchSaveFile(vm);
  const std::uint16_t n = FetchNumber16(vm);
  TextRequest t;
  FetchPlainTextFont(vm, t);
  const std::optional<std::string> text = Read(Config(vm), path);
  if (!text) {
    ReportScriptErrorUtf8(vm, "ローカルセーブデータのテキスト読み込みに失敗しました");
    return;
  }
  if (ScriptErrorText error = CheckObjNumber(vm.engine.displayManager, n); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  auto picture = std::make_unique<ImageSurface>();
  DrawTextPicture(t, WithoutLineBreaks(*text), *picture, TextOverflow::Stop);
  ShowPictureInObject(vm.engine, n, std::move(picture));
}

}  // namespace

void RegisterSaveQueryCommands(CommandRegistry& r) {
  r.Family(CommandFamily::SaveQuery,
           {{"SetSaveComment", SetSaveComment},
            {"GetSaveComment", GetSaveComment},
            {"GetSaveTime", GetSaveTime},
            {"GetSaveCG", GetSaveCg},
            {"GetSaveHeadAll", GetSaveHeadAll},
            {"SaveFileChk", SaveFileChk},
            {"GetSaveBuffCG", GetSaveBuffCg},
            {"GetSaveTextNameOBJ", SaveTextIntoObject<ReadSaveSpeakerName>},
            {"GetSaveTextOBJ", SaveTextIntoObject<ReadSaveText>}});
}

}  // namespace ruvo
