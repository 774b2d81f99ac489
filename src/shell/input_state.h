// The key, decide and skip tables that the window procedure and the input thread fill and the
// interpreter consumes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/window.h"

namespace ruvo {

using KeyTable = std::array<std::atomic<std::uint8_t>, platform::kVirtualKeyCount>;

// Per virtual key: 0 up, 1 pressed, 2 released and not yet consumed.
extern KeyTable keyDown;
// Per virtual key: 0 up, 1 newly pressed, then 2, 3 and 4 (auto-repeat) as the interpreter advances it.
extern KeyTable keyState;
extern std::atomic<std::uint8_t> decideInput;  // a decide arrived; lives through two passes
extern std::atomic<std::uint8_t> decideByMouse;
extern std::atomic<std::uint8_t> decideByKey;
extern std::atomic<std::uint8_t> decideHoldState;  // 1 a decide key is held, 2 just released
extern std::atomic<std::uint8_t> skipActive;
extern std::atomic<std::uint8_t> skipOn;
extern std::atomic<std::uint8_t> skipOnCompanion;
extern std::atomic<std::uint8_t> skipKeyLatch;

// Forgets every key state of keys 1..145 and the pending decide.
void ClearKeyAndDecideTables();
// The same, and skipping stops.
void ClearKeysDecideAndSkip();

}  // namespace ruvo
