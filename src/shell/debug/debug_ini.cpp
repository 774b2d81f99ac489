/*
 * Unlocks the debug features of a game from an ini file in its folder. ReadDebugIni first clears
 * what an earlier read left, then finds the ini and compares its transformed key with the key code
 * in the system configuration; a missing file or a wrong key ends the read with debug mode off.
 * After a match the small readers turn the ini into the start Seen, log settings, tool settings
 * and name lists. The results go into rt.debug, and the system configuration must be loaded before
 * the call.
 */
#include "shell/debug/debug_ini.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "base/project_keys.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "script/debug/trace_log.h"
#include "script/system_config.h"
#include "shell/runtime.h"

namespace ruvo {

namespace {

constexpr std::size_t kDebugKeyMax = 259;
constexpr std::string_view kStartSeenPrefix = "Debug/";
constexpr const char* kRegistrationErrorText = "デバッグ情報登録エラー：";

using CellCount = std::uint32_t (*)(const SystemConfig&);

struct NameListSpec {
  const char* section;
  const char* countKey;
  const char* itemPrefix;  // the items are numbered from 0001 ("%04d")
  CellCount cells;         // the list names numbers below this
};

// How many cells, objects or channels the configuration gives a list.
template <auto field>
std::uint32_t CountOf(const SystemConfig& config) {
  return config.*field;
}

// ReadDebugIni stores the list of entry i in nameLists[i], so the order here decides which list a
// reader of nameLists gets. Too few entries would still compile and leave null pointers in the
// last slots.
constexpr NameListSpec kNameLists[kDebugNameListCount] = {
    {"DebugDefine_obj", "OList_Kazu", "OList_", &CountOf<&SystemConfig::objCount>},
    {"DebugDefine_FlgLocal", "FList_FlgLocal_Kazu", "FList_FlgLocal_",
     &CountOf<&SystemConfig::diCount>},
    {"DebugDefine_FlgGlobal", "FList_FlgGlobal_Kazu", "FList_FlgGlobal_",
     &CountOf<&SystemConfig::dgCount>},
    {"DebugDefine_DI", "FList_DI_Kazu", "FList_DI_", &CountOf<&SystemConfig::diCount>},
    {"DebugDefine_DG", "FList_DG_Kazu", "FList_DG_", &CountOf<&SystemConfig::dgCount>},
    {"DebugDefine_DT", "FList_DT_Kazu", "FList_DT_", &CountOf<&SystemConfig::dtCount>},
    {"DebugDefine_SI", "FList_SI_Kazu", "FList_SI_", &CountOf<&SystemConfig::siCount>},
    {"DebugDefine_SG", "FList_SG_Kazu", "FList_SG_", &CountOf<&SystemConfig::sgCount>},
    {"DebugDefine_ST", "FList_ST_Kazu", "FList_ST_", &CountOf<&SystemConfig::stCount>},
    {"DebugDefine_VOICE", "VOICEList_Kazu", "VOICEList_",
     &CountOf<&SystemConfig::audioChannelCount>},
    {"DebugDefine_BGM", "BGMList_Kazu", "BGMList_", &CountOf<&SystemConfig::audioChannelCount>},
    {"DebugDefine_SE", "SEList_Kazu", "SEList_", &CountOf<&SystemConfig::audioChannelCount>},
    {"DebugDefine_BGVOICE", "BGVOICEList_Kazu", "BGVOICEList_",
     &CountOf<&SystemConfig::audioChannelCount>},
    {"DebugDefine_BGSE", "BGSEList_Kazu", "BGSEList_", &CountOf<&SystemConfig::audioChannelCount>},
};

// Each ini key is paired with the member it fills and ReadToolSettings walks the table, so a new
// hot key needs a row here and a member in DebugHotKeys.
constexpr std::pair<const char*, int DebugHotKeys::*> kHotKeys[] = {
    {"RUVoDebugBT_RepeatSE", &DebugHotKeys::repeatSe},
    {"RUVoDebugBT_ClipBoard", &DebugHotKeys::clipBoard},
    {"RUVoDebugBT_TextLog", &DebugHotKeys::textLog},
    {"RUVoDebugBT_Flg", &DebugHotKeys::flg},
    {"RUVoDebugBT_All", &DebugHotKeys::all},
    {"RUVoDebugBT_RealTimeAll", &DebugHotKeys::realTimeAll},
    {"RUVoDebugBT_RealTimeTextLog", &DebugHotKeys::realTimeTextLog},
    {"RUVoDebugBT_RealTimeFlg", &DebugHotKeys::realTimeFlg},
    {"RUVoDebugBT_TextSearchSkip", &DebugHotKeys::textSearchSkip},
};

// The decimal number at the start of `text` as the C library reads one (leading blanks, a sign,
// digits; 0 without digits); nullopt when it does not fit in 32 bits.
std::optional<std::int64_t> LeadingDecimal(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0;
  const bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so the next step starts from at most 4294967295 and the 64-bit
    // value cannot overflow, however many digits follow.
    if (value > 0xFFFFFFFFll) return std::nullopt;
  }
  return negative ? -value : value;
}

bool KeyMatches(Runtime& rt, const platform::IniSection& debug) {
  const std::string key = debug.String("DebugKey", "").substr(0, kDebugKeyMax);
  const SystemConfig& config = rt.config.systemConfig;
  // seenKeyCode may fill its array without a terminating zero, so the length is bounded by the
  // array size.
  const std::string_view keyCode(config.seenKeyCode,
                                 strnlen(config.seenKeyCode, sizeof config.seenKeyCode));
  return TransformDebugKey(key) == keyCode;
}

// A first argument that starts with "Debug/" wins over the SeenNo of the ini. "Debug/120" gives
// 120, "Debug/-5" is raised to 0, and both "Debug/70000" and a number too large for LeadingDecimal
// end at 65535.
std::uint16_t StartSeen(const std::vector<std::string>& args, int seenNo) {
  std::int64_t seen = seenNo;
  if (!args.empty() && args.front().starts_with(kStartSeenPrefix))
    seen = LeadingDecimal(std::string_view(args.front()).substr(kStartSeenPrefix.size()))
               .value_or(0xFFFF);
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(seen, 0, 0xFFFF));
}

