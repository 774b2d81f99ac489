/*
 * Converts frames, call stack nodes and insert-string slots to and from their fixed stored
 * layouts. Put and Get move single values at the offsets below, lowest byte first, so the stored
 * form depends neither on the host's byte order nor on how the structs are laid out in memory.
 * Store functions clear the output before filling in fields, which gives gaps a fixed value.
 * Pointers and clocks are not restored here: the loader has to supply them after LoadScriptFrame.
 */
#include "script/script_frame.h"

#include <algorithm>
#include <bit>

namespace ruvo {
namespace {

// Offsets of the stored ScriptFrame.
constexpr std::size_t kFrameSeenNo = 0;
// Bytes 2 to 7 before this hold padding and the Seen pointer.
constexpr std::size_t kFrameIp = 8;
constexpr std::size_t kFrameDebugLine = 12;
constexpr std::size_t kFrameElsePending = 16;
constexpr std::size_t kFrameWaitRunning = 17;
constexpr std::size_t kFrameWaitClock = 24;
constexpr std::size_t kFrameCountState = 128;
constexpr std::size_t kFrameCountClock = 136;
constexpr std::size_t kFrameDispWaitActive = 240;
constexpr std::size_t kFrameSavedWaitMs = 244;
constexpr std::size_t kFrameUnused = 248;
constexpr std::size_t kFrameSavedCountMs = 256;
constexpr std::size_t kFrameSavedCountRate = 264;
constexpr std::size_t kFrameProcOrgData = 272;
// Each clock record fills the gap up to the next field: 24 + 104 = 128 and 136 + 104 = 240.
constexpr std::size_t kStoredClockSize = 104;
static_assert(kFrameWaitClock + kStoredClockSize == kFrameCountState);
static_assert(kFrameCountClock + kStoredClockSize == kFrameDispWaitActive);
static_assert(kFrameUnused + sizeof(ScriptFrame::unusedBytes) == kFrameSavedCountMs);
// The last 4 bytes are padding after the 4-byte value: 272 + 4 + 4 = 280.
static_assert(kFrameProcOrgData + 4 + 4 == kScriptFrameStoredSize);

// Offsets of the stored CallStackNode and InsStrSlot.
constexpr std::size_t kNodeNext = 4;
constexpr std::size_t kNodeKind = 8;
static_assert(kNodeKind + 1 + 3 == kCallStackNodeStoredSize);
constexpr std::size_t kSlotKind = 0;
constexpr std::size_t kSlotIndex = 4;
static_assert(kSlotIndex + 4 == kInsStrSlotStoredSize);

// Sizes other than 8, 4 and 2 fall to one byte; a type of, say, 3 bytes then fails to compile in
// bit_cast, which needs equal sizes.
template <std::size_t N>
using UIntOfSize =
    std::conditional_t<N == 8, std::uint64_t,
                       std::conditional_t<N == 4, std::uint32_t,
                                          std::conditional_t<N == 2, std::uint16_t, std::uint8_t>>>;

template <typename T>
void Put(std::span<std::uint8_t> out, std::size_t offset, T value) {
  // bit_cast keeps the exact bit pattern, so a double is stored without rounding; the 16-bit value
  // 0x1234 is written as 34 12.
  auto bits = std::bit_cast<UIntOfSize<sizeof(T)>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

template <typename T>
T Get(std::span<const std::uint8_t> in, std::size_t offset) {
  UIntOfSize<sizeof(T)> bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    // Small unsigned types are promoted to int by the shift and the OR, hence the cast back to the
    // stored width.
    bits = static_cast<UIntOfSize<sizeof(T)>>(bits |
                                              (UIntOfSize<sizeof(T)>{in[offset + i]} << (8 * i)));
  }
  return std::bit_cast<T>(bits);
}

}  // namespace

void StoreScriptFrame(const ScriptFrame& frame,
                      std::span<std::uint8_t, kScriptFrameStoredSize> out) {
  // The Seen pointer, the clock records and the padding stay zero.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  Put(out, kFrameSeenNo, frame.seenNo);
  Put(out, kFrameIp, frame.ip);
  Put(out, kFrameDebugLine, frame.debugLine);
  Put(out, kFrameElsePending, frame.elsePending);
  Put(out, kFrameWaitRunning, frame.waitRunning);
  Put(out, kFrameCountState, frame.countState);
  Put(out, kFrameDispWaitActive, frame.dispWaitActive);
  Put(out, kFrameSavedWaitMs, frame.savedWaitMs);
  // Written back as they were loaded, so a load followed by a save does not alter these bytes.
  std::copy(frame.unusedBytes.begin(), frame.unusedBytes.end(), out.begin() + kFrameUnused);
  Put(out, kFrameSavedCountMs, frame.savedCountMs);
  Put(out, kFrameSavedCountRate, frame.savedCountRate);
  Put(out, kFrameProcOrgData, frame.procOrgData);
}

void LoadScriptFrame(std::span<const std::uint8_t, kScriptFrameStoredSize> in, ScriptFrame& frame) {
  frame.seenNo = Get<std::uint16_t>(in, kFrameSeenNo);
  // A frame being reused could otherwise keep a pointer that no longer agrees with the number just
  // read.
  frame.seen = nullptr;
  frame.ip = Get<std::uint32_t>(in, kFrameIp);
  frame.debugLine = Get<std::int32_t>(in, kFrameDebugLine);
  frame.elsePending = Get<std::uint8_t>(in, kFrameElsePending);
  frame.waitRunning = Get<std::uint8_t>(in, kFrameWaitRunning);
  frame.countState = Get<std::uint8_t>(in, kFrameCountState);
  frame.dispWaitActive = Get<std::uint8_t>(in, kFrameDispWaitActive);
  frame.savedWaitMs = Get<std::uint32_t>(in, kFrameSavedWaitMs);
  std::copy_n(in.begin() + kFrameUnused, frame.unusedBytes.size(), frame.unusedBytes.begin());
  frame.savedCountMs = Get<double>(in, kFrameSavedCountMs);
  frame.savedCountRate = Get<double>(in, kFrameSavedCountRate);
  frame.procOrgData = Get<std::int32_t>(in, kFrameProcOrgData);
}

void StoreCallStackNode(CallKind kind, bool moreFollow,
                        std::span<std::uint8_t, kCallStackNodeStoredSize> out) {
  // The frame pointer stays zero: the frame image follows the node.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  // Serves as a flag instead of an address: a stack of three nodes is stored with 1, 1 and 0.
  Put(out, kNodeNext, std::uint32_t{moreFollow ? 1u : 0u});
  Put(out, kNodeKind, static_cast<std::uint8_t>(kind));
}

StoredCallStackNode LoadCallStackNode(std::span<const std::uint8_t, kCallStackNodeStoredSize> in) {
  // Any non-zero value counts as another node, not just the 1 that StoreCallStackNode writes.
  return {static_cast<CallKind>(Get<std::uint8_t>(in, kNodeKind)),
          Get<std::uint32_t>(in, kNodeNext) != 0};
}

void StoreInsStrSlot(const InsStrSlot& slot, std::span<std::uint8_t, kInsStrSlotStoredSize> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  // Kind 2 with index 5 becomes 02 00 00 00 05 00 00 00; the three bytes after the kind are
  // padding.
  Put(out, kSlotKind, slot.kind);
  Put(out, kSlotIndex, slot.index);
}

InsStrSlot LoadInsStrSlot(std::span<const std::uint8_t, kInsStrSlotStoredSize> in) {
  // The kind stays a plain byte, so a number outside InsStrKind survives loading and storing
  // unchanged.
  return {Get<std::uint8_t>(in, kSlotKind), Get<std::int32_t>(in, kSlotIndex)};
}

}  // namespace ruvo
