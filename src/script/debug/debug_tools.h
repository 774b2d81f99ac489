// What the debug windows show and ask for, shared by the user-interface thread (the windows, the
// menu) and the script thread (which alone reads the variables): the text-log ring, the texts the
// script thread built for the open windows, the dumps asked for, the skip-search text and the
// watch list with its step mode. `DebugTools::mutex` guards every field.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo {

// The debug windows: the three information windows, the skip-search window and the watch window.
enum class DebugPanel : std::uint8_t { SystemInfo, TextLog, FlagInfo, SkipSearch, Watch, Count };
constexpr std::size_t kDebugPanelCount = static_cast<std::size_t>(DebugPanel::Count);

// The three dumps, one bit each in `pendingDumps`.
enum class DebugDump : std::uint8_t { TextLog, SystemInfo, Flags, Count };

// The watched arrays, numbered as the watch list stores them.
enum class WatchKind : std::uint8_t { DG, DI, DT, SG, SI, ST };
constexpr std::size_t kWatchKindCount = 6;
constexpr std::size_t kMaxWatchItems = 100;
constexpr std::size_t kTextLogEntrySize = 1000;  // bytes of an entry, its terminator included
constexpr std::size_t kSkipSearchMax = 497;      // bytes of the skip-search text
constexpr std::size_t kWatchTextValueMax = 249;  // bytes a typed text keeps, as a cell does

struct WatchItem {
  WatchKind kind = WatchKind::DG;
  std::int32_t index = 0;
  std::string label;  // "DI[12]"
  int saveNumber = 0;
  std::string value;  // "%s = %d" or "%s = %s" as last read; empty until the script thread read it
  std::string line;   // what the list shows
};

// A value typed for a watched cell, stored by the script thread between two instructions.
struct WatchEdit {
  WatchKind kind = WatchKind::DG;
  std::int32_t index = 0;
  std::string text;  // game code page; a number for the integer arrays
};

enum class WatchAddResult : std::uint8_t { Added, AlreadyWatched, BadIndex, ListFull };

struct DebugTools {
  std::mutex mutex;
  // Notified when `stepPause` is cleared or the watch window closes.
  std::condition_variable stepChanged;

  std::array<bool, kDebugPanelCount> open{};
  // Built by the script thread for the open information windows (game code page).
  std::string sysInfoText, textLogText, flagInfoText;
  std::uint8_t pendingDumps = 0;
  std::string skipSearchText;  // game code page, no line breaks

  // The text-log ring: `textLogMax` entries, `textLogPos` the one in use; empty entries are unused.
  std::vector<std::string> textLog;
  std::size_t textLogPos = 0;

  std::vector<WatchItem> watchItems;
  int watchSelected = -1;
  int nextSaveNumber = 0;
  bool watchStepMode = false;
  bool stepPause = false;
  std::int32_t watchProcFilter = -1;  // -1: every process
  std::int32_t watchShownProc = -1;
  std::int32_t watchShownSeen = -1;
  std::vector<WatchEdit> pendingEdits;
  // The watch window's own fields: the checked kind, the typed index and process, and the item
  // whose value is being typed (-1 none) with what was typed.
  int watchKindChoice = 0;
  std::string watchIndexField, watchProcField;
  int watchEditItem = -1;
  std::string watchEditField;
};

// The cell counts of the six arrays by watch kind.
using WatchCellCounts = std::array<std::uint32_t, kWatchKindCount>;

// "DG", "DI", ... as the labels name them.
std::string_view WatchKindName(WatchKind kind);
constexpr bool IsStrWatch(WatchKind kind) { return kind >= WatchKind::SG; }

// The ring gets `max` empty entries (at least one).
void ResetTextLog(DebugTools& tools, std::size_t max);
// A page starts: the next entry takes `text` (already formatted), or is cleared when it is empty.
void AddTextLogEntry(DebugTools& tools, std::string_view text);
// The page goes on: `text` and a line end are appended to the entry in use.
void AppendTextLogLine(DebugTools& tools, std::string_view text);
// The entry in use; empty when it is unused.
std::string CurrentTextLogEntry(const DebugTools& tools);
// Every used entry from the oldest to the newest, under the window's header.
std::string BuildTextLogText(const DebugTools& tools);
// A text-log entry's text for a page: Seen, line, voice, speaker and text, cut to the entry size.
std::string FormatTextLogEntry(std::int32_t seenNo, std::int32_t lineNo, std::int32_t koeNo,
                               std::string_view koeFile, std::string_view name,
                               std::string_view text);

// Adds a watch item; an index outside the array (negative or not below its count), an item already
// in the list and a 101st item are refused.
WatchAddResult AddWatchItem(DebugTools& tools, const WatchCellCounts& counts, WatchKind kind,
                            std::int32_t index);
// Queues a value for the item (an integer item refuses text that is no number; a text is cut at a
// character boundary to what a cell keeps); the script thread stores it before the next
// instruction. The item's line shows the value as typed.
bool QueueWatchEdit(DebugTools& tools, std::size_t item, std::string_view text);
// Step mode on or off; off (and the step button) lets a paused script go on.
void SetWatchStepMode(DebugTools& tools, bool on);
void ReleaseStepPause(DebugTools& tools);
// The window closes: the list, step mode and the pause go.
void CloseWatchList(DebugTools& tools);

// The search text without line breaks, cut at a character boundary to kSkipSearchMax bytes.
std::string CleanSkipSearchText(std::string_view text);

// Game code page text cut to at most `maxBytes` without splitting a double-byte character.
std::string CutAtCharBoundary(std::string_view text, std::size_t maxBytes);

}  // namespace ruvo
