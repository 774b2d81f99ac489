#include "script/key_interrupts.h"

#include "platform/virtual_keys.h"

namespace ruvo {

InterruptKeyTable interruptKeyTable{};
std::atomic<bool> loadInterruptLock[2]{};

void SetDefaultKeyBindings() {
  for (int key = 0; key < platform::kVirtualKeyCount; ++key) SetKeyAction(key, KEY_ACTION_NONE);
  SetKeyAction(platform::vk::kLeftButton, KEY_ACTION_DECIDE);
  SetKeyAction(platform::vk::kEnter, KEY_ACTION_DECIDE);
  SetKeyAction(platform::vk::kControl, KEY_ACTION_SKIP);
  SetKeyAction(platform::vk::kSpace, KEY_ACTION_MSGWND);
}

}  // namespace ruvo
