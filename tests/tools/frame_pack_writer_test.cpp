/*
 * Encodes a pack of three frames and follows its table as a reader would: a 12-byte head with
 * table size, frame count and loop frame, then 12 bytes for each frame with offset, size and
 * duration. Offsets count from the end of the table.
 */
#include "common/frame_pack_writer.h"

#include <gtest/gtest.h>

#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

TEST(FramePackWriter, TableAndFramesWhereTheReaderLooks) {
  const std::vector<PackFrame> frames{{Bytes{1, 2, 3}, 100}, {Bytes{4}, 0}, {Bytes{5, 6}, 250}};
  const Bytes pack = EncodeFramePack(frames, 2);
  const std::uint32_t tableSize = ReadLe(pack, 0, 4);
  EXPECT_EQ(tableSize, 36u);
  EXPECT_EQ(ReadLe(pack, 4, 4), 3u);
  EXPECT_EQ(ReadLe(pack, 8, 4), 2u);
  const std::size_t dataStart = 12 + tableSize;
  // Tracks the furthest byte a frame reaches; here 12 + 36 + 6 = 54, which must be the whole pack.
  std::size_t end = dataStart;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::uint32_t offset = ReadLe(pack, 12 + 12 * i, 4);
    const std::uint32_t size = ReadLe(pack, 16 + 12 * i, 4);
    EXPECT_EQ(ReadLe(pack, 20 + 12 * i, 4), frames[i].durationMs);
    ASSERT_LE(dataStart + offset + size, pack.size());
    EXPECT_EQ(Bytes(pack.begin() + dataStart + offset, pack.begin() + dataStart + offset + size),
              frames[i].file);
    end = std::max<std::size_t>(end, dataStart + offset + size);
  }
  EXPECT_EQ(end, pack.size());
}

TEST(FramePackWriter, RefusesNoFramesAndALoopFrameOutsideThePack) {
  EXPECT_THROW(EncodeFramePack({}, 0), ToolError);
  // Two frames have the indices 0 and 1, so loop frame 2 is the first one outside.
  EXPECT_THROW(EncodeFramePack({{Bytes{1}, 10}, {Bytes{2}, 10}}, 2), ToolError);
}

}  // namespace
}  // namespace ruvo::tools::test
