// Reading and writing test pictures through the surface accessors.
#pragma once

#include <ostream>

#include "graphics/image_surface.h"
#include "graphics/picture_files.h"

namespace ruvo::testing {

// The bytes at a pixel's address run blue, green, red. SetPixel writes the same order, so the two
// must change together.
inline Bgr PixelOf(const ImageSurface& s, int x, int y) {
  const std::uint8_t* p = GetPixelAddress(s, x, y);
  return {p[0], p[1], p[2]};
}

inline void SetPixel(ImageSurface& s, int x, int y, Bgr c) {
  std::uint8_t* p = GetPixelAddress(s, x, y);
  p[0] = c.b, p[1] = c.g, p[2] = c.r;
}

// Copies the picture's colours (and its mask, when both have one) into the surface's stored block.
inline void PaintPicture(ImageSurface& s, const Picture& p) {
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      SetPixel(s, x, y, p.At(x, y));
      // The picture's mask holds one value per pixel, row after row: (1, 2) in a picture 4 wide is
      // entry 2 * 4 + 1 = 9.
      if (!p.mask.empty() && HasMask(s))
        *GetMaskAddress(s, x, y) = p.mask[static_cast<std::size_t>(y * p.width + x)];
    }
  }
}

// Reads the stored block, not the logical size in the header. The mask stays empty when the
// surface has none.
inline Picture PictureOf(const ImageSurface& s) {
  Picture p{StoredWidth(s), StoredHeight(s), {}, {}};
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      p.pixels.push_back(PixelOf(s, x, y));
      if (HasMask(s)) p.mask.push_back(GetMaskValue(s, x, y));
    }
  }
  return p;
}

// The mask has to be asked for at creation, since PaintPicture skips mask values when the surface
// has nowhere to put them.
inline ImageSurface PackedOf(const Picture& p) {
  ImageSurface s;
  CreatePackedSurface(s, static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height),
                      !p.mask.empty());
  PaintPicture(s, p);
  return s;
}

inline ImageSurface SolidPacked(int width, int height, Bgr colour) {
  ImageSurface s;
  CreatePackedSurface(s, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                      false);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) SetPixel(s, x, y, colour);
  }
  return s;
}

// Lets GoogleTest print pixels.
inline std::ostream& operator<<(std::ostream& os, const Bgr& c) {
  // The int conversions make the stream print numbers, where a std::uint8_t would come out as a
  // character.
  return os << "(b" << int{c.b} << " g" << int{c.g} << " r" << int{c.r} << ")";
}

}  // namespace ruvo::testing
