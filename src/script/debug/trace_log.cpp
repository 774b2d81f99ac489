#include "script/debug/trace_log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "script/debug/command_trace.h"
#include "script/debug/csv_log.h"

namespace ruvo {
namespace {

// "%010d,%03d," and the rest of the line.
void WriteLine(TraceLog& log, std::uint16_t process, const std::string& rest) {
  char start[32];
  std::snprintf(start, sizeof start, "%010d,%03d,", log.lines.logLineNo, process);
  log.file.Append(start + rest + "\r\n");
  ++log.lines.logLineNo;
}

void WriteErrorLine(TraceLog& log, std::uint16_t process) {
  std::string text = std::move(log.lines.lastErrorText);
  log.lines.lastErrorText.clear();
  if (text.empty() || text == log.lines.lastLoggedError) return;
  WriteLine(log, process, "ErrMessage," + text);
  log.lines.lastLoggedError = std::move(text);
}

bool PassesFilter(TraceLog& log, std::uint16_t process) {
  const std::int32_t procNo = log.settings.procNo;
  if (procNo == kLogAllProcesses) return true;
  if (procNo == kLogFlaggedProcesses) return log.settings.procFlags[process];
  return process == procNo;
}

void WriteTraceLine(TraceLog& log, std::uint16_t process) {
  if (process >= kLoggedProcessCount || !PassesFilter(log, process)) return;
  const TraceTexts trace = CurrentTrace();
  std::string line = trace.header + trace.commandText + trace.args;
  if (line == log.lines.lastLoggedLine[process]) return;
  log.lines.lastLoggedLine[process] = std::move(line);
  std::string rest = trace.header + "   " + trace.commandText;
  // The operand texts without the "; " before the first of them.
  if (!trace.args.empty())
    rest += "( " + trace.args.substr(std::min<std::size_t>(2, trace.args.size())) + " )";
  WriteLine(log, process, rest);
}

// False when the log has just been closed; `copyFailed` then asks for the empty message box.
bool RotateWhenFull(TraceLog& log, bool& copyFailed) {
  switch (log.file.RotateWhenLarger(log.settings.fileSize)) {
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

bool StartTraceLog(TraceLog& log, const platform::Path& debugFolder,
                   const TraceLogSettings& settings) {
  const std::lock_guard lock(log.mutex);
  log.settings = settings;
  log.lines = {};
  return log.file.Create(debugFolder);
}

void StopTraceLog(TraceLog& log) {
  const std::lock_guard lock(log.mutex);
  log.file.Close();
  log.lines = {};
}

void StoreErrorText(TraceLog& log, std::string_view text) {
  const std::lock_guard lock(log.mutex);
  log.lines.lastErrorText = text;
}

void WriteTraceLog(TraceLog& log, platform::WindowSystem* window, bool error,
                   std::uint16_t process) {
  bool copyFailed = false;
  {
    const std::lock_guard lock(log.mutex);
    if (!log.file.IsOpen()) return;
    if (RotateWhenFull(log, copyFailed)) {
      WriteErrorLine(log, process);
      if (!error) {
        WriteTraceLine(log, process);
        if (PromoteTraceBlockEnd()) WriteTraceLine(log, process);
      }
    }
  }
  // Shown outside the lock: the other thread may log meanwhile.
  if (copyFailed && window != nullptr)
    window->ShowMessageBox("", "", platform::MessageBoxButtons::Ok, platform::MessageBoxAnswer::Ok);
}

}  // namespace ruvo
