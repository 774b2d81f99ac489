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
constexpr std::uint8_t kLastKeyInterrupt = 145;

constexpr bool IsCloseRequest(std::uint8_t request) {
  return request == SYSREQ_EXIT_SCRIPT || request == SYSREQ_EXIT_PROMPT;
}
// A close of the window waits for the script (its exit script or the built-in question).
bool CloseRequestPending();
// Puts `request` in the mailbox, replacing what is pending, except a close request, which stays;
// false then.
bool RaiseInterrupt(std::uint8_t request);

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

// Set by a local load until the script's return: presses, clicks and the wheel are not recorded.
extern std::atomic<bool> loadInputLock;
// Raised by open dialogs and program effects: saving and loading refuse while it is above 0.
extern std::atomic<std::int32_t> saveLoadLockCount;

// The message, skip and cursor state of a game that starts.
void SetStartValues();

}  // namespace ruvo
