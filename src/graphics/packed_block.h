// The layout of a packed picture block (header, info header, pixel rows, 4 spare bytes, 8-bit
// mask), checked before a block read from a file or a save is allocated or attached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "graphics/cg_header.h"
#include "graphics/image_surface.h"

namespace ruvo {

struct PackedLayout {
  std::uint32_t width = 0;  // of the stored block
  std::uint32_t height = 0;
  std::size_t pixelOffset = 0;  // from the start of the block
  std::size_t pixelBytes = 0;   // stride x height
  std::size_t maskBytes = 0;    // 0 without mask
  std::size_t blockSize = 0;    // 40 + pixelPartSize + maskSize
};

// nullopt unless every side is at most kMaxPictureSide, the info header is at least 40 bytes, the
// pixel rows fit between it and the mask (with at most the 4 spare bytes left over) and the mask is
// absent or one byte per pixel.
std::optional<PackedLayout> CheckPackedLayout(const CgHeader& header, const BitmapInfoHeader& info);

// Makes `surface` own `block`, which holds a layout CheckPackedLayout accepted, `size` bytes long.
void AttachPackedBlock(ImageSurface& surface, std::unique_ptr<std::byte[]> block, std::size_t size);

}  // namespace ruvo
