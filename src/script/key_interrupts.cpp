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

KeyBinding KeyBindingOf(InterruptKeyTable& table, std::uint8_t key) {
  if (key == 0 || key >= platform::kVirtualKeyCount) return {};
  const char* label = table.label[key];
  return {KeyAction(table, key), table.owner[key], table.seen[key],
          std::string(label, strnlen(label, kNameFieldSize))};
}

}  // namespace ruvo
