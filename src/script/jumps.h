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

// In debug mode the main window's title shows the game title, process 0's Seen and, when known, the
// source line of its last message text.
void ShowMainSeenInTitle(const Engine& engine, std::uint16_t seenNo, std::int32_t debugLine);


}  // namespace ruvo
