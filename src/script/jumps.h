// The jump operations every change of Seen or label goes through.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace ruvo {

struct ScriptVm;

// The current process continues at the start of the Seen, or at its label; a missing Seen or label
// is reported and halts.
void JumpToSeen(ScriptVm& vm, std::uint16_t seenNo);
void JumpToLabel(ScriptVm& vm, std::uint16_t seenNo, std::string_view label);

// Depth of system calls (the exit script); the exit requests are honoured only at depth 0.
extern std::atomic<std::int32_t> systemCallDepth;

}  // namespace ruvo
