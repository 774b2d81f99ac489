/*
 * Collects the pieces of a debug trace line in per-thread strings, so a trace can be read only on
 * the thread that wrote it. TraceCommand starts a line, the append calls extend it and the getters
 * copy it out. A block-end text waits in a buffer of its own until PromoteTraceBlockEnd moves it
 * into the command text.
 */
#include "script/debug/command_trace.h"

#include <cstdio>

#include "platform/codepage.h"
#include "script/debug/debug_state.h"

namespace ruvo {

namespace {

// The script thread and the sub-process thread may execute instructions at the same time (around
// GameEnd): each thread traces into buffers of its own, so one line never carries the other's text.
thread_local std::string traceHeader;
thread_local std::string traceCommandText;
thread_local std::string traceBlockEndText;
thread_local std::string traceArgs;

// The capacity counts a terminator, so the buffer holds at most capacity - 1 bytes. With 97 bytes
// in a buffer of 100, room is 2: a single-byte character followed by a double-byte one adds only
// the first. The early return also keeps the unsigned subtraction from wrapping.
void AppendBounded(std::string& buffer, std::size_t capacity, std::string_view text) {
  if (buffer.size() + 1 >= capacity) return;
  const std::size_t room = capacity - 1 - buffer.size();
  buffer.append(text.substr(0, platform::PrefixAtCharBoundary(text, room)));
}

}  // namespace

void TraceCommand(const DebugState& debug, std::string_view name, std::uint16_t process,
                  std::uint16_t seenNo, std::uint16_t mainSeenNo) {
  if (!debug.debugMode) return;
  char header[kTraceHeaderSize];
  std::snprintf(header, sizeof header, "[Proc=%04d Seen%04d -MainProcSeen=%04d-]", process, seenNo,
                mainSeenNo);
  traceHeader = header;
  traceCommandText.clear();
  AppendBounded(traceCommandText, kTraceCommandTextSize, name);
  traceArgs.clear();
}

void AppendTrace(const DebugState& debug, std::string_view text) {
  if (!debug.debugMode) return;
  AppendBounded(traceCommandText, kTraceCommandTextSize, text);
}

void TraceOffset(const DebugState& debug, std::uint32_t offset) {
  if (!debug.debugMode) return;
  char text[24];
  std::snprintf(text, sizeof text, " -%010u- ", offset);
  AppendBounded(traceCommandText, kTraceCommandTextSize, text);
  // A new offset drops the pending block end, so TraceBlockEnd has to come after TraceOffset.
  traceBlockEndText.clear();
}

void AppendTraceArg(const DebugState& debug, std::string_view text) {
  if (!debug.debugMode) return;
  AppendBounded(traceArgs, kTraceArgsSize, "; ");
  AppendBounded(traceArgs, kTraceArgsSize, text);
}

void TraceBlockEnd(const DebugState& debug, std::string_view text, std::uint32_t offset) {
  if (!debug.debugMode) return;
  char tail[24];
  std::snprintf(tail, sizeof tail, ") -%010u- ", offset);
  traceBlockEndText = "}(";
  AppendBounded(traceBlockEndText, kTraceBlockEndTextSize, text);
  AppendBounded(traceBlockEndText, kTraceBlockEndTextSize, tail);
}

std::string TraceHeader() { return traceHeader; }

std::string TraceCommandText() { return traceCommandText; }

std::string TraceArgs() { return traceArgs; }

TraceTexts CurrentTrace() { return {traceHeader, traceCommandText, traceArgs}; }

bool PromoteTraceBlockEnd() {
  if (traceBlockEndText.empty()) return false;
  traceCommandText = std::move(traceBlockEndText);
  // A moved-from string has no specified content; without the clear, a second call could report a
  // pending text again.
  traceBlockEndText.clear();
  traceArgs.clear();
  return true;
}

}  // namespace ruvo
