/*
 * Collects the texts that describe the command being interpreted, for debug mode. TraceCommand
 * starts a new set, the appending functions extend it, and the readers return copies that stay
 * usable after the lock is released. The text for a block's end is kept apart until
 * PromoteTraceBlockEnd makes it the command text.
 */
#include "shell/debug/command_trace.h"

#include <cstdio>
#include <mutex>

#include "platform/codepage.h"
#include "shell/debug/debug_ini.h"

namespace ruvo {

namespace {

// The script thread and the sub-process thread both trace, and the debug windows read the header
// from the user-interface thread: every access holds the lock.
std::mutex traceMutex;
std::string traceHeader;
std::string traceCommandText;
std::string traceBlockEndText;
std::string traceArgs;

// The capacity counts a terminator, so 100 allows 99 bytes. The early return also keeps the
// unsigned subtraction below from wrapping.
void AppendBounded(std::string& buffer, std::size_t capacity, std::string_view text) {
  if (buffer.size() + 1 >= capacity) return;
  const std::size_t room = capacity - 1 - buffer.size();
  buffer.append(text.substr(0, platform::PrefixAtCharBoundary(text, room)));
}

}  // namespace

void TraceCommand(std::string_view name, std::uint16_t process, std::uint16_t seenNo,
                  std::uint16_t mainSeenNo) {
  if (!debugMode) return;
  char header[kTraceHeaderSize];
  std::snprintf(header, sizeof header, "[Proc=%04d Seen%04d -MainProcSeen=%04d-]", process, seenNo,
                mainSeenNo);
  const std::lock_guard lock(traceMutex);
  traceHeader = header;
  traceCommandText.clear();
  AppendBounded(traceCommandText, kTraceCommandTextSize, name);
  traceArgs.clear();
}

void AppendTrace(std::string_view text) {
  if (!debugMode) return;
  const std::lock_guard lock(traceMutex);
  AppendBounded(traceCommandText, kTraceCommandTextSize, text);
}

void TraceOffset(std::uint32_t offset) {
  if (!debugMode) return;
  char text[24];
  std::snprintf(text, sizeof text, " -%010u- ", offset);
  const std::lock_guard lock(traceMutex);
  AppendBounded(traceCommandText, kTraceCommandTextSize, text);
  // Drops a block-end text that was never promoted, so that it can't be taken for this
  // instruction's.
  traceBlockEndText.clear();
}

void AppendTraceArg(std::string_view text) {
  if (!debugMode) return;
  const std::lock_guard lock(traceMutex);
  AppendBounded(traceArgs, kTraceArgsSize, "; ");
  AppendBounded(traceArgs, kTraceArgsSize, text);
}

void TraceBlockEnd(std::string_view text, std::uint32_t offset) {
  if (!debugMode) return;
  char tail[24];
  std::snprintf(tail, sizeof tail, ") -%010u- ", offset);
  const std::lock_guard lock(traceMutex);
  // For offset 123 this builds "}(", the text and ") -0000000123- "; a long text can push the tail
  // out.
  traceBlockEndText = "}(";
  AppendBounded(traceBlockEndText, kTraceBlockEndTextSize, text);
  AppendBounded(traceBlockEndText, kTraceBlockEndTextSize, tail);
}

std::string TraceHeader() {
  const std::lock_guard lock(traceMutex);
  return traceHeader;
}

std::string TraceCommandText() {
  const std::lock_guard lock(traceMutex);
  return traceCommandText;
}

std::string TraceArgs() {
  const std::lock_guard lock(traceMutex);
  return traceArgs;
}

TraceTexts CurrentTrace() {
  const std::lock_guard lock(traceMutex);
  // Copying all three under one lock keeps them consistent; separate getter calls could mix two
  // commands.
  return {traceHeader, traceCommandText, traceArgs};
}

bool PromoteTraceBlockEnd() {
  const std::lock_guard lock(traceMutex);
  if (traceBlockEndText.empty()) return false;
  traceCommandText = std::move(traceBlockEndText);
  // A moved-from string has an unspecified value, and emptiness is what marks that nothing is
  // pending.
  traceBlockEndText.clear();
  traceArgs.clear();
  return true;
}

}  // namespace ruvo
