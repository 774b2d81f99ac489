// The fixed records at the start of every picture block: the 40-byte picture header and the 40-byte
// bitmap info header. Both are stored raw in picture files and save files, little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ruvo {

static_assert(std::endian::native == std::endian::little,
              "picture blocks are stored raw, little-endian");

inline constexpr std::string_view kCg00Magic = "RUVOCG00";
inline constexpr std::string_view kCg01Magic = "RUVOCG01";
inline constexpr std::size_t kMagicSize = 8;

// Pictures wider or taller than this are refused, so that no stored size can ask for a huge block
// and every byte count of a picture fits 32 bits.
inline constexpr std::uint32_t kMaxPictureSide = 16384;

struct CgHeader {
  char magic[8];
  std::uint16_t originX;
  std::uint16_t originY;
  std::uint16_t width;
  std::uint16_t height;
  std::int32_t overhangX;
  std::int32_t overhangY;
  std::uint32_t pixelPartSize;
  std::uint32_t maskSize;
  std::uint32_t reserved1;
  std::uint32_t reserved2;
};
static_assert(sizeof(CgHeader) == 40);

struct BitmapInfoHeader {
  std::uint32_t size;
  std::int32_t width;
  std::int32_t height;
  std::uint16_t planes;
  std::uint16_t bitCount;
  std::uint32_t compression;
  std::uint32_t sizeImage;
  std::int32_t xPelsPerMeter;
  std::int32_t yPelsPerMeter;
  std::uint32_t clrUsed;
  std::uint32_t clrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// Bytes of one 24-bit pixel row: 3 per pixel, rounded up to a multiple of 4.
constexpr std::size_t RowStride(std::size_t width) { return 3 * width + width % 4; }

inline void WriteMagic(CgHeader& header, std::string_view magic) {
  std::memcpy(header.magic, magic.data(), kMagicSize);
}
inline bool HasMagic(const CgHeader& header, std::string_view magic) {
  return std::memcmp(header.magic, magic.data(), kMagicSize) == 0;
}

// The info header of a stored w x h block: 24 bits, one plane, uncompressed, rows bottom-up.
constexpr BitmapInfoHeader MakeInfoHeader(std::uint32_t width, std::uint32_t height) {
  return BitmapInfoHeader{40,
                          static_cast<std::int32_t>(width),
                          static_cast<std::int32_t>(height),
                          1,
                          24,
                          0,
                          static_cast<std::uint32_t>(RowStride(width) * height),
                          0,
                          0,
                          0,
                          0};
}

}  // namespace ruvo
