// The command trace the interpreter fills in debug mode: the header of the running process, the
// command's name with appended text, the operand texts and a pending block-end text. Every buffer
// is bounded; a text that does not fit is cut at a character boundary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ruvo {

struct DebugState;

constexpr std::size_t kTraceHeaderSize = 100;
constexpr std::size_t kTraceCommandTextSize = 100;
constexpr std::size_t kTraceBlockEndTextSize = 100;
constexpr std::size_t kTraceArgsSize = 1000;

// In debug mode: starts the trace of a command: the header
// "[Proc=%04d Seen%04d -MainProcSeen=%04d-]", the command text = name, no operands.
void TraceCommand(const DebugState& debug, std::string_view name, std::uint16_t process,
                  std::uint16_t seenNo, std::uint16_t mainSeenNo);
// In debug mode: appends to the command text.
void AppendTrace(const DebugState& debug, std::string_view text);
// In debug mode: appends " -%010d- " with an instruction offset to the command text and drops a
// pending block-end text.
void TraceOffset(const DebugState& debug, std::uint32_t offset);
// In debug mode: appends "; " and the text to the operand texts.
void AppendTraceArg(const DebugState& debug, std::string_view text);
// In debug mode: the block-end text "}(%s) -%010d- ", logged as a line of its own after the next
// trace line.
void TraceBlockEnd(const DebugState& debug, std::string_view text, std::uint32_t offset);

std::string TraceHeader();
std::string TraceCommandText();
// The operand texts as collected, each with its leading "; ".
std::string TraceArgs();

// The three texts of one trace line, read together.
struct TraceTexts {
  std::string header;
  std::string commandText;
  std::string args;
};
TraceTexts CurrentTrace();
// When a block-end text is pending: it becomes the command text, it and the operand texts are
// cleared, and the result is true.
bool PromoteTraceBlockEnd();

}  // namespace ruvo