TraceLogSettings ReadTraceLogSettings(const platform::IniSection& debug) {
  TraceLogSettings settings;
  settings.procNo = debug.Int("RUVoLogProcNo", kLogFlaggedProcesses);
  const int fileSize = debug.Int("RUVoLogFileSize", static_cast<int>(kDefaultLogFileSize));
  // A zero or negative size falls back to the default, which also keeps the cast from turning -1
  // into a huge limit.
  settings.fileSize = fileSize > 0 ? static_cast<std::uint32_t>(fileSize) : kDefaultLogFileSize;
  for (std::size_t process = 0; process < kLoggedProcessCount; ++process) {
    char key[32];
    std::snprintf(key, sizeof key, "RUVoLogProcOutputFlg%02zu", process);
    settings.procFlags[process] = debug.Int(key, 1) != 0;
  }
  return settings;
}

void ReadToolSettings(Runtime& rt, const platform::IniSection& debug) {
  rt.debug.debugSettings.soundDummyMode = debug.Int("SoundDummyMode", 0);
  for (const auto& [key, member] : kHotKeys)
    rt.debug.debugSettings.hotKeys.*member = debug.Int(key, 0);
  const int textLogMax = debug.Int("TextLogMax", kDefaultTextLogMax);
  rt.debug.debugSettings.textLogMax =
      textLogMax <= 0 ? kDefaultTextLogMax : std::min(textLogMax, kTextLogMaxLimit);
}

