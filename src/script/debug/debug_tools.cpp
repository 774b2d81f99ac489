/*
 * Keeps the shared state of the debug windows: a ring of page texts, the list of watched cells
 * with the edits waiting to be stored, and the step pause. The functions take no lock themselves,
 * so a caller that shares the DebugTools holds its mutex around each call. Page texts enter
 * through FormatTextLogEntry and AddTextLogEntry, grow through AppendTextLogLine and come out
 * oldest first in BuildTextLogText.
 */
#include "script/debug/debug_tools.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/codepage.h"

namespace ruvo {

namespace {

constexpr std::size_t kTextLogWindowMax = 100'000;  // bytes of the text-log window's text

// A fixed text of the windows (UTF-8 here) in the game code page.
std::string Game(std::string_view utf8) { return platform::FromUtf8(utf8); }

// Only the label is converted: the value must already be in the game code page.
std::string EntryLine(std::string_view label, std::string_view value) {
  std::string line = Game(label);
  line += value;
  line += "\r\n";
  return line;
}

}  // namespace

std::string_view WatchKindName(WatchKind kind) {
  static constexpr std::array<std::string_view, kWatchKindCount> kNames = {"DG", "DI", "DT",
                                                                           "SG", "SI", "ST"};
  return kNames[static_cast<std::size_t>(kind)];
}

std::string CutAtCharBoundary(std::string_view text, std::size_t maxBytes) {
  return std::string(text.substr(0, platform::PrefixAtCharBoundary(text, maxBytes)));
}

void ResetTextLog(DebugTools& tools, std::size_t max) {
  tools.textLog.assign(std::max<std::size_t>(max, 1), std::string());
  tools.textLogPos = 0;
}

void AddTextLogEntry(DebugTools& tools, std::string_view text) {
  if (tools.textLog.empty()) return;
  // The position moves on only from a used entry, so the first page after a reset lands in slot 0.
  // In a ring of five, a used slot 4 leads back to slot 0 and overwrites the oldest page.
  if (!tools.textLog[tools.textLogPos].empty())
    tools.textLogPos = (tools.textLogPos + 1) % tools.textLog.size();
  tools.textLog[tools.textLogPos] = CutAtCharBoundary(text, kTextLogEntrySize - 1);
}

void AppendTextLogLine(DebugTools& tools, std::string_view text) {
  if (tools.textLog.empty()) return;
  std::string& entry = tools.textLog[tools.textLogPos];
  // The old line end goes so that the new text continues the last line: "AB\r\n" plus "CD" becomes
  // "ABCD\r\n".
  if (entry.ends_with("\r\n")) entry.resize(entry.size() - 2);
  entry += text;
  entry += "\r\n";
  entry = CutAtCharBoundary(entry, kTextLogEntrySize - 1);
}

std::string CurrentTextLogEntry(const DebugTools& tools) {
  return tools.textLog.empty() ? std::string() : tools.textLog[tools.textLogPos];
}

std::string BuildTextLogText(const DebugTools& tools) {
  std::string text = Game(
      "\r\n-----------------------------------------------\r\n■テキストログ情報\r\n\r\n"
      "-----------------------------------------------\r\n");
  bool any = false;
  const std::size_t count = tools.textLog.size();
  for (std::size_t step = 1; step <= count; ++step) {
    // Step 1 is the slot after the one in use, the oldest page; the last step is the slot in use.
    // With five slots and position 1 the order is 2, 3, 4, 0, 1. An empty ring skips the loop, so
    // there is no modulo by zero.
    const std::string& entry = tools.textLog[(tools.textLogPos + step) % count];
    if (entry.empty()) continue;
    any = true;
    text += "\r\n\r\n--------------------------------------\r\n";
    text += entry;
  }
  if (!any) text += Game("\r\n\r\nテキストログ情報がありません。\r\n");
  return CutAtCharBoundary(text, kTextLogWindowMax - 1);
}

std::string FormatTextLogEntry(std::int32_t seenNo, std::int32_t lineNo, std::int32_t koeNo,
                               std::string_view koeFile, std::string_view name,
                               std::string_view text) {
  char number[16];
  std::snprintf(number, sizeof number, "%04d", seenNo);
  std::string entry = EntryLine("シナリオ番号：", number);
  entry += EntryLine("行番号：", std::to_string(lineNo));
  if (koeNo != -1) {
    std::snprintf(number, sizeof number, "%02d", koeNo);
    entry += EntryLine("音声キャラ番号：", number);
    entry += EntryLine("音声ファイル：", koeFile);
  } else {
    entry += EntryLine("音声キャラ番号：", "");
    entry += EntryLine("音声ファイル：", "");
  }
  entry += EntryLine("キャラ名：", name);
  // The text comes last, so later AppendTextLogLine calls extend it.
  entry += EntryLine("テキスト：", text);
  return CutAtCharBoundary(entry, kTextLogEntrySize - 1);
}

WatchAddResult AddWatchItem(DebugTools& tools, const WatchCellCounts& counts, WatchKind kind,
                            std::int32_t index) {
  if (index < 0 || static_cast<std::uint32_t>(index) >= counts[static_cast<std::size_t>(kind)])
    return WatchAddResult::BadIndex;
  // The limit is tested before duplicates, so a full list answers ListFull even for a cell it
  // already holds.
  if (tools.watchItems.size() >= kMaxWatchItems) return WatchAddResult::ListFull;
  std::string label(WatchKindName(kind));
  label += "[" + std::to_string(index) + "]";
  for (const WatchItem& item : tools.watchItems) {
    if (item.label == label) return WatchAddResult::AlreadyWatched;
  }
  WatchItem item;
  item.kind = kind;
  item.index = index;
  item.label = label;
  item.saveNumber = tools.nextSaveNumber++;
  // The item's value stays empty, which marks it as not read yet: ServeWatchWindow does not count
  // its first reading as a change.
  item.line = label + " = ";
  tools.watchItems.push_back(std::move(item));
  return WatchAddResult::Added;
}

bool QueueWatchEdit(DebugTools& tools, std::size_t item, std::string_view text) {
  if (item >= tools.watchItems.size()) return false;
  const WatchItem& watched = tools.watchItems[item];
  WatchEdit edit{watched.kind, watched.index, {}};
  if (IsStrWatch(watched.kind)) {
    edit.text = CutAtCharBoundary(text, kWatchTextValueMax);
  } else {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The number has to fill the whole text and fit 32 bits: "12a", " 12" and "+5" are refused,
    // while "007" is queued as "7".
    if (text.empty() || error != std::errc() || at != end) return false;
    edit.text = std::to_string(value);
  }
  WatchItem& changed = tools.watchItems[item];
  // Recording the typed value as already seen keeps ServeWatchWindow from taking the stored edit
  // for a change made by the script and pausing on it.
  changed.value = changed.label + " = " + edit.text;
  changed.line = "--- " + changed.value;
  tools.pendingEdits.push_back(std::move(edit));
  return true;
}

void SetWatchStepMode(DebugTools& tools, bool on) {
  tools.watchStepMode = on;
  if (!on) ReleaseStepPause(tools);
}

void ReleaseStepPause(DebugTools& tools) {
  // The script waiting in ServeWatchWindow tests this flag again after it wakes, so it is cleared
  // before the notification.
  tools.stepPause = false;
  tools.stepChanged.notify_all();
}

void CloseWatchList(DebugTools& tools) {
  tools.watchItems.clear();
  tools.pendingEdits.clear();
  tools.watchSelected = -1;
  tools.watchStepMode = false;
  tools.open[static_cast<std::size_t>(DebugPanel::Watch)] = false;
  ReleaseStepPause(tools);
}

std::string CleanSkipSearchText(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') continue;
    // No trail byte of either code page is below 0x40: a CR or LF byte is always a line break.
    clean += text[i];
  }
  // The cut follows the removal, so line breaks do not count towards the limit.
  return CutAtCharBoundary(clean, kSkipSearchMax);
}

}  // namespace ruvo
