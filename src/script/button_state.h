// The script buttons' state that the input side reads.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

constexpr std::int32_t kNoHitTestPosition = 0x7FFF;

// Entries of the keyboard chain of buttons; 0 when no chain is active.
extern std::atomic<std::int32_t> buttonChainCount;
// The button under the pointer or the keyboard cursor, -1 none.
extern std::atomic<std::int32_t> hoveredButton;
// The last hit test found a button under the pointer.
extern std::atomic<bool> mouseOverButton;
// Where the last hit test looked; kNoHitTestPosition makes the button thread test again.
extern std::atomic<std::int32_t> lastHitTestX;
extern std::atomic<std::int32_t> lastHitTestY;
// A button has acted on the current press: its release is not passed on as input.
extern std::atomic<bool> buttonInputOneLock;

}  // namespace ruvo
