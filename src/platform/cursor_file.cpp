/*
 * Turns cursor bytes into one RGBA picture with a hotspot. DecodeCursor passes a RIFF ACON file to
 * DecodeAnimatedCursor, which finds an icon chunk and gives its body to DecodeIconDirectory; other
 * input goes there directly. That function picks one directory entry, decodes its image as PNG or
 * bitmap and sets the hotspot last, since neither image decoder knows it. Failure at any stage
 * comes back as nullopt.
 */
#include "platform/cursor_file.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/little_endian.h"
#include "platform/image_codec.h"

namespace ruvo::platform {

namespace {

constexpr int kPreferredSize = 32;
constexpr int kLargestSize = 256;
constexpr std::size_t kDirectoryEntrySize = 16;
constexpr std::size_t kBitmapHeaderSize = 40;

struct DirectoryEntry {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  Point hotspot;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
};

std::optional<CursorImage> DecodePngImage(std::span<const std::uint8_t> bytes) {
  std::optional<DecodedImage> image = DecodePngRgba(bytes, kLargestSize);
  if (!image) return std::nullopt;
  return CursorImage{
      static_cast<int>(image->width), static_cast<int>(image->height), {}, std::move(image->rows)};
}

// A device-independent bitmap: the colour picture, then the 1-bit AND mask, both bottom-up, rows
// padded to four bytes; its height counts both.
std::optional<CursorImage> DecodeBitmapImage(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kBitmapHeaderSize) return std::nullopt;
  const std::uint32_t headerSize = ReadLe32(bytes.data());
  const auto width = static_cast<std::int32_t>(ReadLe32(bytes.data() + 4));
  const auto doubledHeight = static_cast<std::int32_t>(ReadLe32(bytes.data() + 8));
  const int bitCount = static_cast<int>(ReadLe16(bytes.data() + 14));
  const std::uint32_t compression = ReadLe32(bytes.data() + 16);
  const std::uint32_t colorsUsed = ReadLe32(bytes.data() + 32);
  // A stored height of 64 means 32 picture rows. A negative one, which marks a top-down bitmap,
  // fails the height test below.
  const int height = doubledHeight / 2;
  if (headerSize < kBitmapHeaderSize || headerSize > bytes.size() || width <= 0 ||
      width > kLargestSize || height <= 0 || height > kLargestSize || compression != 0) {
    return std::nullopt;
  }
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
    return std::nullopt;
  }
  // At 4 bits, a colorsUsed of 10 gives 10 entries, while 0 or 300 gives the full 16. Deeper
  // pixels hold their colours themselves.
  const std::size_t paletteCount =
      bitCount <= 8
          ? (colorsUsed != 0 && colorsUsed < (1u << bitCount) ? colorsUsed : 1u << bitCount)
          : 0;
  const std::size_t paletteAt = headerSize;
  const std::size_t colorAt = paletteAt + paletteCount * 4;
  // Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so the row
  // takes 16 bytes.
  const std::size_t colorStride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
  const std::size_t maskAt = colorAt + colorStride * height;
  const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const bool hasMask = maskAt + maskStride * height <= bytes.size();
  // Colour rows that fit also prove that the palette before them fits. Only a 32-bit image may
  // lack the mask, as it can carry alpha instead.
  if (maskAt > bytes.size() || (!hasMask && bitCount != 32)) return std::nullopt;

  CursorImage cursor{width, height, {}, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  // Stays false below 32 bits and for a 32-bit image whose alpha bytes are all zero; the mask, if
  // present, then decides.
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const std::size_t row = colorAt + colorStride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      std::uint8_t* out = &cursor.rgba[(std::size_t(y) * width + x) * 4];
      const std::uint8_t* bgr;
      std::uint8_t alpha = 255;
      if (bitCount <= 8) {
        const std::size_t bit = std::size_t(x) * bitCount;
        // Pixels fill a byte from its high bits down. At 4 bits, x = 3 starts at bit 12, so byte 1
        // is shifted by 0 and its low half is the index.
        const int shift = 8 - bitCount - static_cast<int>(bit % 8);
        const std::size_t index = (bytes[row + bit / 8] >> shift) & ((1u << bitCount) - 1);
        // With a palette shortened by colorsUsed, a larger index would read pixel data as a
        // colour.
        if (index >= paletteCount) return std::nullopt;
        bgr = &bytes[paletteAt + index * 4];
      } else {
        bgr = &bytes[row + std::size_t(x) * (bitCount / 8)];
        if (bitCount == 32) {
          alpha = bgr[3];
          anyAlpha = anyAlpha || alpha != 0;
        }
      }
      out[0] = bgr[2];
      out[1] = bgr[1];
      out[2] = bgr[0];
      out[3] = alpha;
    }
  }
  // Without an alpha channel the AND mask says which pixels are see-through.
  if (!anyAlpha && hasMask) {
    for (int y = 0; y < height; ++y) {
      const std::size_t row = maskAt + maskStride * (height - 1 - y);
      for (int x = 0; x < width; ++x) {
        // A set bit means transparent, and the leftmost pixel is the highest bit: x = 10 tests
        // byte 1 shifted right by 5.
        const bool transparent = (bytes[row + x / 8] >> (7 - x % 8)) & 1;
        cursor.rgba[(std::size_t(y) * width + x) * 4 + 3] = transparent ? 0 : 255;
      }
    }
  }
  return cursor;
}

