/*
 * Turns scenario files, from archives or from loose files, into Seen records and looks up Seens
 * and labels in them. The configuration overload supplies folder and key code to the main loader,
 * which picks one source; both sources share the same number parsing, inspection and message
 * format. A record is appended before its bytes are judged, so an unreadable or refused file still
 * occupies its place in the list. A problem worth a box goes through the caller's callback and
 * clears the result's ok flag.
 */
#include "script/seen_file.h"

#include <utility>

#include "base/field_text.h"
#include "platform/codepage.h"

namespace ruvo {
namespace {

// The Seen number in a file name: the four characters after the fourth, read as a decimal
// number the way the C library's atoi reads it.
std::uint16_t SeenNumberOf(std::string_view name) {
  // Both "seen0012.sdt" and "seen0012" give "0012" and so 12; a name of four characters or fewer
  // gives no digits and so 0.
  const std::string_view digits = name.size() > 4 ? name.substr(4, 4) : std::string_view();
  std::size_t pos = 0;
  while (pos < digits.size() &&
         (digits[pos] == ' ' || (digits[pos] >= '\t' && digits[pos] <= '\r'))) {
    ++pos;
  }
  const bool negative = pos < digits.size() && digits[pos] == '-';
  if (pos < digits.size() && (digits[pos] == '-' || digits[pos] == '+')) ++pos;
  // At most four digits are read, so the value stays within 9999 and cannot overflow.
  int value = 0;
  for (; pos < digits.size() && digits[pos] >= '0' && digits[pos] <= '9'; ++pos) {
    value = value * 10 + (digits[pos] - '0');
  }
  // A negative number wraps into the unsigned range: "seen-001" gives -1, stored as 65535.
  return static_cast<std::uint16_t>(negative ? -value : value);
}

// The box that names a refused file and says why.
std::string RejectedFileMessage(std::string_view name, ScenarioFault fault) {
  std::string text = "[";
  text += name;
  text += "] ";
  text += platform::FromUtf8(fault == ScenarioFault::Damaged
                                 ? "シナリオファイルが壊れているため読み込みに失敗しました"
                                 : "キーコード不一致のため読み込みに失敗しました");
  return text;
}

// Fills a Seen from the bytes read for it (none when the file could not be read). The fault that
// refuses the file, None when it is taken (or could not be read).
ScenarioFault FillSeen(SeenFile& seen, std::optional<platform::Bytes> bytes,
                       std::string_view keyCode) {
  // Not counted as a fault, so the callers show no box and loading goes on.
  if (!bytes) return ScenarioFault::None;
  const ScenarioCheck check = InspectScenarioFile(*bytes, keyCode);
  // Nothing has been written to the Seen yet, so a refused file leaves its data, flags and masks
  // empty.
  if (!check.header) return check.fault;
  const ScenarioHeader& header = *check.header;
  seen.header = header;
  // The size has to be taken before the move below empties the source buffer.
  seen.size = static_cast<std::uint32_t>(bytes->size());
  seen.data = std::move(*bytes);
  seen.kidokuFlags.assign(header.pageCount, 0);
  seen.selKidokuMasks.assign(header.choiceCount, 0);
  return ScenarioFault::None;
}

void LoadFromArchives(const std::vector<ArchiveListEntry>& entries, std::string_view keyCode,
                      const ShowLoaderMessage& show, LoadedScenarios& result) {
  auto contents = ReadArchiveEntries(entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The reference is good only until the next emplace_back, which may move the vector's storage;
    // it is not kept beyond this pass.
    SeenFile& seen = result.seenFiles.emplace_back();
    seen.seenNo = SeenNumberOf(entries[i].name);
    // contents runs parallel to entries, so the same index pairs the bytes with the name that
    // gives the number and the box text.
    if (const ScenarioFault fault = FillSeen(seen, std::move(contents[i]), keyCode);
        fault != ScenarioFault::None) {
      show(RejectedFileMessage(entries[i].name, fault));
      result.ok = false;
    }
  }
}

void LoadLooseFiles(const platform::Path& gameFolder, const std::optional<platform::Path>& seenPath,
                    std::string_view keyCode, const ShowLoaderMessage& show,
                    LoadedScenarios& result) {
  // A folder that could not be resolved is treated like one with no matching file: one box, and
  // the load fails.
  const auto files = seenPath ? platform::ListFolder(*seenPath, "seen????.sdt", gameFolder)
                              : std::vector<platform::FolderEntry>();
  if (files.empty()) {
    show(platform::FromUtf8("テキストデータの読み込みに失敗しました"));
    result.ok = false;
    return;
  }
  for (const platform::FolderEntry& file : files) {
    SeenFile& seen = result.seenFiles.emplace_back();
    seen.seenNo = SeenNumberOf(file.name);
    if (const ScenarioFault fault = FillSeen(seen, platform::ReadWholeFile(file.path), keyCode);
        fault != ScenarioFault::None) {
      show(RejectedFileMessage(file.name, fault));
      result.ok = false;
      // The refused Seen stays last in the list without data, and the files after it get no Seen
      // at all.
      return;
    }
  }
}

}  // namespace

LoadedScenarios LoadScenarioFiles(ResourceArchives& archives, std::string_view seenFolder,
                                  bool useArchives, std::string_view keyCode,
                                  const ShowLoaderMessage& show) {
  LoadedScenarios result;
  // The struct starts out as failed, so success is set here and the helpers only ever clear it.
  result.ok = true;
  if (useArchives) {
    const auto entries = archives.ListArchiveEntries(seenFolder, "sdt");
    if (!entries.empty()) {
      LoadFromArchives(entries, keyCode, show, result);
      // Loose files are not tried once the archives list an entry, even if every entry is then
      // refused.
      return result;
    }
  }
  const platform::Path gameFolder = archives.GameFolder();
  LoadLooseFiles(gameFolder,
                 seenFolder.empty() ? std::optional(gameFolder)
                                    : platform::ResolveGamePath(gameFolder, seenFolder),
                 keyCode, show, result);
  return result;
}

LoadedScenarios LoadScenarioFiles(ResourceArchives& archives, const SystemConfig& config,
                                  bool useArchives, const ShowLoaderMessage& show) {
  return LoadScenarioFiles(archives, ResourceFolderName(config, ResourceFolder::Seen), useArchives,
                           FieldText(config.seenKeyCode), show);
}

ShowLoaderMessage LoaderMessageBoxes(platform::WindowSystem& windowSystem,
                                     const SystemConfig& config) {
  // The caption is copied into the closure, so it does not depend on the configuration later; the
  // window system is held by reference and must outlive the returned function.
  const std::string caption(FieldText(config.gameTitle));
  return [&windowSystem, caption](const std::string& text) {
    windowSystem.ShowMessageBox(text, caption, platform::MessageBoxButtons::Ok,
                                platform::MessageBoxAnswer::Ok);
  };
}

// The pointer leads into the vector and is invalid once that reallocates. A number outside
// 0..65535 matches nothing, since the stored number is 16 bits wide.
SeenFile* FindSeenFile(std::vector<SeenFile>& seenFiles, int seenNo) {
  for (SeenFile& seen : seenFiles) {
    if (seen.seenNo == seenNo) return &seen;
  }
  return nullptr;
}

std::optional<std::uint32_t> FindLabel(const SeenFile& seen, std::string_view name) {
  // Without data the header holds no parsed values, so it must not reach the label search.
  if (!seen.HasData()) return std::nullopt;
  return FindLabelTarget(seen.data, seen.header, name);
}

}  // namespace ruvo
