// How the game is asked to end, as the window's close and the script's game-end commands hand it to
// each other. Atomic: the user-interface thread and the interpreter share them.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

constexpr std::uint8_t kExitByPlayer = 0;   // handed to the script
constexpr std::uint8_t kExitByGameEnd = 1;  // the script's GameEnd
constexpr std::uint8_t kExitForced = 3;     // a confirmed forced exit

struct ExitState {
  // How the next close ends; set before posting a close. Any value other than 0 and 3 acts as 1.
  std::atomic<std::uint8_t> exitMode{kExitByPlayer};
  // Why the game is asked to end: 1 the window was closed, 2 a close for a settings change in
  // tablet mode; the script's game-end handling reads and clears it.
  std::atomic<std::uint8_t> gameEndMode{0};
};

}  // namespace ruvo
