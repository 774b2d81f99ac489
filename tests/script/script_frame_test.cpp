/*
 * Pins the byte layout in which script frames, call stack nodes and InsStr slots are stored. Each
 * test stores a value into a byte array, checks bytes at fixed offsets and loads it back, so a
 * matching change to both store and load still shows. Numbers are little-endian, and no pointer is
 * stored as an address.
 */
#include "script/script_frame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ruvo {
namespace {

std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  // The top byte is widened to unsigned before the shift: as a plain int, a byte of 0x80 or more
  // would reach the sign bit.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

TEST(StoredScriptFrame, FieldsSitAtTheirOffsets) {
  ScriptFrame frame;
  frame.seenNo = 0x1234;
  frame.ip = 0xA0B0C0D0;
  frame.debugLine = -1;
  frame.elsePending = 1;
  frame.waitRunning = 1;
  frame.countState = 2;
  frame.dispWaitActive = 1;
  frame.savedWaitMs = 500;
  frame.unusedBytes = {1, 2, 3, 4, 5, 6, 7, 8};
  frame.savedCountMs = 1.5;
  frame.savedCountRate = 2.0;
  frame.procOrgData = -7;
  std::array<std::uint8_t, kScriptFrameStoredSize> bytes;
  // The filler makes any byte that the store skips show up as 0xEE in the checks for zero below.
  bytes.fill(0xEE);
  StoreScriptFrame(frame, bytes);

  EXPECT_EQ(bytes[0] | bytes[1] << 8, 0x1234);
  EXPECT_EQ(U32At(bytes, 4), 0u);  // the Seen pointer
  EXPECT_EQ(U32At(bytes, 8), 0xA0B0C0D0u);
  EXPECT_EQ(U32At(bytes, 12), 0xFFFFFFFFu);
  EXPECT_EQ(bytes[16], 1);
  EXPECT_EQ(bytes[17], 1);
  EXPECT_EQ(bytes[128], 2);
  EXPECT_EQ(bytes[240], 1);
  EXPECT_EQ(U32At(bytes, 244), 500u);
  EXPECT_EQ(bytes[248], 1);
  EXPECT_EQ(bytes[255], 8);
  double countMs = 0, rate = 0;
  std::memcpy(&countMs, &bytes[256], 8);  // this machine is little-endian too
  std::memcpy(&rate, &bytes[264], 8);
  EXPECT_EQ(countMs, 1.5);
  EXPECT_EQ(rate, 2.0);
  EXPECT_EQ(static_cast<std::int32_t>(U32At(bytes, 272)), -7);
  for (std::size_t i = 24; i < 128; ++i) EXPECT_EQ(bytes[i], 0) << i;  // the wait clock
  EXPECT_EQ(U32At(bytes, 276), 0u);

  ScriptFrame loaded;
  // A non-null dummy, so that the null seen afterwards proves that loading resets the pointer.
  loaded.seen = reinterpret_cast<const SeenFile*>(&frame);
  LoadScriptFrame(bytes, loaded);
  EXPECT_EQ(loaded.seen, nullptr);
  EXPECT_EQ(loaded.seenNo, frame.seenNo);
  EXPECT_EQ(loaded.ip, frame.ip);
  EXPECT_EQ(loaded.debugLine, -1);
  EXPECT_EQ(loaded.elsePending, 1);
  EXPECT_EQ(loaded.countState, 2);
  EXPECT_EQ(loaded.unusedBytes, frame.unusedBytes);
  EXPECT_EQ(loaded.savedCountRate, 2.0);
  EXPECT_EQ(loaded.procOrgData, -7);
}

TEST(StoredCallStackNode, NextSaysWhetherMoreFollow) {
  std::array<std::uint8_t, kCallStackNodeStoredSize> bytes;
  StoreCallStackNode(CallKind::System, true, bytes);
  EXPECT_EQ(U32At(bytes, 0), 0u);
  // This field only tells zero from non-zero, so no particular value is expected.
  EXPECT_NE(U32At(bytes, 4), 0u);
  EXPECT_EQ(bytes[8], 1);
  const StoredCallStackNode node = LoadCallStackNode(bytes);
  EXPECT_EQ(node.kind, CallKind::System);
  EXPECT_TRUE(node.moreFollow);
  StoreCallStackNode(CallKind::Ordinary, false, bytes);
  EXPECT_FALSE(LoadCallStackNode(bytes).moreFollow);
}

TEST(StoredInsStrSlot, KindThenIndex) {
  std::array<std::uint8_t, kInsStrSlotStoredSize> bytes;
  StoreInsStrSlot({2, 0x01020304}, bytes);
  // The index starts at byte 4, lowest byte first: 0x01020304 becomes 4, 3, 2, 1.
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{2, 0, 0, 0, 4, 3, 2, 1}));
  const InsStrSlot slot = LoadInsStrSlot(bytes);
  EXPECT_EQ(slot.kind, 2);
  EXPECT_EQ(slot.index, 0x01020304);
}

}  // namespace
}  // namespace ruvo
