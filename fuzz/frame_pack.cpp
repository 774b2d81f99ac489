// Frame packs taken as one whole pack file: the head and the table are checked against the pack,
// and the first frames of a pack that passes are decoded.
#include "graphics/frame_pack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/image_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> pack(data, size);
  const auto head = ruvo::ParseFramePackHead(pack, size);
  if (!head) return 0;
  const auto table = ruvo::ParseFrameTable(*head, pack.subspan(ruvo::kFramePackHeadSize), size);
  if (!table) return 0;
  const std::uint64_t dataStart = ruvo::kFramePackHeadSize + std::uint64_t{head->tableSize};
  if (head->loopFrame >= head->frameCount) __builtin_trap();
  ruvo::ImageManager manager;
  for (std::size_t i = 0; i < table->entries.size(); ++i) {
    const ruvo::FramePackEntry& e = table->entries[i];
    // The reader promises every frame inside the pack.
    if (dataStart + e.offset + e.size > size) __builtin_trap();
    if (i >= 4) continue;
    std::vector<std::uint8_t> frame(data + dataStart + e.offset,
                                    data + dataStart + e.offset + e.size);
    ruvo::ImageSurface surface;
    ruvo::LoadImageBytes(manager, surface, frame);
  }
  return 0;
}
