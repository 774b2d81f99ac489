// Keys bound to actions by the script (decide, skip, message-window toggle, call, jump in the process
// that bound them), and the locks a local load puts on input.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace ruvo {

constexpr std::uint8_t KEY_ACTION_CALL = 10;
constexpr std::uint8_t KEY_ACTION_JUMP = 11;

struct KeyBinding {
  std::uint8_t action = 0;
  std::uint16_t owner = 0;
  std::uint16_t seen = 0;
  std::string label;  // empty: the Seen's start
};

// The binding of a virtual key 1..145, read under inputLock.
KeyBinding KeyBindingOf(std::uint8_t key);

// Byte 0 stops the interpreter's input update and the tail's interrupts and requests; byte 1 stops
// the button hit test.
extern std::array<std::atomic<std::uint8_t>, 2> loadInterruptLock;

}  // namespace ruvo
