/*
 * Resets the input state that several threads share, and fills the one-entry mailbox through which
 * requests reach the script thread. The wider resets are built from the narrower ones. Fields are
 * stored one by one with no lock taken here, so another thread can see a reset half done.
 */
#include "script/input_state.h"

namespace ruvo {

void ClearInputState(InputState& input) {
  SetDefaultKeyBindings(input.interruptKeyTable);
  ClearKeyTables(input);
  input.decideInput = 0;
  input.decideByMouse = 0;
  input.decideByKey = 0;
  input.mouseDownPos = {kNoPosition, kNoPosition};
  input.mouseUpPos = {kNoPosition, kNoPosition};
  input.wheelX = 0;
  input.wheelY = 0;
  input.wheelCount = 0;
  input.skipActive = 0;
  StopSkipKey(input);
  input.pendingInterrupt = 0;
  input.inputMuteCount = 0;
}

void ResetMouseTrail(InputState& input) {
  for (std::atomic<platform::Point>& entry : input.mouseTrail) entry = {kNoPosition, kNoPosition};
  input.mouseTrailPos = 0;
}

void ClearKeyTables(InputState& input) {
  for (int key = 0; key < kKeyCount; ++key) {
    input.keyDown[key] = kKeyUp;
    input.keyState[key] = key_phase::kUp;
  }
}

void ClearKeyAndDecideTables(InputState& input) {
  // Starts at 1: entry 0 keeps its state, unlike in ClearKeyTables.
  for (int key = 1; key < kKeyCount; ++key) {
    input.keyDown[key] = kKeyUp;
    input.keyState[key] = key_phase::kUp;
  }
  input.decideInput = 0;
  input.decideByMouse = 0;
  input.decideByKey = 0;
}

void StopSkipKey(InputState& input) {
  input.skipKeyLatch = 0;
  input.skipOn = 0;
  input.skipThroughChoices = 0;
  WakeWindowWatchers(input);  // its next cycle ends skipActive
}

void ClearKeysDecideAndSkip(InputState& input) {
  ClearKeyAndDecideTables(input);
  input.skipActive = 0;
  StopSkipKey(input);
}

bool CloseRequestPending(const InputState& input) {
  return IsCloseRequest(input.pendingInterrupt.load());
}

bool RaiseInterrupt(InputState& input, std::uint8_t request) {
  std::uint8_t pending = input.pendingInterrupt.load();
  // A failed exchange reloads `pending`, so a close request that arrives in between is still seen
  // and kept. With 13 pending, request 27 replaces it; with 255 pending, it is refused.
  do {
    if (IsCloseRequest(pending)) return false;
  } while (!input.pendingInterrupt.compare_exchange_weak(pending, request));
  input.scriptWake.Notify();
  return true;
}

void PostInterrupt(InputState& input, std::uint8_t request) {
  input.pendingInterrupt = request;
  input.scriptWake.Notify();
}

}  // namespace ruvo
