// The command trace the interpreter fills in debug mode: the header of the running process, the
// command's name with appended text and the operand texts. Every buffer is bounded; a text that does
// not fit is cut at a character boundary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ruvo {

constexpr std::size_t kTraceHeaderSize = 100;
constexpr std::size_t kTraceCommandTextSize = 100;
constexpr std::size_t kTraceArgsSize = 1000;

// In debug mode: starts the trace of a command: the header "[Proc=%04d Seen%04d -MainProcSeen=%04d-]",
// the command text = name, no operands.
void TraceCommand(std::string_view name, std::uint16_t process, std::uint16_t seenNo,
                  std::uint16_t mainSeenNo);
// In debug mode: appends to the command text.
void AppendTrace(std::string_view text);
// In debug mode: appends " -%010d- " with an instruction offset to the command text.
void TraceOffset(std::uint32_t offset);
// In debug mode: appends "; " and the text to the operand texts.
void AppendTraceArg(std::string_view text);

// Writes the trace line of the instruction just executed (error false) or the error line of the
// script error just stored (error true) to the CSV log.
void WriteTraceLog(bool error, std::uint16_t process);
// The script error the next error line writes.
void StoreErrorText(std::string_view text);

std::string TraceHeader();
std::string TraceCommandText();
// The operand texts as collected, each with its leading "; ".
std::string TraceArgs();

}  // namespace ruvo