// Compares widths only, so 24 and 40 are equally near to 32 and the higher bitCount decides. A
// full tie gives false, which keeps the earlier entry.
bool IsBetterEntry(const DirectoryEntry& candidate, const DirectoryEntry& best) {
  const int candidateDistance = std::abs(candidate.width - kPreferredSize);
  const int bestDistance = std::abs(best.width - kPreferredSize);
  if (candidateDistance != bestDistance) return candidateDistance < bestDistance;
  return candidate.bitCount > best.bitCount;
}

std::optional<CursorImage> DecodeIconDirectory(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 6 || ReadLe16(bytes.data()) != 0) return std::nullopt;
  const std::uint32_t type = ReadLe16(bytes.data() + 2);
  const std::uint32_t count = ReadLe16(bytes.data() + 4);
  // Checking the whole table here lets the loop read entries without further tests; two entries
  // need 6 + 2 * 16 = 38 bytes.
  if ((type != 1 && type != 2) || count == 0 || 6 + count * kDirectoryEntrySize > bytes.size()) {
    return std::nullopt;
  }
  std::optional<DirectoryEntry> best;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + i * kDirectoryEntrySize;
    DirectoryEntry entry;
    // One byte cannot hold 256, so the format writes it as 0.
    entry.width = bytes[at] == 0 ? kLargestSize : bytes[at];
    entry.height = bytes[at + 1] == 0 ? kLargestSize : bytes[at + 1];
    // The same bytes differ by type: a cursor keeps its hotspot there, an icon its planes and bit
    // count.
    if (type == 2) {
      entry.hotspot = {static_cast<int>(ReadLe16(bytes.data() + at + 4)),
                       static_cast<int>(ReadLe16(bytes.data() + at + 6))};
    } else {
      entry.bitCount = static_cast<int>(ReadLe16(bytes.data() + at + 6));
    }
    entry.size = ReadLe32(bytes.data() + at + 8);
    entry.offset = ReadLe32(bytes.data() + at + 12);
    // Subtracting after the offset test avoids the 32-bit wrap that offset + size could have. A
    // bad entry is skipped, so the others remain usable.
    if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset) continue;
    if (!best || IsBetterEntry(entry, *best)) best = entry;
  }
  if (!best) return std::nullopt;
  const auto image = bytes.subspan(best->offset, best->size);
  static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const bool isPng = image.size() >= sizeof kPngSignature &&
                     std::memcmp(image.data(), kPngSignature, sizeof kPngSignature) == 0;
  std::optional<CursorImage> cursor = isPng ? DecodePngImage(image) : DecodeBitmapImage(image);
  if (!cursor) return std::nullopt;
  // The hotspot comes from the directory but the size from the decoded image, so it is clamped: x
  // = 40 in a 32-pixel image becomes 31.
  cursor->hotspot = {std::min(best->hotspot.x, cursor->width - 1),
                     std::min(best->hotspot.y, cursor->height - 1)};
  return cursor;
}

// Gives false when the tag would run past the end, so callers need no length test first.
bool HasTag(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view tag) {
  return at + tag.size() <= bytes.size() && std::memcmp(&bytes[at], tag.data(), tag.size()) == 0;
}

// The first "icon" chunk of the "fram" list of a RIFF "ACON" file.
std::optional<CursorImage> DecodeAnimatedCursor(std::span<const std::uint8_t> bytes) {
  // Chunks start after the 12 bytes of "RIFF", the size and "ACON".
  std::size_t at = 12;
  std::size_t end = bytes.size();
  while (at + 8 <= end) {
    const std::uint32_t size = ReadLe32(bytes.data() + at + 4);
    const std::size_t body = at + 8;
    // The loop condition guarantees body <= end, so the subtraction cannot wrap.
    if (size > end - body) return std::nullopt;
    if (HasTag(bytes, at, "LIST") && HasTag(bytes, body, "fram")) {
      at = body + 4;  // into the list
      // The list's end becomes the limit, so chunks after the list are not searched when it holds
      // no icon.
      end = body + size;
      continue;
    }
    if (HasTag(bytes, at, "icon")) return DecodeIconDirectory(bytes.subspan(body, size));
    // Chunk bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<CursorImage> DecodeCursor(std::span<const std::uint8_t> bytes) {
  if (HasTag(bytes, 0, "RIFF") && HasTag(bytes, 8, "ACON")) return DecodeAnimatedCursor(bytes);
  return DecodeIconDirectory(bytes);
}

// An unreadable file and a malformed one both give nullopt, so the caller cannot tell them apart.
std::optional<CursorImage> ReadCursorFile(const Path& file) {
  const std::optional<Bytes> bytes = ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  return DecodeCursor(*bytes);
}

}  // namespace ruvo::platform
