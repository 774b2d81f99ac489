// Frame packs: a 12-byte head (table size, frame count, loop frame), one 12-byte entry a frame
// (offset from the start of the frame data, size, display time), then the frames, each a complete
// picture file. A pack lies at a base offset of a file: 0 for a loose file, the entry's offset in
// a resource archive. The head and the whole table are checked against each other and against the
// pack's extent before a table is kept or a frame read; a pack that fails is unreadable as a whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "graphics/image_manager.h"
#include "graphics/image_surface.h"
#include "platform/files.h"

namespace ruvo {

constexpr std::size_t kFramePackHeadSize = 12;
constexpr std::size_t kFramePackEntrySize = 12;
// More frames than this are no animation anyone made; such a pack is refused before its table is
// allocated.
constexpr std::uint32_t kMaxPackFrames = 1'000'000;

// Where a pack's bytes are.
struct FramePackLocation {
  platform::Path path;
  std::uint64_t base = 0;             // where the pack starts in the file
  std::optional<std::uint32_t> size;  // its length (an archive entry's); none: to the file's end
};

struct FramePackEntry {
  std::uint32_t offset = 0;  // from the start of the frame data
  std::uint32_t size = 0;
  std::uint32_t durationMs = 0;
};

struct FramePackHead {
  std::uint32_t tableSize = 0;
  std::uint32_t frameCount = 0;
  std::uint32_t loopFrame = 0;  // below frameCount once checked (a pack's other value counts as 0)
};

// A checked table: every entry's frame lies inside the pack.
struct FrameTable {
  FramePackHead head;
  std::uint64_t dataStart = 0;  // absolute position of the frame data in the file
  std::vector<FramePackEntry> entries;
};

// The head of a pack of `packSize` bytes: at least one frame, at most kMaxPackFrames, a table of at
// least 12 bytes a frame that fits in the pack. A loop frame outside the frames becomes 0.
std::optional<FramePackHead> ParseFramePackHead(std::span<const std::uint8_t> head,
                                                std::uint64_t packSize);
// The entries of `table` (the `tableSize` bytes after the head): each frame must lie inside the
// frame data of a pack of `packSize` bytes. `dataStart` is left to the caller.
std::optional<FrameTable> ParseFrameTable(const FramePackHead& head,
                                          std::span<const std::uint8_t> table,
                                          std::uint64_t packSize);

// ReadFrameTable: the checked head and table of the pack; none when the file cannot be read or the
// pack is malformed.
std::optional<FrameTable> ReadFrameTable(const FramePackLocation& pack);
// Decodes frame `index` of a read table into `surface` (released first); false when the index is
// not a frame, its bytes cannot be read or are no picture.
bool LoadTableFrame(ImageManager& manager, ImageSurface& surface, const platform::Path& path,
                    const FrameTable& table, std::uint32_t index);
// LoadPackedFrame: frame `index` of the pack; LoadLastPackedFrame: its last frame, whose index it
// stores.
bool LoadPackedFrame(ImageManager& manager, ImageSurface& surface, const FramePackLocation& pack,
                     std::uint32_t index);
bool LoadLastPackedFrame(ImageManager& manager, ImageSurface& surface,
                         const FramePackLocation& pack, std::int32_t& index);

}  // namespace ruvo
