// BMP files: the 12-byte core header and the 40-byte info header with its later extensions;
// 1, 4 and 8 bits through a palette, 16 and 32 bits plain or with bit fields, and 24 bits;
// rows bottom-up or (negative height) top-down. Compressed BMPs are not read.
#include <algorithm>
#include <bit>

#include "platform/image_codec.h"

namespace ruvo::platform {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;

// Little-endian values are put together byte by byte, so neither alignment nor the byte order of
// the host matters. The caller makes sure that the bytes exist.
std::uint32_t U16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }

// One colour channel held in the bits of `mask`, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  explicit Channel(std::uint32_t m) : mask(m) {
    // A zero mask has no lowest set bit: the count would be 32, and shifting by that is undefined.
    // With max left at 0, Read returns 0 for the channel.
    if (mask == 0) return;
    // For the mask 0x7C00 the shift is 10 and max is 31.
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  std::uint8_t Read(std::uint32_t pixel) const {
    if (max == 0) return 0;
    const std::uint32_t v = (pixel & mask) >> shift;
    // Scales with rounding: 16 out of 31 gives (4080 + 15) / 31 = 132. The product is 64 bits wide
    // because a mask may cover up to 32 bits.
    return static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max / 2) / max);
  }
};

struct BmpLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool topDown = false;
  std::uint32_t bitCount = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue
  std::size_t paletteOffset = 0;
  std::uint32_t paletteEntries = 0;
  std::uint32_t paletteEntrySize = 4;
  std::size_t dataOffset = 0;
};

// Checks everything DecodeRow relies on: a returned layout has its whole palette and all its rows
// inside the file, so the row loops need no bounds checks on their input.
std::optional<BmpLayout> ReadLayout(std::span<const std::uint8_t> file, std::uint32_t maxSide) {
  // The file header and the 4-byte header size after it must be there before either is read.
  if (file.size() < kFileHeaderSize + 4) return std::nullopt;
  const std::uint8_t* p = file.data();
  BmpLayout layout;
  layout.dataOffset = U32(p + 10);
  const std::uint32_t headerSize = U32(p + kFileHeaderSize);
  if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) return std::nullopt;
  // The fields below are read at fixed offsets into the header, the furthest ending at byte 36, so
  // the whole header has to be present.
  if (headerSize > file.size() - kFileHeaderSize) return std::nullopt;
  const std::uint8_t* h = p + kFileHeaderSize;
  std::int64_t height = 0;
  std::size_t afterHeader = kFileHeaderSize + std::size_t{headerSize};
  // The core header has unsigned 16-bit sides and 3-byte palette entries. It names neither a
  // compression nor a colour count, so those keep their defaults.
  if (headerSize == kCoreHeaderSize) {
    layout.width = U16(h + 4);
    height = U16(h + 6);
    layout.bitCount = U16(h + 10);
    layout.paletteEntrySize = 3;
  } else {
    const auto width = static_cast<std::int32_t>(U32(h + 4));
    // Held in 64 bits so that the most negative 32-bit height can be negated below without
    // overflow.
    height = static_cast<std::int32_t>(U32(h + 8));
    if (width <= 0) return std::nullopt;
    layout.width = static_cast<std::uint32_t>(width);
    layout.bitCount = U16(h + 14);
    layout.compression = U32(h + 16);
    layout.paletteEntries = U32(h + 32);
    if (layout.compression == kBitFields) {
      // Headers of 52 bytes and more hold the masks; after a 40-byte header they follow it.
      const std::uint8_t* masks = h + kInfoHeaderSize;
      // The masks sit at the same offset either way, but after a short header they are not covered
      // by the header size check and need their own.
      if (headerSize < kInfoHeaderSize + 12) {
        if (file.size() - afterHeader < 12) return std::nullopt;
        afterHeader += 12;
      }
      layout.masks[0] = U32(masks), layout.masks[1] = U32(masks + 4),
      layout.masks[2] = U32(masks + 8);
    }
  }
  layout.topDown = height < 0;
  const std::int64_t rows = height < 0 ? -height : height;
  // Limiting both sides also bounds the memory DecodeBmp allocates.
  if (layout.width == 0 || rows == 0 || layout.width > maxSide || rows > maxSide)
    return std::nullopt;
  layout.height = static_cast<std::uint32_t>(rows);

  const std::uint32_t bits = layout.bitCount;
  // Bit fields go only with 16 or 32 bits; a compression other than these two is refused.
  if (layout.compression == kBitFields
          ? bits != 16 && bits != 32
          : layout.compression != kRgb ||
                (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    return std::nullopt;
  }
  if (layout.compression == kRgb && bits == 16) {
    // Plain 16-bit pixels hold five bits per channel and leave the top bit unused.
    layout.masks[0] = 0x7C00, layout.masks[1] = 0x03E0, layout.masks[2] = 0x001F;
  } else if (layout.compression == kRgb && bits == 32) {
    layout.masks[0] = 0xFF0000, layout.masks[1] = 0xFF00, layout.masks[2] = 0xFF;
  }
  if (bits <= 8) {
    // Without a colour count the palette fills the room before the pixels, at most 2^bits entries.
    const std::uint32_t full = 1u << bits;
    layout.paletteOffset = afterHeader;
    // Pixels that start before the end of the headers would make the subtraction below wrap round
    // to a huge room.
    if (layout.dataOffset < afterHeader || layout.dataOffset > file.size()) return std::nullopt;
    const std::size_t room = (layout.dataOffset - afterHeader) / layout.paletteEntrySize;
    if (layout.paletteEntries == 0)
      layout.paletteEntries = static_cast<std::uint32_t>(std::min<std::size_t>(room, full));
    // A stated count is held to the same limits, which keeps palette reads in front of the pixel
    // data.
    if (layout.paletteEntries > full || layout.paletteEntries > room) return std::nullopt;
  }
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 15 bytes and take 16.
  const std::uint64_t rowBytes = (std::uint64_t{layout.width} * bits + 31) / 32 * 4;
  // The offset is tested first, so the subtraction after it cannot wrap.
  if (layout.dataOffset > file.size() ||
      rowBytes * layout.height > file.size() - layout.dataOffset) {
    return std::nullopt;
  }
  return layout;
}

