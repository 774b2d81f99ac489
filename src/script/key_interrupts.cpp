#include "script/key_interrupts.h"

#include <cstring>

#include "platform/virtual_keys.h"

namespace ruvo {

InterruptKeyTable interruptKeyTable{};
std::array<std::atomic<std::uint8_t>, 2> loadInterruptLock{};

void SetDefaultKeyBindings() {
  for (int key = 0; key < platform::kVirtualKeyCount; ++key) SetKeyAction(key, KEY_ACTION_NONE);
  SetKeyAction(platform::vk::kLeftButton, KEY_ACTION_DECIDE);
  SetKeyAction(platform::vk::kEnter, KEY_ACTION_DECIDE);
  SetKeyAction(platform::vk::kControl, KEY_ACTION_SKIP);
  SetKeyAction(platform::vk::kSpace, KEY_ACTION_MSGWND);
}

KeyBinding KeyBindingOf(std::uint8_t key) {
  if (key == 0 || key >= platform::kVirtualKeyCount) return {};
  const char* label = interruptKeyTable.label[key];
  return {KeyAction(key), interruptKeyTable.owner[key], interruptKeyTable.seen[key],
          std::string(label, strnlen(label, kNameFieldSize))};
}

}  // namespace ruvo
