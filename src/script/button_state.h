// The script buttons' state that the input side reads: the button thread's hit test, the keyboard
// chain and the press a button took. Atomic: the button thread, the input thread, the window
// procedure and the interpreter share them.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

constexpr std::int32_t kNoHitTestPosition = 0x7FFF;

struct ButtonState {
  // Entries of the keyboard chain of buttons; 0 when no chain is active.
  std::atomic<std::int32_t> buttonChainCount{0};
  // The button under the pointer or the keyboard cursor, -1 none.
  std::atomic<std::int32_t> hoveredButton{-1};
  // The last hit test found a button under the pointer.
  std::atomic<bool> mouseOverButton{false};
  // Where the last hit test looked; kNoHitTestPosition makes the button thread test again.
  std::atomic<std::int32_t> lastHitTestX{kNoHitTestPosition};
  std::atomic<std::int32_t> lastHitTestY{kNoHitTestPosition};
  // A button has acted on the current press: its release is not passed on as input.
  std::atomic<bool> buttonInputOneLock{false};
};

}  // namespace ruvo
