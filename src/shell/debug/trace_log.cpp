#include "shell/debug/trace_log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "shell/debug/command_trace.h"
#include "shell/debug/csv_log.h"
#include "shell/debug/debug_ini.h"
#include "shell/entry.h"

namespace ruvo {
namespace {

// What the log remembers between lines; a new log starts from a fresh one.
struct LogLines {
  std::int32_t logLineNo = 0;
  std::array<std::string, kLoggedProcessCount> lastLoggedLine;
  std::string lastErrorText;
  std::string lastLoggedError;
};

struct TraceLog {
  CsvLog file;
  TraceLogSettings settings;
  LogLines lines;
};

// The script thread and the sub-process thread both write the log.
std::mutex logMutex;
TraceLog traceLog;

// "%010d,%03d," and the rest of the line.
void WriteLine(std::uint16_t process, const std::string& rest) {
  char start[32];
  std::snprintf(start, sizeof start, "%010d,%03d,", traceLog.lines.logLineNo, process);
  traceLog.file.Append(start + rest + "\r\n");
  ++traceLog.lines.logLineNo;
}

void WriteErrorLine(std::uint16_t process) {
  std::string text = std::move(traceLog.lines.lastErrorText);
  traceLog.lines.lastErrorText.clear();
  if (text.empty() || text == traceLog.lines.lastLoggedError) return;
  WriteLine(process, "ErrMessage," + text);
  traceLog.lines.lastLoggedError = std::move(text);
}

bool PassesFilter(std::uint16_t process) {
  const std::int32_t procNo = traceLog.settings.procNo;
  if (procNo == kLogAllProcesses) return true;
  if (procNo == kLogFlaggedProcesses) return traceLog.settings.procFlags[process];
  return process == procNo;
}

void WriteTraceLine(std::uint16_t process) {
  if (process >= kLoggedProcessCount || !PassesFilter(process)) return;
  const TraceTexts trace = CurrentTrace();
  std::string line = trace.header + trace.commandText + trace.args;
  if (line == traceLog.lines.lastLoggedLine[process]) return;
  traceLog.lines.lastLoggedLine[process] = std::move(line);
  std::string rest = trace.header + "   " + trace.commandText;
  // The operand texts without the "; " before the first of them.
  if (!trace.args.empty())
    rest += "( " + trace.args.substr(std::min<std::size_t>(2, trace.args.size())) + " )";
  WriteLine(process, rest);
}

// False when the log has just been closed; `copyFailed` then asks for the empty message box.
bool RotateWhenFull(bool& copyFailed) {
  switch (traceLog.file.RotateWhenLarger(traceLog.settings.fileSize)) {
    case CsvLog::Rotation::None:
    case CsvLog::Rotation::Done:
      return true;
    case CsvLog::Rotation::CopyFailed:
      // The full log stays as it is rather than starting over empty; logging ends here.
      copyFailed = true;
      return false;
    case CsvLog::Rotation::CreateFailed:
      return false;
  }
  return false;
}

}  // namespace

bool StartTraceLog(const platform::Path& debugFolder, const TraceLogSettings& settings) {
  const std::lock_guard lock(logMutex);
  traceLog.settings = settings;
  traceLog.lines = {};
  return traceLog.file.Create(debugFolder);
}

void StopTraceLog() {
  const std::lock_guard lock(logMutex);
  traceLog.file.Close();
  traceLog.lines = {};
}

void StoreErrorText(std::string_view text) {
  const std::lock_guard lock(logMutex);
  traceLog.lines.lastErrorText = text;
}

void WriteTraceLog(bool error, std::uint16_t process) {
  if (!debugMode) return;
  bool copyFailed = false;
  {
    const std::lock_guard lock(logMutex);
    if (!traceLog.file.IsOpen()) return;
    if (RotateWhenFull(copyFailed)) {
      WriteErrorLine(process);
      if (!error) {
        WriteTraceLine(process);
        if (PromoteTraceBlockEnd()) WriteTraceLine(process);
      }
    }
  }
  // Shown outside the lock: the other thread may log meanwhile.
  if (copyFailed && mainWindow != nullptr)
    mainWindow->ShowMessageBox("", "", platform::MessageBoxButtons::Ok,
                               platform::MessageBoxAnswer::Ok);
}

}  // namespace ruvo
