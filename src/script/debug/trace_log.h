// The CSV log of the command trace and of script errors, written in debug mode when the debug ini
// turns it on. Lines read "%010d,%03d,..." with the running line number and the process.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/window.h"
#include "script/debug/csv_log.h"

namespace ruvo {

constexpr std::int32_t kLogAllProcesses = -2;
constexpr std::int32_t kLogFlaggedProcesses = -1;
constexpr std::uint32_t kDefaultLogFileSize = 10000000;
constexpr std::size_t kLoggedProcessCount = 256;

struct TraceLogSettings {
  std::int32_t procNo = kLogFlaggedProcesses;    // -2 all, -1 by procFlags, n only process n
  std::uint32_t fileSize = kDefaultLogFileSize;  // rotated when larger
  std::array<bool, kLoggedProcessCount> procFlags = AllProcesses();

  static constexpr std::array<bool, kLoggedProcessCount> AllProcesses() {
    std::array<bool, kLoggedProcessCount> flags{};
    flags.fill(true);
    return flags;
  }
};

// What the log remembers between lines; a new log starts from a fresh one.
struct TraceLogLines {
  std::int32_t logLineNo = 0;
  std::array<std::string, kLoggedProcessCount> lastLoggedLine;
  std::string lastErrorText;
  std::string lastLoggedError;
};

// The log file; the script thread and the sub-process thread both write it.
struct TraceLog {
  std::mutex mutex;  // guards every field below
  CsvLog file;
  TraceLogSettings settings;
  TraceLogLines lines;
};

// Deletes "RUVo_Log2.csv" and creates "RUVo_Log1.csv" anew in `debugFolder`; the line number starts
// at 0. False when the log cannot be created: it stays off.
bool StartTraceLog(TraceLog& log, const platform::Path& debugFolder,
                   const TraceLogSettings& settings);
// Closes the log and forgets its lines; logging is off until the next start.
void StopTraceLog(TraceLog& log);

// The script error the next call of WriteTraceLog writes as an error line.
void StoreErrorText(TraceLog& log, std::string_view text);

// With the log open: rotates the log when it has grown larger than its limit, writes
// the stored script error as an error line, and, when `error` is false, the trace line of the
// instruction `process` has just executed (and a pending block-end line), each only when the
// process passes the filter and its line differs from the process's previous one. A rotation that
// failed shows an empty message box on `window`.
void WriteTraceLog(TraceLog& log, platform::WindowSystem* window, bool error,
                   std::uint16_t process);

}  // namespace ruvo
