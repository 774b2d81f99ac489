// The jump operations every change of Seen or label goes through. A missing Seen (or one without
// data) or label is reported with the script error box and leaves the frame without a Seen.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "script/engine.h"

namespace ruvo {

struct ScriptVm;

// The current process continues at the start of the Seen, or at its label. A failure halts.
void JumpToSeen(ScriptVm& vm, std::uint16_t seenNo);
void JumpToLabel(ScriptVm& vm, std::uint16_t seenNo, std::string_view label);

// The same on the frame of `process`, which must hold one. A failure is only reported: the process
// keeps a frame without a Seen, which the scheduler does not run.
void StartProcAtSeen(ScriptVm& vm, std::uint16_t process, std::uint16_t seenNo);
void StartProcAtLabel(ScriptVm& vm, std::uint16_t process, std::uint16_t seenNo,
                      std::string_view label);

// The current process continues at a block target (if{, else{, while{, break, continue, the block
// end, DebugIF{): the code origin plus `target`. A target past the end of the Seen's data (one that
// would wrap the 32-bit position and run the header as code, say) is a fatal script error: it is
// reported, the process halts and its position stays. False then.
bool GoToBlockTarget(ScriptVm& vm, std::uint32_t target);

// In debug mode the main window's title shows the game title, process 0's Seen and, when known, the
// source line of its last message text.
void ShowMainSeenInTitle(const Engine& engine, std::uint16_t seenNo, std::int32_t debugLine);
}  // namespace ruvo
