// What debug mode knows: whether it is on, the Seen process 0 starts in, and what the debug ini
// set (hot keys, the debug folder, the name lists of the debug windows).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "script/debug/trace_log.h"

namespace ruvo {

inline constexpr const char* kDebugFolderName = "RUVo_Debug";
inline constexpr const char* kDebugIniName = "RUVo_Debug.ini";

// One named cell, object or channel of a name list.
struct DebugName {
  std::int16_t number = 0;
  std::string name;  // game code page, at most 260 bytes
};
constexpr std::size_t kDebugNameSize = 260;

// The fourteen name lists, in the order the ini is read.
enum class DebugNameList {
  Obj,
  FlgLocal,
  FlgGlobal,
  DI,
  DG,
  DT,
  SI,
  SG,
  ST,
  Voice,
  Bgm,
  Se,
  BgVoice,
  BgSe,
  Count
};
constexpr std::size_t kDebugNameListCount = static_cast<std::size_t>(DebugNameList::Count);

// Virtual-key numbers of the debug hot keys; 0 = none.
struct DebugHotKeys {
  int repeatSe = 0;
  int clipBoard = 0;
  int textLog = 0;
  int flg = 0;
  int all = 0;
  int realTimeAll = 0;
  int realTimeTextLog = 0;
  int realTimeFlg = 0;
  int textSearchSkip = 0;
};

constexpr int kDefaultTextLogMax = 5;
constexpr int kTextLogMaxLimit = 100;

// What the debug ini set; fixed once start-up has read it.
struct DebugSettings {
  platform::Path folder;  // the debug folder; empty when the ini did not unlock
  int soundDummyMode = 0;
  DebugHotKeys hotKeys;
  int textLogMax = kDefaultTextLogMax;  // entries of the text-log ring, 1..100
  std::array<std::vector<DebugName>, kDebugNameListCount> nameLists;

  const std::vector<DebugName>& List(DebugNameList list) const {
    return nameLists[static_cast<std::size_t>(list)];
  }
};

// What the debug tools show of the sounds: the voice last played (its character, -1 for none, and
// its file) and, per audio channel, whether a play command started it. The script thread writes
// them in debug mode; `mutex` guards every field.
struct DebugSounds {
  std::mutex mutex;
  std::int32_t currentKoeNo = -1;
  std::string currentKoeFile;
  std::vector<std::uint8_t> debugPlayedFlags;  // one per channel; allocated in debug mode

  void SetCurrentVoice(std::int32_t character, std::string_view file) {
    const std::lock_guard lock(mutex);
    currentKoeNo = character;
    currentKoeFile = file;
  }
  void SetPlayed(std::uint32_t channel, bool played) {
    const std::lock_guard lock(mutex);
    if (channel < debugPlayedFlags.size()) debugPlayedFlags[channel] = played ? 1 : 0;
  }
  void ClearPlayed() {
    const std::lock_guard lock(mutex);
    std::fill(debugPlayedFlags.begin(), debugPlayedFlags.end(), 0);
  }
};

// Debug mode as the debug ini unlocked it. `debugMode` is atomic (every thread tests it); the rest
// is fixed once start-up has read the ini.
struct DebugState {
  // The program-wide debug flag; every debug feature tests it.
  std::atomic<bool> debugMode{false};
  // The Seen process 0 starts in: 0 unless the debug ini or the command line sets it.
  std::atomic<std::uint16_t> debugStartSeen{0};
  DebugSettings debugSettings;
  TraceLog traceLog;
  DebugSounds sounds;
};

}  // namespace ruvo