// One "number:name" item; nullopt when it has no ":" or names a number the list cannot hold.
std::optional<DebugName> ParseNameItem(std::string_view item, std::uint32_t cells) {
  const std::size_t colon = item.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<std::int64_t> number = LeadingDecimal(item.substr(0, colon));
  // The number must index a cell and also fit the 16-bit field of DebugName. With 2000 cells
  // "12:Door" is accepted and "2000:Door" refused; with 40000 cells 32767 is still the highest
  // number. An item without digits, such as ":Door", names number 0.
  if (!number || *number < 0 || *number >= cells || *number > INT16_MAX) return std::nullopt;
  const std::string_view name = item.substr(colon + 1);
  return DebugName{
      static_cast<std::int16_t>(*number),
      std::string(name.substr(0, platform::PrefixAtCharBoundary(name, kDebugNameSize)))};
}

// A faulty item is shown and empties its whole list.
std::vector<DebugName> ReadNameList(Runtime& rt, platform::WindowSystem& window,
                                    const platform::Path& ini, const NameListSpec& spec) {
  const platform::IniSection section(ini, spec.section);
  const int count = section.Int(spec.countKey, 0);
  std::vector<DebugName> names;
  // Every number up to the count must be present: a missing key reads as an empty string, which
  // has no colon and so counts as faulty. A count of 3 asks for OList_0001 to OList_0003 in the
  // first list; a zero or negative count gives an empty list.
  for (int i = 1; i <= count; ++i) {
    char key[64];
    std::snprintf(key, sizeof key, "%s%04d", spec.itemPrefix, i);
    std::optional<DebugName> name =
        ParseNameItem(section.String(key, ""), spec.cells(rt.config.systemConfig));
    if (!name) {
      window.ShowMessageBox(platform::FromUtf8(kRegistrationErrorText) + key, "RUVo",
                            platform::MessageBoxButtons::Ok, platform::MessageBoxAnswer::Ok);
      return {};
    }
    names.push_back(std::move(*name));
  }
  return names;
}

}  // namespace

std::string TransformDebugKey(std::string_view key) {
  std::string transformed(key);
  // The cast to an unsigned byte comes first because char may be signed, and bytes from 0x80 up
  // would then be negative.
  for (char& c : transformed)
    c = static_cast<char>(keys::DebugKeyByte(static_cast<std::uint8_t>(c)));
  return transformed;
}

void ReadDebugIni(Runtime& rt, platform::WindowSystem& window,
                  const std::vector<std::string>& args) {
  // Done before the early returns, so a missing ini or a wrong key leaves no settings or running
  // log from an earlier read.
  ReleaseDebugState(rt);
  const auto folder = platform::FindGamePath(rt.gameFolder, kDebugFolderName);
  const auto ini = folder ? platform::FindGamePath(*folder, kDebugIniName) : std::nullopt;
  if (!ini || !platform::FileExists(*ini)) return;
  const platform::IniSection debug(*ini, "Debug");
  if (!KeyMatches(rt, debug)) return;

  // Everything below is read with a matching key, also when DebugON leaves debug mode off.
  rt.debug.debugMode = debug.Int("DebugON", 0) == 1;
  rt.debug.debugStartSeen = StartSeen(args, debug.Int("SeenNo", 0));
  if (debug.Int("RUVoLog", 0) != 0)
    StartTraceLog(rt.debug.traceLog, *folder, ReadTraceLogSettings(debug));
  // Stored only after a key match; the watch list code in debug_windows.cpp takes an empty folder
  // to mean that there is no ini to load from or save to.
  rt.debug.debugSettings.folder = *folder;
  ReadToolSettings(rt, debug);
  for (std::size_t list = 0; list < kDebugNameListCount; ++list)
    rt.debug.debugSettings.nameLists[list] = ReadNameList(rt, window, *ini, kNameLists[list]);
}

// Also runs at the start of each ReadDebugIni. It empties the settings folder, so a watch window
// closed after this call no longer saves its list; rt.debug.tools is not touched here.
void ReleaseDebugState(Runtime& rt) {
  StopTraceLog(rt.debug.traceLog);
  rt.debug.debugSettings = {};
  rt.debug.debugMode = false;
  rt.debug.debugStartSeen = 0;
}

}  // namespace ruvo
