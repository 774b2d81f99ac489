/*
 * Builds small packs of three coloured frames in memory, writes them to a temporary folder and
 * reads them back through the frame table and the frame loaders. A location names a file, the
 * pack's offset in it and, for an archive member, its size, so loose and archived packs take the
 * same path. Damaged packs are made by overwriting single header or table fields of a good one.
 * Reading the table checks the layout of the whole pack, while a frame's picture data is judged
 * only when that frame is loaded.
 */
#include "graphics/frame_pack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "common/frame_pack_writer.h"
#include "graphics/picture_files.h"
#include "graphics/surface_helpers.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using testing::Bgr;
using testing::Bytes;

constexpr Bgr kColours[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};

testing::Picture Solid(Bgr colour) { return {2, 2, std::vector<Bgr>(4, colour), {}}; }

// Three 2 x 2 frames of red, green and blue, shown 10, 20 and 30 ms, looping from frame 1.
Bytes ThreeFramePack() {
  std::vector<tools::PackFrame> frames;
  for (int i = 0; i < 3; ++i)
    frames.push_back({testing::EncodeCg00(Solid(kColours[i])), 10u * (i + 1)});
  return tools::EncodeFramePack(frames, 1);
}

// Overwrites four existing bytes with v, lowest byte first, so 40 becomes 28 00 00 00 in hex. The
// caller must leave room for all four.
void PutAt(Bytes& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class FramePackTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = temp / name;
    // The string is built from a range, not from a C string, so zero bytes in the pack are written
    // too.
    testing::WriteText(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }

  testing::TempFolder temp;
  ImageManager manager;
};

TEST_F(FramePackTest, ALooseOrArchivedPackGivesItsTableAndEveryFrame) {
  const Bytes pack = ThreeFramePack();
  const Bytes archive = tools::EncodeArchive({{"other.cg", Bytes(37, 7)}, {"walk.pak", pack}});
  // The archive's data area follows its index; the pack is its second member.
  const std::uint64_t indexSize = 4 + 2 * 268;
  const FramePackLocation locations[] = {
      {Write("walk.pak", pack), 0, std::nullopt},
      {Write("ani.dat", archive), indexSize + 37, static_cast<std::uint32_t>(pack.size())},
  };
  for (const FramePackLocation& at : locations) {
    const std::optional<FrameTable> table = ReadFrameTable(at);
    ASSERT_TRUE(table) << at.path;
    EXPECT_EQ(table->head.frameCount, 3u);
    EXPECT_EQ(table->head.loopFrame, 1u);
    // A head of 12 bytes and three table entries of 12 bytes each come before the frame data. The
    // start counts from the beginning of the file, so the pack's base is included.
    EXPECT_EQ(table->dataStart, at.base + 12 + 36);
    ASSERT_EQ(table->entries.size(), 3u);
    EXPECT_EQ(table->entries[2].durationMs, 30u);
    for (std::uint32_t i = 0; i < 3; ++i) {
      ImageSurface frame;
      ASSERT_TRUE(LoadPackedFrame(manager, frame, at, i)) << at.path << " frame " << i;
      EXPECT_EQ(testing::PixelOf(frame, 1, 1), kColours[i]);
    }
    ImageSurface frame;
    // Index 3 is one past the last frame; the load fails and leaves the surface empty.
    EXPECT_FALSE(LoadPackedFrame(manager, frame, at, 3));
    EXPECT_FALSE(IsLoaded(frame));
    // Starts at a value no frame has, so the 2 below must come from the call.
    std::int32_t last = -1;
    ASSERT_TRUE(LoadLastPackedFrame(manager, frame, at, last));
    EXPECT_EQ(last, 2);
    EXPECT_EQ(testing::PixelOf(frame, 0, 0), kColours[2]);
  }
}