void DecodeRow(const BmpLayout& layout, std::span<const std::uint8_t> file, const std::uint8_t* in,
               std::uint8_t* out) {
  const std::uint32_t bits = layout.bitCount;
  if (bits <= 8) {
    const std::uint8_t* palette = file.data() + layout.paletteOffset;
    const std::uint32_t perByte = 8 / bits;
    const std::uint32_t valueMask = (1u << bits) - 1;
    for (std::uint32_t x = 0; x < layout.width; ++x, out += 3) {
      // The leftmost pixel is in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
      const std::uint32_t shift = 8 - bits * (x % perByte + 1);
      const std::uint32_t index = (in[x / perByte] >> shift) & valueMask;
      if (index >= layout.paletteEntries) continue;  // stays black
      const std::uint8_t* entry = palette + std::size_t{index} * layout.paletteEntrySize;
      // Palette entries are stored blue, green, red, which is also the output order; a fourth byte
      // is ignored.
      out[0] = entry[0], out[1] = entry[1], out[2] = entry[2];
    }
  } else if (bits == 24) {
    for (std::uint32_t x = 0; x < layout.width; ++x, out += 3, in += 3)
      out[0] = in[0], out[1] = in[1], out[2] = in[2];
  } else {
    const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
    const std::uint32_t step = bits / 8;
    for (std::uint32_t x = 0; x < layout.width; ++x, out += 3, in += step) {
      const std::uint32_t pixel = step == 2 ? U16(in) : U32(in);
      out[0] = blue.Read(pixel), out[1] = green.Read(pixel), out[2] = red.Read(pixel);
    }
  }
}

}  // namespace

std::optional<DecodedImage> DecodeBmp(std::span<const std::uint8_t> file, std::uint32_t maxSide) {
  if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  const auto layout = ReadLayout(file, maxSide);
  if (!layout) return std::nullopt;
  const std::size_t inStride = (std::size_t{layout->width} * layout->bitCount + 31) / 32 * 4;
  const std::size_t outStride = DecodedRowStride(layout->width);
  DecodedImage image;
  image.width = layout->width;
  image.height = layout->height;
  // The zero fill is needed: DecodeRow skips pixels whose index is beyond the palette and leaves
  // them as they are here.
  image.rows.assign(outStride * layout->height, 0);
  for (std::uint32_t y = 0; y < layout->height; ++y) {
    // The output runs top row first, so in a bottom-up file of 3 rows output row 0 comes from file
    // row 2.
    const std::uint32_t fileRow = layout->topDown ? y : layout->height - 1 - y;
    DecodeRow(*layout, file, file.data() + layout->dataOffset + inStride * fileRow,
              image.rows.data() + outStride * y);
  }
  return image;
}

}  // namespace ruvo::platform
