// The input thread: once a millisecond it turns the raw key and mouse tables into the game's input
// (decide, skip, the message-window toggle and key interrupts, as the interrupt key table binds
// them) and keeps the pointer's game position, its trail and its average speed. Once nothing
// moves any more (no key held or waiting to be consumed, the pointer still for a whole trail and
// its average speed 0) another cycle would change nothing, and the thread sleeps until an event
// or a change of what it reads wakes it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/window.h"
#include "script/input_state.h"
#include "shell/runtime.h"

namespace ruvo {

// One cycle of the input thread, with what the thread keeps from cycle to cycle.
class InputCycle {
 public:
  // The pointer's present position is the start of its travel.
  InputCycle(Runtime& rt, platform::WindowSystem& window);

  // `nowMs`: mainClock as the cycle starts.
  void Run(std::uint32_t nowMs);
  // After Run: a cycle now would change nothing until an event or a change of what it reads.
  bool Settled() const { return settled_; }
  // After a sleep: the average speed is measured over a window that starts now.
  void Resume();

 private:
  void ReleaseCtrlAltChord();
  void MarkPressesSeen();
  void DropKeysDuringTransition();
  void UpdateKeys(std::uint32_t nowMs);
  void PressedKey(int key, std::uint8_t action, std::uint32_t nowMs);
  void ReleasedKey(int key, std::uint8_t action);
  void ToggleOnce(int key);
  void InterruptOnce(int key);
  void UpdateMouseTravel();
  void UpdatePointer();
  bool NothingMoves(bool keysIdle) const;

  Runtime& rt_;
  platform::WindowSystem& window_;
  // Per key: its current press has been acted on.
  std::array<bool, kKeyCount> taken_{};
  // Per key: a cycle has seen it pressed since it was last up (or dropped its press). A press
  // released before any cycle saw it (a quick tap, or both events in one delivery) still acts as
  // a press.
  std::array<bool, kKeyCount> seenPressed_{};
  bool ctrlAltHeld_ = false;
  std::int64_t travelSumX_ = 0;
  std::int64_t travelSumY_ = 0;
  std::int32_t travelCycles_ = 0;
  platform::Point lastCursor_;  // desktop coordinates
  // Cycles the pointer's game position has stayed the same; the trail holds only it once they
  // reach its length.
  std::int32_t stillCycles_ = 0;
  platform::Point lastGamePos_;
  bool releasePending_ = false;  // the cycle asked for the mouse capture to be released
  bool settled_ = false;
};

// The hidden (player) or shown message window: hides or shows its objects and waits for the frame.
void ToggleMessageWindow(Runtime& rt);

}  // namespace ruvo