// Every fault is found before a table is kept or a frame read: the pack is unreadable as a whole.
TEST_F(FramePackTest, AMalformedPackIsRefusedWhole) {
  const Bytes good = ThreeFramePack();
  // The 48 bytes taken off are the head and the table.
  const std::size_t dataSize = good.size() - 48;
  // The head holds the table size at byte 0, the frame count at 4 and the loop frame at 8. Each
  // entry starts with the frame's offset and size, so 12 + 24 is the third frame's offset. The
  // count 0x40000000 times 12 is 0x300000000, which becomes 0 in 32 bits and would pass a check
  // made in that width.
  const struct {
    const char* name;
    std::function<void(Bytes&)> spoil;
  } cases[] = {
      {"shorter than its head", [](Bytes& b) { b.resize(8); }},
      {"no frames", [](Bytes& b) { PutAt(b, 4, 0); }},
      {"more frames than its table holds", [](Bytes& b) { PutAt(b, 4, 4); }},
      {"a frame count beyond any table", [](Bytes& b) { PutAt(b, 4, 0x40000000); }},
      {"a table past the end of the file", [](Bytes& b) { PutAt(b, 0, 0x7FFFFFF0); }},
      {"a frame past the end of the data", [&](Bytes& b) { PutAt(b, 12 + 24, dataSize - 4); }},
      {"a frame size past the end", [&](Bytes& b) { PutAt(b, 12 + 4, dataSize + 1); }},
      {"a frame offset that wraps", [](Bytes& b) { PutAt(b, 12 + 12, 0xFFFFFFF0); }},
      {"a file cut inside its frames", [](Bytes& b) { b.resize(b.size() - 1); }},
  };
  for (const auto& c : cases) {
    // Each case spoils a fresh copy, so no fault carries over into the next one.
    Bytes bytes = good;
    c.spoil(bytes);
    const FramePackLocation at{Write("bad.pak", bytes), 0, std::nullopt};
    EXPECT_FALSE(ReadFrameTable(at)) << c.name;
    ImageSurface frame;
    EXPECT_FALSE(LoadPackedFrame(manager, frame, at, 0)) << c.name;
  }
  EXPECT_FALSE(ReadFrameTable({temp / "missing.pak", 0, std::nullopt}));
  // An archive entry shorter than the pack in it.
  EXPECT_FALSE(
      ReadFrameTable({Write("cut.pak", good), 0, static_cast<std::uint32_t>(good.size() - 1)}));
}

TEST_F(FramePackTest, TheTableMayBeLargerAndTheLoopFrameOutsideCountsAsTheFirst) {
  Bytes bytes = ThreeFramePack();
  // Four spare bytes after the table: the frame data starts after them.
  bytes.insert(bytes.begin() + 48, 4, 0);
  // The table grows from 36 to 40 bytes, which moves the data start to 12 + 40 = 52. The entries
  // need no change, because frame offsets count from the data start.
  PutAt(bytes, 0, 40);
  // Valid frames are 0 to 2, so 3 is just outside and is read back as 0.
  PutAt(bytes, 8, 3);
  const FramePackLocation at{Write("wide.pak", bytes), 0, std::nullopt};
  const std::optional<FrameTable> table = ReadFrameTable(at);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->dataStart, 52u);
  EXPECT_EQ(table->head.loopFrame, 0u);
  ImageSurface frame;
  ASSERT_TRUE(LoadPackedFrame(manager, frame, at, 1));
  EXPECT_EQ(testing::PixelOf(frame, 0, 0), kColours[1]);
}

TEST_F(FramePackTest, AFrameThatIsNoPictureFailsAlone) {
  Bytes bytes = ThreeFramePack();
  bytes[48] = 'X';  // the first frame's magic
  const FramePackLocation at{Write("spoilt.pak", bytes), 0, std::nullopt};
  // The table is still accepted, since offsets and sizes are intact and the frame's own bytes are
  // not examined here.
  ASSERT_TRUE(ReadFrameTable(at));
  ImageSurface frame;
  EXPECT_FALSE(LoadPackedFrame(manager, frame, at, 0));
  EXPECT_TRUE(LoadPackedFrame(manager, frame, at, 1));
}

}  // namespace
}  // namespace ruvo
