// A process's execution frame, its call stack and the insert-string slots, with their stored forms:
// the local save keeps them byte for byte in the 32-bit layouts (280, 12 and 8 bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/clock.h"

namespace ruvo {

// The states of a stopwatch (`countState`, `allCountState`), as the saves keep them.
constexpr std::uint8_t kCountStopped = 0;
constexpr std::uint8_t kCountRunning = 1;
constexpr std::uint8_t kCountPaused = 2;

struct SeenFile;

// Frames are made with their two clocks and never moved (a running clock's timer refers to it).
struct ScriptFrame {
  ScriptFrame() = default;
  // A frame whose two stopwatches take their time from `clocks`.
  explicit ScriptFrame(ClockSource& clocks) : waitClock(clocks), countClock(clocks) {}

  std::uint16_t seenNo = 0;
  const SeenFile* seen = nullptr;  // none after a failed jump
  std::uint32_t ip = 0;            // byte offset from the start of the Seen file
  std::int32_t debugLine = 0;      // source line of the last message text; -1 after a jump
  std::uint8_t elsePending = 0;    // the last if{ was false: a following else{ runs its block
  std::uint8_t waitRunning = 0;    // waitClock runs for a wait in progress
  Clock waitClock;                 // stopwatch of the Wait family
  std::uint8_t countState = 0;     // kCountStopped, kCountRunning or kCountPaused
  Clock countClock;                // the process's counter, read through its scaled total
  std::uint8_t dispWaitActive = 0;
  std::uint32_t savedWaitMs = 0;  // clock readings filled and read only by the local save
  double savedCountMs = 0;
  double savedCountRate = 0;
  std::array<std::uint8_t, 8> unusedBytes{};  // kept as found in a loaded frame
  std::int32_t procOrgData = 0;  // value given to a process started by a button hover script
};

enum class CallKind : std::uint8_t { Ordinary = 0, System = 1 };

// One saved caller frame.
struct CallStackNode {
  std::unique_ptr<ScriptFrame> frame;
  CallKind kind = CallKind::Ordinary;
};

struct ProcessSlot {
  std::unique_ptr<ScriptFrame> frame;    // none: the slot is free
  std::vector<CallStackNode> callStack;  // back() is the top
  std::int32_t lockedBy = -1;            // -1 runnable, else the process that locked it
};

// An insert-string slot names the string cell that a placeholder 1..26 in a message text stands
// for.
enum class InsStrKind : std::uint8_t { SI = 0, SG = 1, ST = 2 };
struct InsStrSlot {
  std::uint8_t kind = 0;  // InsStrKind; a loaded slot may hold anything
  std::int32_t index = 0;
};
constexpr std::size_t kInsStrSlotCount = 26;

constexpr std::size_t kScriptFrameStoredSize = 280;
constexpr std::size_t kCallStackNodeStoredSize = 12;
constexpr std::size_t kInsStrSlotStoredSize = 8;

// The stored frame: the pointer is written as 0 and the two clock records as zeros (a load replaces
// them), padding as zeros.
void StoreScriptFrame(const ScriptFrame& frame,
                      std::span<std::uint8_t, kScriptFrameStoredSize> out);
// Reads the stored fields over `frame`; `seen` becomes none (the loader binds it by `seenNo`) and
// the clocks are left to the loader.
void LoadScriptFrame(std::span<const std::uint8_t, kScriptFrameStoredSize> in, ScriptFrame& frame);

// The stored node: its `next` field is non-zero while another node follows it.
void StoreCallStackNode(CallKind kind, bool moreFollow,
                        std::span<std::uint8_t, kCallStackNodeStoredSize> out);
struct StoredCallStackNode {
  CallKind kind;
  bool moreFollow;
};
StoredCallStackNode LoadCallStackNode(std::span<const std::uint8_t, kCallStackNodeStoredSize> in);

void StoreInsStrSlot(const InsStrSlot& slot, std::span<std::uint8_t, kInsStrSlotStoredSize> out);
InsStrSlot LoadInsStrSlot(std::span<const std::uint8_t, kInsStrSlotStoredSize> in);

}  // namespace ruvo
