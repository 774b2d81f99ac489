/*
 * Reads a pack's frame table and decodes single frames from it into surfaces. ReadFrameTable
 * bounds the pack within its file, reads the head, then the entries; the two Parse functions do
 * the checking on bytes already in memory. LoadTableFrame works from a table the caller holds,
 * while LoadPackedFrame and LoadLastPackedFrame read the table again on every call.
 */
#include "graphics/frame_pack.h"

#include <algorithm>

#include "base/little_endian.h"
#include "graphics/image_loader.h"

namespace ruvo {
namespace {

// The pack's length: the archive entry's, held to what the file has after the base.
std::optional<std::uint64_t> PackSize(const FramePackLocation& pack) {
  const std::optional<platform::FileStamp> stamp = platform::GetFileStamp(pack.path);
  // A base beyond the file's end would wrap the subtraction below. A base exactly at the end
  // passes with 0 bytes left, which ParseFramePackHead refuses.
  if (!stamp || pack.base > stamp->size) return std::nullopt;
  const std::uint64_t rest = stamp->size - pack.base;
  return pack.size ? std::min<std::uint64_t>(*pack.size, rest) : rest;
}

}  // namespace

std::optional<FramePackHead> ParseFramePackHead(std::span<const std::uint8_t> head,
                                                std::uint64_t packSize) {
  if (head.size() < kFramePackHeadSize || packSize < kFramePackHeadSize) return std::nullopt;
  FramePackHead h{ReadLe32(head.data()), ReadLe32(head.data() + 4), ReadLe32(head.data() + 8)};
  if (h.frameCount == 0 || h.frameCount > kMaxPackFrames) return std::nullopt;
  // A larger table is read only as far as its frames go; a smaller one would leave entries unread.
  if (h.tableSize < std::uint64_t{h.frameCount} * kFramePackEntrySize) return std::nullopt;
  // The packSize test above keeps this subtraction from wrapping. A pack of 100 bytes has 88 for
  // its table, so 84 bytes (7 frames) fit and 96 (8 frames) are refused.
  if (h.tableSize > packSize - kFramePackHeadSize) return std::nullopt;
  if (h.loopFrame >= h.frameCount) h.loopFrame = 0;
  return h;
}

std::optional<FrameTable> ParseFrameTable(const FramePackHead& head,
                                          std::span<const std::uint8_t> table,
                                          std::uint64_t packSize) {
  // Frame data follows the declared table, not the last entry used: 3 frames with a tableSize of
  // 40 put it at 52, although the entries end at 48.
  const std::uint64_t dataOffset = kFramePackHeadSize + std::uint64_t{head.tableSize};
  if (packSize < dataOffset || table.size() < std::size_t{head.frameCount} * kFramePackEntrySize)
    return std::nullopt;
  const std::uint64_t dataSize = packSize - dataOffset;
  FrameTable t{head, 0, {}};
  t.entries.resize(head.frameCount);
  for (std::uint32_t i = 0; i < head.frameCount; ++i) {
    const std::uint8_t* p = table.data() + std::size_t{i} * kFramePackEntrySize;
    FramePackEntry& e = t.entries[i];
    e = {ReadLe32(p), ReadLe32(p + 4), ReadLe32(p + 8)};
    // Testing the offset first keeps the subtraction from wrapping. With 100 data bytes, offset 90
    // allows size 10 but not 11.
    if (e.offset > dataSize || e.size > dataSize - e.offset) return std::nullopt;
  }
  return t;
}

std::optional<FrameTable> ReadFrameTable(const FramePackLocation& pack) {
  const std::optional<std::uint64_t> packSize = PackSize(pack);
  if (!packSize) return std::nullopt;
  const auto headBytes = platform::ReadFileRange(pack.path, pack.base, kFramePackHeadSize);
  if (!headBytes) return std::nullopt;
  const std::optional<FramePackHead> head = ParseFramePackHead(*headBytes, *packSize);
  if (!head) return std::nullopt;
  const std::size_t entryBytes = std::size_t{head->frameCount} * kFramePackEntrySize;
  const auto tableBytes =
      platform::ReadFileRange(pack.path, pack.base + kFramePackHeadSize, entryBytes);
  if (!tableBytes) return std::nullopt;
  std::optional<FrameTable> table = ParseFrameTable(*head, *tableBytes, *packSize);
  // ParseFrameTable knows nothing of the base, so the file position is set here: base 1000 and a
  // 36-byte table give 1048.
  if (table) table->dataStart = pack.base + kFramePackHeadSize + head->tableSize;
  return table;
}

bool LoadTableFrame(ImageManager& manager, ImageSurface& surface, const platform::Path& path,
                    const FrameTable& table, std::uint32_t index) {
  ReleaseSurface(surface);
  if (index >= table.entries.size()) return false;
  const FramePackEntry& e = table.entries[index];
  // Not const, because LoadImageBytes may change the bytes while decoding.
  auto bytes = platform::ReadFileRange(path, table.dataStart + e.offset, e.size);
  return bytes && LoadImageBytes(manager, surface, *bytes);
}

bool LoadPackedFrame(ImageManager& manager, ImageSurface& surface, const FramePackLocation& pack,
                     std::uint32_t index) {
  ReleaseSurface(surface);
  const std::optional<FrameTable> table = ReadFrameTable(pack);
  return table && LoadTableFrame(manager, surface, pack.path, *table, index);
}

bool LoadLastPackedFrame(ImageManager& manager, ImageSurface& surface,
                         const FramePackLocation& pack, std::int32_t& index) {
  ReleaseSurface(surface);
  const std::optional<FrameTable> table = ReadFrameTable(pack);
  if (!table) return false;
  // The head check guarantees 1 to 1,000,000 frames, so this neither wraps nor overflows. The
  // index is stored even if decoding then fails, but stays untouched when the table is unreadable.
  index = static_cast<std::int32_t>(table->head.frameCount - 1);
  return LoadTableFrame(manager, surface, pack.path, *table, table->head.frameCount - 1);
}

}  // namespace ruvo
