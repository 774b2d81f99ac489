/*
 * Connects the debug tool windows with the state in DebugTools. OpenDebugPanel registers two
 * callbacks per window: DebugPanelContent builds what is shown, and ActOnDebugPanel takes the
 * user's edits, clicks and closing back into the state. Both work under tools.mutex, which guards
 * the state shared with the script thread, while message boxes and window calls wait until the
 * lock is released. The watch window adds a value dialog with its own pair of callbacks and keeps
 * its list in the debug ini, loaded on opening and written on closing.
 */
#include "shell/debug/debug_windows.h"

#include <charconv>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "media/audio_manager.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "script/debug/debug_state.h"
#include "script/input_state.h"
#include "script/system_config.h"
#include "shell/runtime.h"

namespace ruvo {

namespace {

using platform::ToolWindowAction;
using platform::ToolWindowContent;
using Kind = platform::ToolWindowAction::Kind;

// The value dialog's tool window id, after the panels'.
constexpr int kWatchValueWindow = static_cast<int>(kDebugPanelCount);

constexpr const char* kWatchCaption = "監視ウインドウ";

std::string Game(std::string_view utf8) { return platform::FromUtf8(utf8); }

std::size_t At(DebugPanel panel) { return static_cast<std::size_t>(panel); }

void Show(platform::WindowSystem& window, std::string_view utf8Text, std::string_view utf8Caption) {
  window.ShowMessageBox(Game(utf8Text), Game(utf8Caption), platform::MessageBoxButtons::Ok,
                        platform::MessageBoxAnswer::Ok);
}

// The whole text must be one number that fits in 32 bits: "12" and "-3" are read, while "", "+3",
// " 12" and "12a" give nullopt.
std::optional<std::int32_t> ParseNumber(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

WatchCellCounts CellCounts(const Runtime& rt) {
  const SystemConfig& c = rt.config.systemConfig;
  // Filled by position, so the order must stay that of the members of WatchCellCounts; a swapped
  // pair would check an index against the wrong count.
  return {c.dgCount, c.diCount, c.dtCount, c.sgCount, c.siCount, c.stCount};
}

ToolWindowContent TextPanel(std::string_view utf8Title, const std::string& text, bool toEnd) {
  ToolWindowContent content;
  content.title = Game(utf8Title);
  content.text = text;
  content.scrollToEnd = toEnd;
  return content;
}

// The caller holds tools.mutex, as DebugPanelContent does. ActOnWatch addresses choices, fields
// and buttons by their place in these lists, so both functions have to change together.
ToolWindowContent WatchContent(const DebugTools& tools) {
  ToolWindowContent content;
  content.title = Game(kWatchCaption);
  content.width = 520;
  content.height = 560;
  for (const WatchItem& item : tools.watchItems) content.lines.push_back(item.line);
  content.selected = tools.watchSelected;
  for (const char* kind : {"グローバル数値変数", "ローカル数値変数", "テンポラリ数値変数",
                           "グローバル文字変数", "ローカル文字変数", "テンポラリ文字変数"})
    content.choices.push_back(Game(kind));
  content.choice = tools.watchKindChoice;
  // In step mode the field shows watchShownProc, for example "3", and edits to it are ignored;
  // while that value is negative the typed text stays.
  const std::string proc = tools.watchStepMode && tools.watchShownProc >= 0
                               ? std::to_string(tools.watchShownProc)
                               : tools.watchProcField;
  const std::string seen = tools.watchShownSeen >= 0 ? std::to_string(tools.watchShownSeen) : "";
  content.fields = {{Game("変数番号"), tools.watchIndexField, true},
                    {Game("プロセスＮｏ"), proc, !tools.watchStepMode},
                    {Game("シーンＮｏ"), seen, false}};
  content.checks = {{Game("変数ポイントステップ実行"), tools.watchStepMode}};
  content.buttons = {Game("追加"), Game("削除"), Game("全削除"), Game("ステップ送り")};
  return content;
}

void AddWatch(Runtime& rt, platform::WindowSystem& window) {
  // Text that is no number leaves this value in place and gets the same message as an index that
  // AddWatchItem refuses.
  WatchAddResult result = WatchAddResult::BadIndex;
  {
    DebugTools& tools = rt.debug.tools;
    const std::lock_guard lock(tools.mutex);
    const std::optional<std::int32_t> index = ParseNumber(tools.watchIndexField);
    const auto kind = static_cast<WatchKind>(tools.watchKindChoice);
    if (index) result = AddWatchItem(tools, CellCounts(rt), kind, *index);
  }
  if (result == WatchAddResult::BadIndex)
    Show(window, "変数番号が有効ではありません", kWatchCaption);
  if (result == WatchAddResult::ListFull) Show(window, "これ以上登録できません", kWatchCaption);
}

constexpr const char* kWatchSection = "DebugWindow";
// Marks an unused slot. It is both the default for an absent key and the value written into
// emptied slots, so the two read alike.
constexpr int kNoWatchKey = 9999;

// Gives nullopt until ReadDebugIni has accepted the key and stored the folder, so without a match
// the watch list is neither loaded nor saved.
std::optional<platform::Path> DebugIni(const Runtime& rt) {
  const platform::Path& folder = rt.debug.debugSettings.folder;
  if (folder.empty()) return std::nullopt;
  return platform::FindGamePath(folder, kDebugIniName);
}

std::string WatchKey(std::size_t n, const char* what) {
  return "HList_" + std::to_string(n) + "_" + what;
}

void TellAddRefused(platform::WindowSystem& window, WatchAddResult result) {
  if (result == WatchAddResult::BadIndex)
    Show(window, "変数番号が有効ではありません", kWatchCaption);
  if (result == WatchAddResult::ListFull) Show(window, "これ以上登録できません", kWatchCaption);
}

// The items the window had when it last closed.
void ReadWatchList(Runtime& rt, platform::WindowSystem& window) {
  const std::optional<platform::Path> ini = DebugIni(rt);
  if (!ini) return;
  const platform::IniSection saved(*ini, kWatchSection);
  for (std::size_t n = 0; n < kMaxWatchItems; ++n) {
    const int kind = saved.Int(WatchKey(n, "Flg"), kNoWatchKey);
    const int index = saved.Int(WatchKey(n, "No"), kNoWatchKey);
    // A slot needs both keys; an incomplete or emptied one is skipped and the later ones are still
    // read.
    if (kind == kNoWatchKey || index == kNoWatchKey) continue;
    // Stays BadIndex when the saved kind is out of range, so such a kind never reaches the cast
    // and is reported like a bad index.
    WatchAddResult result = WatchAddResult::BadIndex;
    if (kind >= 0 && kind < static_cast<int>(kWatchKindCount)) {
      const std::lock_guard lock(rt.debug.tools.mutex);
      result = AddWatchItem(rt.debug.tools, CellCounts(rt), static_cast<WatchKind>(kind), index);
    }
    TellAddRefused(window, result);
  }
}

// The list in the ini, numbered by its place in the list, every other number emptied.
void WriteWatchList(const Runtime& rt, const std::vector<WatchItem>& items) {
  const std::optional<platform::Path> ini = DebugIni(rt);
  if (!ini) return;
  const std::optional<platform::Bytes> bytes = platform::ReadWholeFile(*ini);
  if (!bytes) return;
  // The edits are made on a copy in memory and written once at the end, so the ini, which also
  // holds the key and the name lists, never contains half a watch list.
  std::string text(bytes->begin(), bytes->end());
  // Every slot is written, not just the used ones; otherwise a removed item would come back at the
  // next opening. With two items, slots 0 and 1 get their kind and index and the rest get 9999.
  for (std::size_t n = 0; n < kMaxWatchItems; ++n) {
    const bool used = n < items.size();
    const int kind = used ? static_cast<int>(items[n].kind) : kNoWatchKey;
    const int index = used ? items[n].index : kNoWatchKey;
    text = platform::WriteIniStringInText(text, kWatchSection, WatchKey(n, "Flg"),
                                          std::to_string(kind));
    text = platform::WriteIniStringInText(text, kWatchSection, WatchKey(n, "No"),
                                          std::to_string(index));
  }
  platform::WriteFileAtomically(
      *ini, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void ActOnWatch(Runtime& rt, platform::WindowSystem& window, const ToolWindowAction& action) {
  DebugTools& tools = rt.debug.tools;
  // Handled before the lock is taken, because AddWatch locks the same mutex and shows its own
  // message box.
  if (action.kind == Kind::Button && action.index == 0) return AddWatch(rt, window);
  // Work on windows or the disk is noted under the lock in these two variables and done after the
  // block.
  bool editValue = false;
  std::vector<WatchItem> closedList;
  {
    const std::lock_guard lock(tools.mutex);
    const auto items = static_cast<int>(tools.watchItems.size());
    switch (action.kind) {
      case Kind::Choice:
        if (action.index >= 0 && action.index < static_cast<int>(kWatchKindCount))
          tools.watchKindChoice = action.index;
        break;
      case Kind::FieldEdited:
        if (action.index == 0) tools.watchIndexField = action.text;
        if (action.index == 1 && !tools.watchStepMode) {
          tools.watchProcField = action.text;
          tools.watchProcFilter = ParseNumber(action.text).value_or(-1);
          tools.watchShownSeen = -1;
        }
        break;
      case Kind::LineSelected:
        if (action.index >= 0 && action.index < items) tools.watchSelected = action.index;
        break;
      case Kind::LineActivated:
        if (action.index >= 0 && action.index < items) {
          tools.watchEditItem = action.index;
          tools.watchEditField.clear();
          editValue = true;
        }
        break;
      case Kind::Check:
        SetWatchStepMode(tools, action.on);
        // Leaving step mode also forgets the typed process and the shown process and scene, so
        // those fields start out empty; entering it does not clear them here.
        if (!action.on) {
          tools.watchProcField.clear();
          tools.watchProcFilter = -1;
          tools.watchShownProc = -1;
          tools.watchShownSeen = -1;
        }
        break;
      case Kind::Button:
        if (action.index == 1 && tools.watchSelected >= 0 && tools.watchSelected < items) {
          tools.watchItems.erase(tools.watchItems.begin() + tools.watchSelected);
          // The items behind the erased one move up by one, so the old index would select a
          // different line, or none at the end of the list.
          tools.watchSelected = -1;
        }
        if (action.index == 2) {
          tools.watchItems.clear();
          tools.watchSelected = -1;
        }
        if (action.index == 3) ReleaseStepPause(tools);
        break;
      case Kind::Closed:
        closedList = tools.watchItems;
        CloseWatchList(tools);
        tools.watchEditItem = -1;
        break;
    }
  }
  if (action.kind == Kind::Closed) {
    window.CloseToolWindow(kWatchValueWindow);
    WriteWatchList(rt, closedList);
  }
  if (editValue) {
    window.OpenToolWindow(
        kWatchValueWindow, [&rt] { return WatchValueContent(rt); },
        [&rt, &window](const ToolWindowAction& a) { ActOnWatchValue(rt, window, a); });
  }
}

}  // namespace

// Whether the panel is opening is decided and recorded under one lock. Only a real opening clears
// the search text or loads the saved watch list; bringing an open watch window forward must not
// load again, or the saved items would be added to those already there.
void OpenDebugPanel(Runtime& rt, platform::WindowSystem& window, DebugPanel panel) {
  bool opening = false;
  {
    DebugTools& tools = rt.debug.tools;
    const std::lock_guard lock(tools.mutex);
    opening = !tools.open[At(panel)];
    if (opening) {
      tools.open[At(panel)] = true;
      if (panel == DebugPanel::SkipSearch) tools.skipSearchText.clear();
    }
  }
  if (opening && panel == DebugPanel::Watch) ReadWatchList(rt, window);
  // The panel is captured by value since the parameter is gone when the callbacks run later; rt
  // and window are captured by reference and must outlive the tool window.
  window.OpenToolWindow(
      static_cast<int>(panel), [&rt, panel] { return DebugPanelContent(rt, panel); },
      [&rt, &window, panel](const ToolWindowAction& action) {
        ActOnDebugPanel(rt, window, panel, action);
      });
}

void RequestDebugDump(Runtime& rt, DebugDump dump) {
  {
    const std::lock_guard lock(rt.debug.tools.mutex);
    // One bit per dump: a dump with the value 2 sets bit value 4. Different requests wait side by
    // side, and repeating one that is still pending changes nothing.
    rt.debug.tools.pendingDumps |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(dump));
  }
  ClearKeyTables(rt.input);
  rt.input.mousePushButton = 0;
}

void CopyTextLogEntryToClipboard(Runtime& rt, platform::WindowSystem& window) {
  std::string entry;
  {
    const std::lock_guard lock(rt.debug.tools.mutex);
    entry = CurrentTextLogEntry(rt.debug.tools);
  }
  if (entry.empty()) return Show(window, "テキスト情報がありません。", "");
  window.SetClipboardText(entry);
  window.ShowMessageBox(entry, Game("テキスト情報をクリップボードへコピー"),
                        platform::MessageBoxButtons::Ok, platform::MessageBoxAnswer::Ok);
}

void RepeatPlayedSounds(Runtime& rt, platform::WindowSystem& window) {
  std::vector<std::uint8_t> played;
  {
    const std::lock_guard lock(rt.debug.sounds.mutex);
    played = rt.debug.sounds.debugPlayedFlags;
  }
  bool any = false;
  // The loop runs over the names, so a channel that has played but has no name in the SE list is
  // not repeated.
  for (const DebugName& name : rt.debug.debugSettings.List(DebugNameList::Se)) {
    const auto channel = static_cast<std::uint32_t>(name.number);
    if (name.number < 0 || channel >= played.size() || played[channel] == 0) continue;
    std::string file;
    {
      // audioLock covers just the copy of the file name and is released before ReplayLastSound and
      // the message box. lastFile may fill its array without a terminating zero, hence the bounded
      // length.
      const CountedLockHold hold(rt.audioManager.audioLock);
      if (channel < rt.audioManager.channelCount && rt.audioManager.channels != nullptr) {
        const AudioChannel& c = rt.audioManager.channels[channel];
        file.assign(c.lastFile, strnlen(c.lastFile, sizeof c.lastFile));
      }
    }
    ReplayLastSound(rt.audioManager, static_cast<std::int32_t>(channel), false);
    const std::size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos) file.erase(0, slash + 1);
    any = true;
    window.ShowMessageBox(name.name + ":  " + file, Game("ＳＥリピート"),
                          platform::MessageBoxButtons::Ok, platform::MessageBoxAnswer::Ok);
  }
  if (!any) Show(window, "ＳＥリピート情報がありません", "");
}

ToolWindowContent DebugPanelContent(Runtime& rt, DebugPanel panel) {
  DebugTools& tools = rt.debug.tools;
  const std::lock_guard lock(tools.mutex);
  switch (panel) {
    case DebugPanel::SystemInfo:
      return TextPanel("システム情報", tools.sysInfoText, false);
    case DebugPanel::TextLog:
      return TextPanel("テキストログ情報", tools.textLogText, true);
    case DebugPanel::FlagInfo:
      return TextPanel("フラグ情報", tools.flagInfoText, false);
    case DebugPanel::SkipSearch: {
      ToolWindowContent content;
      content.title = Game("テキストスキップサーチ");
      content.note = Game("※入力した文字列と一致するテキストでスキップを停止します");
      content.fields = {{"", tools.skipSearchText, true}};
      content.buttons = {Game("クリア")};
      content.width = 400;
      content.height = 200;
      return content;
    }
    default:
      return WatchContent(tools);
  }
}

void ActOnDebugPanel(Runtime& rt, platform::WindowSystem& window, DebugPanel panel,
                     const ToolWindowAction& action) {
  if (panel == DebugPanel::Watch) return ActOnWatch(rt, window, action);
  DebugTools& tools = rt.debug.tools;
  const std::lock_guard lock(tools.mutex);
  // Closing keeps the search text; OpenDebugPanel clears it at the next opening.
  if (action.kind == Kind::Closed) tools.open[At(panel)] = false;
  if (panel != DebugPanel::SkipSearch) return;
  if (action.kind == Kind::FieldEdited) tools.skipSearchText = CleanSkipSearchText(action.text);
  if (action.kind == Kind::Button) tools.skipSearchText.clear();
}

ToolWindowContent WatchValueContent(Runtime& rt) {
  DebugTools& tools = rt.debug.tools;
  const std::lock_guard lock(tools.mutex);
  ToolWindowContent content;
  content.title = Game(kWatchCaption);
  content.width = 360;
  content.height = 160;
  const int item = tools.watchEditItem;
  // The item can be -1, or past the end once the list has become shorter; the note then stays
  // empty.
  if (item >= 0 && item < static_cast<int>(tools.watchItems.size()))
    content.note = tools.watchItems[static_cast<std::size_t>(item)].label + Game(" の変数値を変更");
  content.fields = {{"", tools.watchEditField, true}};
  content.buttons = {"OK", Game("キャンセル")};
  return content;
}

// OK hands the typed value to QueueWatchEdit instead of changing the variable here. If that
// refuses the text, the field is emptied and the dialog stays open; with no item to edit, OK just
// closes. However the dialog closes through here, watchEditItem goes back to -1.
void ActOnWatchValue(Runtime& rt, platform::WindowSystem& window, const ToolWindowAction& action) {
  DebugTools& tools = rt.debug.tools;
  bool close = action.kind == Kind::Closed || (action.kind == Kind::Button && action.index == 1);
  {
    const std::lock_guard lock(tools.mutex);
    if (action.kind == Kind::FieldEdited) tools.watchEditField = action.text;
    if (action.kind == Kind::Button && action.index == 0) {
      const int item = tools.watchEditItem;
      if (item < 0 || QueueWatchEdit(tools, static_cast<std::size_t>(item), tools.watchEditField))
        close = true;
      else
        tools.watchEditField.clear();  // no number: typed anew
    }
    if (close) tools.watchEditItem = -1;
  }
  // A Closed action reports a window that is already closed, so just the two buttons have to close
  // it.
  if (close && action.kind != Kind::Closed) window.CloseToolWindow(kWatchValueWindow);
}

}  // namespace ruvo
