// The interrupt key table: what each virtual key and mouse button does when pressed. Scripts bind
// the keys (decide, skip, message-window toggle, call or jump in the process that bound them); the
// input thread acts on decide, skip and the toggle at once and hands calls and jumps to the
// interpreter through pendingInterrupt. Also the locks a local load puts on input.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"
#include "script/system_config.h"

namespace ruvo {

constexpr std::uint8_t KEY_ACTION_NONE = 0;
constexpr std::uint8_t KEY_ACTION_DECIDE = 1;
constexpr std::uint8_t KEY_ACTION_SKIP = 2;
constexpr std::uint8_t KEY_ACTION_MSGWND = 3;
constexpr std::uint8_t KEY_ACTION_CALL = 10;
constexpr std::uint8_t KEY_ACTION_JUMP = 11;

// Stored raw in local save files.
struct InterruptKeyTable {
  std::uint8_t action[platform::kVirtualKeyCount];
  std::uint16_t owner[platform::kVirtualKeyCount];  // the process that bound a call or jump
  std::uint16_t seen[platform::kVirtualKeyCount];
  char label[platform::kVirtualKeyCount][kNameFieldSize];  // empty: the Seen's start
};
static_assert(sizeof(InterruptKeyTable) == 38690);

// One key's action, read and written as a single byte whatever thread holds the table. Whole-table
// changes hold inputLock; single bindings are written without it.
inline std::uint8_t KeyAction(InterruptKeyTable& table, int key) {
  return std::atomic_ref<std::uint8_t>(table.action[key]).load(std::memory_order_relaxed);
}
inline void SetKeyAction(InterruptKeyTable& table, int key, std::uint8_t action) {
  std::atomic_ref<std::uint8_t>(table.action[key]).store(action, std::memory_order_relaxed);
}

// The bindings of a game that starts: the left button and Enter decide, Ctrl skips, Space toggles
// the message window; no other key does anything. Owners, Seens and labels stay.
void SetDefaultKeyBindings(InterruptKeyTable& table);
// The bindings ReleaseKeyInputAll and KeyInputPush leave: the left button and Enter decide, Ctrl
// skips; no other key (Space neither) does anything. Owners, Seens and labels stay.
void SetPlainKeyBindings(InterruptKeyTable& table);

// The pushed copies of the table, the top last. A script that pushes without popping would grow
// it without end: it holds at most kKeyInputStackMax copies.
using KeyInputStack = std::vector<InterruptKeyTable>;
constexpr std::size_t kKeyInputStackMax = 64;

// KeyInputPush: a copy of the whole table goes on the stack and the table keeps the plain
// bindings; false (nothing changes) when the stack is full. Under inputLock.
bool PushKeyTable(InterruptKeyTable& table, KeyInputStack& stack);
// KeyInputPop: the top copy comes back whole and leaves the stack; false (nothing changes) when
// the stack is empty. Under inputLock.
bool PopKeyTable(InterruptKeyTable& table, KeyInputStack& stack);

struct KeyBinding {
  std::uint8_t action = 0;
  std::uint16_t owner = 0;
  std::uint16_t seen = 0;
  std::string label;  // empty: the Seen's start
};

// The binding of a virtual key 1..145 (none for other numbers), read under inputLock.
KeyBinding KeyBindingOf(InterruptKeyTable& table, std::uint8_t key);

}  // namespace ruvo
