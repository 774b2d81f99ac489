#include "shell/input_state.h"

namespace ruvo {

KeyTable keyDown{};
KeyTable keyState{};
std::atomic<std::uint8_t> decideInput{0};
std::atomic<std::uint8_t> decideByMouse{0};
std::atomic<std::uint8_t> decideByKey{0};
std::atomic<std::uint8_t> decideHoldState{0};
std::atomic<std::uint8_t> skipActive{0};
std::atomic<std::uint8_t> skipOn{0};
std::atomic<std::uint8_t> skipOnCompanion{0};
std::atomic<std::uint8_t> skipKeyLatch{0};

void ClearKeyAndDecideTables() {
  for (int k = 1; k < platform::kVirtualKeyCount; ++k) {
    keyDown[k] = 0;
    keyState[k] = 0;
  }
  decideInput = 0;
  decideByMouse = 0;
  decideByKey = 0;
}

void ClearKeysDecideAndSkip() {
  ClearKeyAndDecideTables();
  skipActive = 0;
  skipOn = 0;
  skipOnCompanion = 0;
  skipKeyLatch = 0;
}

}  // namespace ruvo
