// One-byte flags that the shell, the script engine and the picture threads pass between them, and
// the start values the entry function gives them.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

// The mailbox to the interpreter: 0 none, 1..145 a virtual key whose interrupt fired, or a request.
extern std::atomic<std::uint8_t> pendingInterrupt;
constexpr std::uint8_t SYSREQ_MENU_FULLSCREEN_SCRIPT = 252;
constexpr std::uint8_t SYSREQ_SCREEN_SWITCH_SCRIPT = 253;
constexpr std::uint8_t SYSREQ_EXIT_PROMPT = 254;
constexpr std::uint8_t SYSREQ_EXIT_SCRIPT = 255;

// Process 0 waits in DispWait.
extern std::atomic<bool> mainDispWaiting;

extern std::atomic<bool> cursorShown;
extern std::atomic<bool> mouseCaptured;
extern std::atomic<bool> skipForbidden;
extern std::atomic<std::uint8_t> msgWndMode;
extern std::atomic<std::uint8_t> msgWndState;
extern std::atomic<bool> namePlateShown;
extern std::atomic<bool> nameActive;
extern std::atomic<std::int32_t> shownChoiceCount;
extern std::atomic<bool> skipReadOnly;

// The message, skip and cursor state of a game that starts.
void SetStartValues();

}  // namespace ruvo
