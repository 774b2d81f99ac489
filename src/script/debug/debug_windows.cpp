/*
 * Turns the state of the running script into the texts, dumps and watch values of the debug tools.
 * RefreshDebugInfoWindows builds texts for open windows and requested dumps; ServeWatchWindow
 * stores typed values, compares the watched cells with their last reading and may hold the script;
 * NoteShownText fills the text-log ring. The functions use the script variables directly, so they
 * belong on the script thread. State shared with the windows lies behind the tools mutex, which
 * SystemInfoText takes itself and its callers must therefore not hold.
 */
#include "script/debug/debug_windows.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <span>

#include "base/counted_lock.h"
#include "media/audio_manager.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/script_vm.h"
#include "script/variables.h"

namespace ruvo {

namespace {

constexpr std::size_t kSysInfoMax = 100'000;  // bytes of the system-information text
// The same limit for the flag-information text; both texts are cut to one byte less than their
// limit.
constexpr std::size_t kFlagInfoMax = 500'000;
// How often a paused script looks whether the program is ending.
constexpr auto kStepPauseStopCheck = std::chrono::milliseconds(50);

const char* const kRule = "-----------------------------------------------";

std::string Game(std::string_view utf8) { return platform::FromUtf8(utf8); }

// Only the title is converted from UTF-8; the lead, the rule and the tail are appended byte for
// byte.
std::string Header(std::string_view lead, std::string_view title, std::string_view tail) {
  std::string text(lead);
  text += kRule;
  text += "\r\n";
  text += Game(title);
  text += "\r\n\r\n";
  text += kRule;
  text += tail;
  return text;
}

VarArray ArrayOf(WatchKind kind) {
  // Indexed by the value of WatchKind, so the order has to follow that enum.
  static constexpr std::array<VarArray, kWatchKindCount> kArrays = {
      VarArray::DG, VarArray::DI, VarArray::DT, VarArray::SG, VarArray::SI, VarArray::ST};
  return kArrays[static_cast<std::size_t>(kind)];
}

// "DI[3] = 12" or "SI[0] = text"; none when the cell is outside the array.
std::optional<std::string> WatchValue(ScriptVm& vm, const WatchItem& item) {
  const VarArray array = ArrayOf(item.kind);
  const auto index = static_cast<std::size_t>(item.index);
  if (item.index < 0 || index >= vm.variables.CellCount(array)) return std::nullopt;
  std::string value = item.label + " = ";
  if (IsStrArray(array)) {
    value += CellText(vm.variables.StrCells(array)[index]);
  } else {
    value += std::to_string(vm.variables.IntCells(array)[index]);
  }
  return value;
}

// Runs with the tools mutex held. Edits are stored in the order they were typed, so the last one
// for a cell wins. An edit whose cell lies outside the array is skipped, and the queue is emptied
// either way.
void StoreWatchEdits(ScriptVm& vm, DebugTools& tools) {
  for (const WatchEdit& edit : tools.pendingEdits) {
    const VarArray array = ArrayOf(edit.kind);
    const auto index = static_cast<std::size_t>(edit.index);
    if (edit.index < 0 || index >= vm.variables.CellCount(array)) continue;
    if (IsStrArray(array)) {
      SetCellText(vm.variables.StrCells(array)[index], edit.text);
    } else {
      std::int32_t value = 0;
      // QueueWatchEdit queued a number it had parsed and written out itself, so the result needs
      // no check here.
      std::from_chars(edit.text.data(), edit.text.data() + edit.text.size(), value);
      vm.variables.IntCells(array)[index] = value;
    }
  }
  tools.pendingEdits.clear();
}

// The Seen of process 0, whichever process is running; 0 while that process has no frame.
std::int32_t MainSeen(const ScriptVm& vm) {
  const ScriptFrame* frame = vm.slots[0].frame.get();
  return frame != nullptr ? frame->seenNo : 0;
}

// Appends one line for each named object whose visibility matches `visible`; SystemInfoText calls
// it twice, for the shown and then the hidden ones. The caller holds the draw lock while the
// objects are read. Names whose number has no object are skipped.
void AppendObjectLines(ScriptVm& vm, std::string& text, bool visible) {
  Engine& engine = vm.engine;
  const DisplayManager& m = engine.displayManager;
  for (const DebugName& name : engine.debug.debugSettings.List(DebugNameList::Obj)) {
    if (name.number < 0 || name.number >= m.objCount || m.objArray == nullptr) continue;
    const DisplayObject& o = m.objArray[name.number];
    if ((o.visibleNow != 0) != visible) continue;
    char line[64];
    std::snprintf(line, sizeof line, " (x%d, y%d, ", o.front.destRect.left, o.front.destRect.top);
    text += Game("　") + name.name + Game("： ");
    // The file name sits in a fixed array that may be filled to its end, so its length is bounded
    // by the array size.
    text += std::string_view(o.front.fileName.data(),
                             strnlen(o.front.fileName.data(), o.front.fileName.size()));
    text += line + Game("表示=") + std::to_string(o.visibleNow) + ")\r\n";
  }
}

struct SoundList {
  DebugNameList list;
  const char* header;
};
constexpr SoundList kSoundLists[] = {{DebugNameList::Voice, "\r\n□Voice\r\n"},
                                     {DebugNameList::Bgm, "\r\n□BGM\r\n"},
                                     {DebugNameList::Se, "\r\n□SE\r\n"},
                                     {DebugNameList::BgVoice, "\r\n□BGVoice\r\n"},
                                     {DebugNameList::BgSe, "\r\n□BGSE\r\n"}};

void AppendSoundLines(ScriptVm& vm, std::string& text) {
  Engine& engine = vm.engine;
  std::vector<std::uint8_t> played;
  {
    // The flags are copied out so that the sound mutex is released before the audio lock is taken;
    // the two are not held together here.
    const std::lock_guard lock(engine.debug.sounds.mutex);
    played = engine.debug.sounds.debugPlayedFlags;
  }
  AudioManager& audio = engine.audioManager;
  const CountedLockHold hold(audio.audioLock);
  for (const SoundList& sounds : kSoundLists) {
    const std::vector<DebugName>& names = engine.debug.debugSettings.List(sounds.list);
    if (names.empty()) continue;
    text += Game(sounds.header);
    for (const DebugName& name : names) {
      const auto channel = static_cast<std::uint32_t>(name.number);
      if (name.number < 0 || channel >= audio.channelCount || audio.channels == nullptr) continue;
      const AudioChannel& c = audio.channels[channel];
      const std::string_view file(c.file, strnlen(c.file, sizeof c.file));
      // A channel beyond the flag vector, which may be empty, counts as not started by a play
      // command.
      const bool wasPlayed = channel < played.size() && played[channel] != 0;
      // A sound that has ended is still listed if a play command started it, with its playing mark
      // at 0. A channel that was neither started that way nor is playing now is left out, as is
      // one without a file name.
      if (file.empty() || (!wasPlayed && !c.playing)) continue;
      text += Game("　") + name.name + Game("： ") + std::string(file) + Game(" (再生中=") +
              (c.playing ? "1" : "0") + ")\r\n";
    }
  }
}

// Shared by the window and the dump, which differ only in the lead and in the title of the live
// part. The page part comes from the text log and so dates from the last noted text, while the
// rest is read now. Each lock is held just for its own section.
std::string SystemInfoText(ScriptVm& vm, std::string_view lead, std::string_view liveTitle) {
  Engine& engine = vm.engine;
  std::string text(lead);
  text += "\r\nBenchMark = " + std::to_string(engine.displayManager.averageFrameMs.load()) +
          "\r\n\r\n\r\n";
  text += Header("\r\n", "■テキストログ情報", "\r\n\r\n");
  {
    // A block of its own, so the tools mutex is free again before the draw and audio locks are
    // taken.
    const std::lock_guard lock(engine.debug.tools.mutex);
    const std::string entry = CurrentTextLogEntry(engine.debug.tools);
    text += entry.empty() ? std::string("No DATA\r\n") : entry;
  }
  text += Header("\r\n\r\n", liveTitle, "\r\n\r\n");
  char seen[16];
  std::snprintf(seen, sizeof seen, "%04d", MainSeen(vm));
  text += Game("□シナリオ番号\r\n　") + seen + "\r\n";
  if (!engine.debug.debugSettings.List(DebugNameList::Obj).empty()) {
    const CountedLockHold hold(engine.drawLock);
    text += Game("\r\n□CG\r\n");
    AppendObjectLines(vm, text, true);
    text += Game("\r\n□CG(HIDE)\r\n");
    AppendObjectLines(vm, text, false);
  }
  AppendSoundLines(vm, text);
  return CutAtCharBoundary(text, kSysInfoMax - 1);
}

struct FlagList {
  DebugNameList list;
  VarArray array;
  const char* header;
};
// The sections appear in this order. DI and DG are each listed twice, under different name lists:
// once as flags and once as plain variables.
constexpr FlagList kFlagLists[] = {
    {DebugNameList::FlgLocal, VarArray::DI,
     "\r\n\r\n--- フラグ（個別セーブファイル） -----------------------------\r\n"},
    {DebugNameList::FlgGlobal, VarArray::DG,
     "\r\n\r\n--- フラグ（ゲーム全体） -------------------------------------\r\n"},
    {DebugNameList::DI, VarArray::DI,
     "\r\n\r\n--- ローカル数値変数(DI) -------------------------------------\r\n"},
    {DebugNameList::DG, VarArray::DG,
     "\r\n\r\n--- グローバル数値変数(DG) -----------------------------------\r\n"},
    {DebugNameList::DT, VarArray::DT,
     "\r\n\r\n--- テンポラリ数値変数(DT) -----------------------------------\r\n"},
    {DebugNameList::SI, VarArray::SI,
     "\r\n\r\n--- ローカル文字列変数(SI) -----------------------------------\r\n"},
    {DebugNameList::SG, VarArray::SG,
     "\r\n\r\n--- グローバル文字列変数(SG) ---------------------------------\r\n"},
    {DebugNameList::ST, VarArray::ST,
     "\r\n\r\n--- テンポラリ文字列変数(ST) ---------------------------------\r\n"}};

}  // namespace

std::string BuildSystemInfoText(ScriptVm& vm) {
  return SystemInfoText(vm, {}, "■リアルタイムシステム情報");
}

std::string BuildSystemInfoDump(ScriptVm& vm) {
  return SystemInfoText(vm,
                        Game("\r\n※『テキストログ情報』はテキストクリック待ち時点のデバッグ情報\r\n"
                             "　『システム情報』は現在のデバッグ情報\r\n\r\n"),
                        "■システム情報");
}

std::string BuildFlagInfoText(ScriptVm& vm) {
  std::string text = Header("\r\n", "■フラグ情報", "\r\n\r\n");
  for (const FlagList& flags : kFlagLists) {
    const std::vector<DebugName>& names = vm.engine.debug.debugSettings.List(flags.list);
    const std::size_t cells = vm.variables.CellCount(flags.array);
    // A list with more names than the array has cells is left out whole, header included: three
    // names for an array of two cells show nothing. In a list that passes, a single name outside
    // the array is just skipped.
    if (names.empty() || names.size() > cells) continue;
    text += Game(flags.header);
    for (const DebugName& name : names) {
      const auto cell = static_cast<std::size_t>(name.number);
      if (name.number < 0 || cell >= cells) continue;
      if (IsStrArray(flags.array)) {
        text += "  " + name.name + "\r\n      \"";
        text += CellText(vm.variables.StrCells(flags.array)[cell]);
        text += "\"\r\n";
      } else {
        char value[16];
        std::snprintf(value, sizeof value, "  %8d   = ", vm.variables.IntCells(flags.array)[cell]);
        text += value + name.name + "\r\n";
      }
    }
  }
  return CutAtCharBoundary(text, kFlagInfoMax - 1);
}

void ServeWatchWindow(ScriptVm& vm, std::uint16_t process, std::uint16_t seenNo) {
  DebugTools& tools = vm.engine.debug.tools;
  std::unique_lock lock(tools.mutex);
  if (!tools.open[static_cast<std::size_t>(DebugPanel::Watch)]) return;
  // Stored before the process filter is tested, so a typed value reaches its cell whichever
  // process runs next, and the comparison below already sees it.
  StoreWatchEdits(vm, tools);
  // Step mode ignores the process filter and shows the process that is about to run; otherwise a
  // process other than the chosen one leaves the list untouched.
  if (tools.watchStepMode) {
    tools.watchShownProc = process;
  } else if (tools.watchProcFilter != -1 && tools.watchProcFilter != process) {
    return;
  }
  tools.watchShownSeen = seenNo;
  bool changed = false;
  for (std::size_t i = 0; i < tools.watchItems.size(); ++i) {
    WatchItem& item = tools.watchItems[i];
    std::optional<std::string> value = WatchValue(vm, item);
    // Values are compared as finished texts, label included, so one test serves numbers and
    // strings. A cell outside its array keeps the line it had.
    if (!value || *value == item.value) continue;
    const bool first = item.value.empty();
    item.value = std::move(*value);
    char number[8];
    std::snprintf(number, sizeof number, "%03d ", process);
    // A changed line starts with the process number: in process 3 a new value of 12 shows as "003
    // DI[5] = 12".
    item.line = first ? item.value : number + item.value;
    if (first) continue;  // the value as the item was added is no change
    // With several changes in one pass, the last changed item ends up selected.
    tools.watchSelected = static_cast<int>(i);
    changed = true;
  }
  if (!changed || !tools.watchStepMode) return;
  tools.stepPause = true;
  // The wait releases the tools mutex, so the user-interface thread can clear the pause or close
  // the window meanwhile. Ending the program does not have to notify the condition, hence the
  // timed wait: Stopping is tested again at least about every 50 ms. The loop also absorbs
  // spurious wake-ups.
  while (tools.stepPause && tools.open[static_cast<std::size_t>(DebugPanel::Watch)] &&
         !vm.engine.workers.Stopping()) {
    tools.stepChanged.wait_for(lock, kStepPauseStopCheck);
  }
}

void RefreshDebugInfoWindows(ScriptVm& vm) {
  DebugTools& tools = vm.engine.debug.tools;
  std::array<bool, kDebugPanelCount> open{};
  std::uint8_t dumps = 0;
  {
    const std::lock_guard lock(tools.mutex);
    open = tools.open;
    dumps = tools.pendingDumps;
    // Taken and cleared under one lock, so a dump asked for after this point stays pending for the
    // next call.
    tools.pendingDumps = 0;
  }
  const auto isOpen = [&open](DebugPanel panel) { return open[static_cast<std::size_t>(panel)]; };
  const auto wanted = [dumps](DebugDump dump) {
    return (dumps & (1u << static_cast<unsigned>(dump))) != 0;
  };
  std::optional<std::string> sysInfo, flagInfo, textLog;
  // Built without the tools mutex: SystemInfoText locks it for the text-log entry, and locking a
  // std::mutex twice on one thread is undefined.
  if (isOpen(DebugPanel::SystemInfo)) sysInfo = BuildSystemInfoText(vm);
  if (isOpen(DebugPanel::FlagInfo) || wanted(DebugDump::Flags)) flagInfo = BuildFlagInfoText(vm);
  {
    const std::lock_guard lock(tools.mutex);
    // The ring is guarded by the tools mutex, so this text is built while the lock is held, unlike
    // the two above.
    if (isOpen(DebugPanel::TextLog) || wanted(DebugDump::TextLog))
      textLog = BuildTextLogText(tools);
    // A text that was not built leaves the window's earlier text in place.
    const auto put = [](std::string& shown, const std::optional<std::string>& text) {
      if (text) shown = *text;
    };
    put(tools.sysInfoText, sysInfo);
    put(tools.flagInfoText, flagInfo);
    // A text built only for a dump does not replace what the text-log window shows.
    put(tools.textLogText, isOpen(DebugPanel::TextLog) ? textLog : std::nullopt);
  }
  if (dumps == 0) return;
  const platform::Path& folder = vm.engine.debug.debugSettings.folder;
  // Without a debug folder there is nowhere to write, and the requests taken above are dropped.
  if (folder.empty()) return;
  const auto dump = [&folder](const char* name, const std::string& text) {
    const platform::Path file = folder / name;
    const std::string utf8 = platform::ToUtf8(text);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    // The file is opened only after it was written completely.
    if (platform::WriteFileAtomically(file, std::span(bytes, utf8.size())))
      platform::LaunchOpen(file.string());
  };
  // The optionals hold a value here, because the same `wanted` tests had them built above. The
  // system dump is built afresh, since its lead and title differ from the window's text.
  if (wanted(DebugDump::TextLog)) dump("TextLog.txt", *textLog);
  if (wanted(DebugDump::SystemInfo)) dump("SysData.txt", BuildSystemInfoDump(vm));
  if (wanted(DebugDump::Flags)) dump("FlgData.txt", *flagInfo);
}

bool NoteShownText(ScriptVm& vm, bool newPage, std::string_view text, std::string_view pageAccum) {
  Engine& engine = vm.engine;
  std::int32_t koeNo = -1;
  std::string koeFile;
  // Voice and speaker are needed only for the head of a new page; a continued page just gets more
  // text. Both are copied under their own locks before the tools mutex is taken, so these locks do
  // not nest.
  if (newPage) {
    const std::lock_guard lock(engine.debug.sounds.mutex);
    koeNo = engine.debug.sounds.currentKoeNo;
    koeFile = engine.debug.sounds.currentKoeFile;
  }
  std::string name;
  if (newPage) {
    const CountedLockHold hold(engine.drawLock);
    name = engine.msgWnd.speakerName;
  }
  DebugTools& tools = engine.debug.tools;
  const std::lock_guard lock(tools.mutex);
  const auto ringSize = static_cast<std::size_t>(engine.debug.debugSettings.textLogMax);
  // The ring gets its size at the first noted text, when it is still empty. A reset discards the
  // entries, so it happens only while the size differs from the setting.
  if (tools.textLog.size() != ringSize) ResetTextLog(tools, ringSize);
  if (newPage) {
    AddTextLogEntry(tools, FormatTextLogEntry(MainSeen(vm), engine.msgWnd.currentLineNo, koeNo,
                                              koeFile, name, text));
  } else {
    AppendTextLogLine(tools, text);
  }
  InputState& input = engine.input;
  const bool skipping = input.skipActive.load() != 0 || input.skipOn.load() != 0;
  // The empty search text needs its own test, because find would report it in every page. The
  // comparison is byte for byte in the game code page and runs over `pageAccum`, not over the new
  // text alone.
  if (!skipping || !tools.open[static_cast<std::size_t>(DebugPanel::SkipSearch)] ||
      tools.skipSearchText.empty() || pageAccum.find(tools.skipSearchText) == std::string::npos)
    return false;
  StopSkipKey(input);
  input.skipActive = 0;
  // True tells the caller that the searched text has come up and skipping was stopped for it.
  return true;
}

}  // namespace ruvo
