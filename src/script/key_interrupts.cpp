/*
 * Fills, saves, restores and reads the interrupt key table. Actions are stored one atomic byte at
 * a time, while owners, Seens and labels are copied as plain memory, so pushing, popping and
 * reading a binding rely on the caller holding inputLock.
 */
#include "script/key_interrupts.h"

#include <cstring>

#include "platform/virtual_keys.h"

namespace ruvo {

void SetDefaultKeyBindings(InterruptKeyTable& table) {
  for (int key = 0; key < platform::kVirtualKeyCount; ++key)
    SetKeyAction(table, key, KEY_ACTION_NONE);
  SetKeyAction(table, platform::vk::kLeftButton, KEY_ACTION_DECIDE);
  SetKeyAction(table, platform::vk::kEnter, KEY_ACTION_DECIDE);
  SetKeyAction(table, platform::vk::kControl, KEY_ACTION_SKIP);
  SetKeyAction(table, platform::vk::kSpace, KEY_ACTION_MSGWND);
}

void SetPlainKeyBindings(InterruptKeyTable& table) {
  SetDefaultKeyBindings(table);
  SetKeyAction(table, platform::vk::kSpace, KEY_ACTION_NONE);
}

bool PushKeyTable(InterruptKeyTable& table, KeyInputStack& stack) {
  if (stack.size() >= kKeyInputStackMax) return false;
  // The copy must come before the plain bindings are set, or the script's own actions would be
  // lost.
  stack.push_back(table);
  SetPlainKeyBindings(table);
  return true;
}

bool PopKeyTable(InterruptKeyTable& table, KeyInputStack& stack) {
  if (stack.empty()) return false;
  // The input thread reads the actions under inputLock too, but byte by byte as every writer.
  for (int key = 0; key < platform::kVirtualKeyCount; ++key)
    SetKeyAction(table, key, stack.back().action[key]);
  std::memcpy(table.owner, stack.back().owner, sizeof table.owner);
  std::memcpy(table.seen, stack.back().seen, sizeof table.seen);
  std::memcpy(table.label, stack.back().label, sizeof table.label);
  stack.pop_back();
  return true;
}

KeyBinding KeyBindingOf(InterruptKeyTable& table, std::uint8_t key) {
  // Key 0 stands for nothing pending, and numbers from kVirtualKeyCount up are system requests;
  // both get an empty binding.
  if (key == 0 || key >= platform::kVirtualKeyCount) return {};
  const char* label = table.label[key];
  // The length is bounded because a label may fill its field without a terminator.
  return {KeyAction(table, key), table.owner[key], table.seen[key],
          std::string(label, strnlen(label, kNameFieldSize))};
}

}  // namespace ruvo
