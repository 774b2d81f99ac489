#include "graphics/number_image.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ruvo {
namespace {

constexpr int kMinusGlyph = 10;
constexpr int kPlusGlyph = 11;

// Cells in the strip: 10 digits, then the minus (type 1), then the plus (type 2); a strip of any
// other type is one cell wide.
int GlyphCount(int type) { return type == 0 ? 10 : type == 1 ? 11 : type == 2 ? 12 : 1; }

// Copies glyph `glyph` of the strip to glyph position `slot` where the strip's mask is not 0.
// Glyph cells lie in the strip's logical picture, whose stored block starts at its origin: the part
// of a cell outside the stored block stays empty.
void CopyGlyph(ImageSurface& dst, const ImageSurface& strip, int glyphWidth, int glyph, int slot) {
  const int originX = strip.header->originX, originY = strip.header->originY;
  for (int y = 0; y < StoredHeight(dst); ++y) {
    const int sy = y - originY;
    if (sy < 0 || sy >= StoredHeight(strip)) continue;
    for (int x = 0; x < glyphWidth; ++x) {
      const int sx = glyph * glyphWidth + x - originX;
      if (sx < 0 || sx >= StoredWidth(strip)) continue;
      const std::uint8_t value = HasMask(strip) ? GetMaskValue(strip, sx, sy) : 255;
      if (value == 0) continue;
      std::memcpy(GetPixelAddress(dst, slot * glyphWidth + x, y), GetPixelAddress(strip, sx, sy),
                  3);
      *GetMaskAddress(dst, slot * glyphWidth + x, y) = value;
    }
  }
}

}  // namespace

bool DrawNumberImage(ImageSurface& dst, const ImageSurface& strip, int type, bool zeroFill,
                     int digits, int value) {
  if (!IsLoaded(strip) || digits < 0) return false;
  // Every 32-bit magnitude fits 10 digits; smaller counts are checked against 10^digits.
  const std::int64_t magnitude = std::llabs(std::int64_t{value});
  std::int64_t limit = 10;
  for (int i = 1; i < digits && i < 10; ++i) limit *= 10;
  if (digits < 10 && magnitude >= limit) return false;

  const bool withSign = type != 0;
  // The cells divide the strip's logical picture.
  const int glyphWidth = strip.header->width / GlyphCount(type);
  const std::int64_t width = std::int64_t{glyphWidth} * (digits + (withSign ? 1 : 0));
  if (width > kMaxPictureSide) return false;
  ImageSurface number;
  const std::uint32_t height = strip.header->height;
  const bool created =
      IsDecodedSurface(strip)
          ? CreateGdipSurface(number, static_cast<std::uint32_t>(width), height, true)
          : CreatePackedSurface(number, static_cast<std::uint32_t>(width), height, true);
  if (!created) return false;

  std::vector<int> digitAt(static_cast<std::size_t>(digits), 0);  // most significant first
  std::int64_t rest = magnitude;
  for (int p = digits - 1; p >= 0 && rest > 0; --p, rest /= 10)
    digitAt[static_cast<std::size_t>(p)] = static_cast<int>(rest % 10);
  const int shift = withSign ? 1 : 0;
  bool drawn = false;
  for (int p = 0; p < digits; ++p) {
    const int digit = digitAt[static_cast<std::size_t>(p)];
    if (digit == 0 && !zeroFill && !drawn && p != digits - 1) continue;
    if (withSign && !drawn && value != 0) {
      if (value < 0) {
        CopyGlyph(number, strip, glyphWidth, kMinusGlyph, p);
      } else if (type == 2) {
        CopyGlyph(number, strip, glyphWidth, kPlusGlyph, p);
      }
    }
    CopyGlyph(number, strip, glyphWidth, digit, p + shift);
    drawn = true;
  }
  dst = std::move(number);
  return true;
}

}  // namespace ruvo
