/*
 * Validates the sizes stated in a packed picture's headers and turns an accepted block into a
 * surface. CheckPackedLayout derives offsets and sizes without touching pixel data, so it can run
 * before the block is allocated. AttachPackedBlock repeats no check and must get a block whose
 * headers have passed it.
 */
#include "graphics/packed_block.h"

namespace ruvo {

std::optional<PackedLayout> CheckPackedLayout(const CgHeader& header,
                                              const BitmapInfoHeader& info) {
  if (header.width > kMaxPictureSide || header.height > kMaxPictureSide) return std::nullopt;
  // The signed sides are tested for being negative before the casts, which would turn -1 into a
  // huge value.
  if (info.width < 0 || info.height < 0 ||
      static_cast<std::uint32_t>(info.width) > kMaxPictureSide ||
      static_cast<std::uint32_t>(info.height) > kMaxPictureSide) {
    return std::nullopt;
  }
  PackedLayout layout;
  layout.width = static_cast<std::uint32_t>(info.width);
  layout.height = static_cast<std::uint32_t>(info.height);
  layout.pixelBytes = RowStride(layout.width) * layout.height;
  if (info.size < sizeof(BitmapInfoHeader)) return std::nullopt;
  // Counted from the start of the info header, in 64 bits so the sum cannot wrap. With an info
  // size of 40 and 24 pixel bytes, a pixelPartSize of 64 to 68 is accepted.
  const std::uint64_t pixelsEnd = std::uint64_t{info.size} + layout.pixelBytes;
  if (header.pixelPartSize < pixelsEnd || header.pixelPartSize > pixelsEnd + 4) return std::nullopt;
  if (header.maskSize != 0 && header.maskSize != std::uint64_t{layout.width} * layout.height)
    return std::nullopt;
  const std::uint64_t blockSize =
      sizeof(CgHeader) + std::uint64_t{header.pixelPartSize} + header.maskSize;
  if (blockSize >= UINT32_MAX) return std::nullopt;
  layout.pixelOffset = sizeof(CgHeader) + info.size;
  layout.maskBytes = header.maskSize;
  layout.blockSize = static_cast<std::size_t>(blockSize);
  return layout;
}

void AttachPackedBlock(ImageSurface& surface, std::unique_ptr<std::byte[]> block,
                       std::size_t size) {
  ReleaseSurface(surface);
  surface.block = std::move(block);
  surface.blockSize = size;
  std::byte* base = surface.block.get();
  surface.header = reinterpret_cast<CgHeader*>(base);
  surface.infoHeader = reinterpret_cast<BitmapInfoHeader*>(base + sizeof(CgHeader));
  surface.pixels =
      reinterpret_cast<std::uint8_t*>(base + sizeof(CgHeader) + surface.infoHeader->size);
  // The mask starts after the whole pixel part, so spare bytes behind the rows are skipped.
  surface.mask = surface.header->maskSize == 0
                     ? nullptr
                     : reinterpret_cast<std::uint8_t*>(base + sizeof(CgHeader) +
                                                       surface.header->pixelPartSize);
}

}  // namespace ruvo
