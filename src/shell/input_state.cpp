/*
 * Holds the input state as separate atomics, together with the functions that put groups of it
 * back to rest. The wider resets are built from the narrower ones: both ClearInputState and
 * ClearKeysDecideAndSkip end skipping through StopSkipKey after clearing keys and decides. No lock
 * is taken here and the stores are made one by one, so another thread can see a reset half done
 * unless the callers agree on a lock.
 */
#include "shell/input_state.h"

#include "script/key_interrupts.h"
#include "shell/shared_flags.h"

namespace ruvo {

// The empty braces zero the entries, and 0 is kKeyUp, so both tables read as "all up" even before
// ClearInputState runs.
KeyTable keyDown{};
KeyTable keyState{};
std::atomic<std::uint8_t> leftPressState{kPressReady};
std::atomic<std::uint8_t> rightPressState{kPressReady};
std::atomic<std::uint8_t> middlePressState{kPressReady};
std::atomic<bool> nonClientPressed{false};
std::atomic<bool> menuClickPending{false};
std::atomic<std::int32_t> clickCountL{0};
std::atomic<std::int32_t> clickCountR{0};
std::atomic<std::int32_t> clickCountM{0};
std::atomic<std::int32_t> pressIntervalL{0};
std::atomic<std::int32_t> pressIntervalR{0};
std::atomic<std::int32_t> pressIntervalM{0};

std::atomic<std::int32_t> mouseX{0};
std::atomic<std::int32_t> mouseY{0};
// Starts at kNoPosition because (0, 0) would be a real point of the game area.
std::atomic<platform::Point> mouseDownPos{platform::Point{kNoPosition, kNoPosition}};
std::atomic<platform::Point> mouseUpPos{platform::Point{kNoPosition, kNoPosition}};
std::atomic<std::uint8_t> mousePushButton{0};
std::atomic<std::int32_t> wheelX{0};
std::atomic<std::int32_t> wheelY{0};
std::atomic<std::int32_t> wheelCount{0};

std::atomic<std::uint8_t> captureCount{0};
std::atomic<std::int32_t> openTextBoxCount{0};
std::atomic<bool> windowActive{false};
std::atomic<bool> systemMenuOpen{false};
std::atomic<std::uint8_t> autoEnterMode{0};

std::atomic<std::uint8_t> decideInput{0};
std::atomic<std::uint8_t> decideByMouse{0};
std::atomic<std::uint8_t> decideByKey{0};
std::atomic<std::uint8_t> skipActive{0};
std::atomic<std::uint8_t> skipOn{0};
std::atomic<std::uint8_t> skipThroughChoices{0};
std::atomic<std::uint8_t> skipKeyLatch{0};
std::atomic<std::int32_t> skipLockCount{0};
std::atomic<std::uint8_t> decideHoldState{0};
std::atomic<std::uint32_t> decideRepeatDeadline{0};
std::atomic<std::int32_t> inputMuteCount{0};
std::atomic<bool> decideOnRelease{false};

std::array<std::atomic<platform::Point>, kMouseTrailLength> mouseTrail{};
std::atomic<std::int32_t> mouseTrailPos{0};
std::atomic<std::int32_t> mouseTravelX{0};
std::atomic<std::int32_t> mouseTravelY{0};

// Press states, click counts, captureCount and skipLockCount keep their values; a caller that
// needs those at rest must set them itself.
void ClearInputState() {
  SetDefaultKeyBindings();
  ClearKeyTables();
  decideInput = 0;
  decideByMouse = 0;
  decideByKey = 0;
  mouseDownPos = {kNoPosition, kNoPosition};
  mouseUpPos = {kNoPosition, kNoPosition};
  wheelX = 0;
  wheelY = 0;
  wheelCount = 0;
  skipActive = 0;
  StopSkipKey();
  pendingInterrupt = 0;
  inputMuteCount = 0;
}

void ResetMouseTrail() {
  for (std::atomic<platform::Point>& entry : mouseTrail) entry = {kNoPosition, kNoPosition};
  mouseTrailPos = 0;
}

void ClearKeyTables() {
  keyDown[0] = kKeyUp;
  keyState[0] = kKeyUp;
  for (int key = 1; key < kKeyCount; ++key) {
    keyDown[key] = kKeyUp;
    keyState[key] = kKeyUp;
  }
}

void ClearKeyAndDecideTables() {
  for (int key = 1; key < kKeyCount; ++key) {
    keyDown[key] = kKeyUp;
    keyState[key] = kKeyUp;
  }
  decideInput = 0;
  decideByMouse = 0;
  decideByKey = 0;
}

// Leaves skipActive alone, so skipping already in effect is not ended by this call; callers in
// this file that must end it at once clear skipActive too.
void StopSkipKey() {
  skipKeyLatch = 0;
  skipOn = 0;
  skipThroughChoices = 0;
}

void ClearKeysDecideAndSkip() {
  ClearKeyAndDecideTables();
  skipActive = 0;
  StopSkipKey();
}

}  // namespace ruvo
