// The pixel forms the presenters move between: the composed frame (a FrameView of 24-bit blue,
// green, red pixels; a bottom-up frame passes its top row and a negative stride) and 32-bit
// top-down pictures whose texels hold blue, green, red and one unused byte (0x00RRGGBB as a
// little-endian word), the form of the frame texture and of the window surface. Rectangles are in
// top-down coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window.h"

namespace ruvo::platform {

// A top-down 32-bit picture that owns its texels.
struct XrgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> texels;

  XrgbPicture() = default;
  XrgbPicture(int w, int h) : width(w), height(h), texels(static_cast<std::size_t>(w) * h, 0) {}
  std::uint32_t* Row(int y) { return texels.data() + static_cast<std::size_t>(width) * y; }
  const std::uint32_t* Row(int y) const {
    return texels.data() + static_cast<std::size_t>(width) * y;
  }
  std::uint32_t At(int x, int y) const { return Row(y)[x]; }
};

// A top-down 32-bit target that belongs to someone else (a locked window surface, a picture).
struct XrgbTarget {
  std::uint32_t* texels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // texels per row
  std::uint32_t* Row(int y) const { return texels + static_cast<std::ptrdiff_t>(pitch) * y; }
  static XrgbTarget Of(XrgbPicture& picture) {
    return {picture.texels.data(), picture.width, picture.height, picture.width};
  }
};

// Empty rectangles come out as {0, 0, 0, 0}.
Rect IntersectRects(const Rect& a, const Rect& b);
// The smallest rectangle holding both; an empty one adds nothing.
Rect UniteRects(const Rect& a, const Rect& b);
bool IsEmptyRect(const Rect& r);

// Copies `area` of the frame into the same place of the target (the texture holds the frame
// top-left aligned); clipped to both.
void CopyFrameArea(const FrameView& frame, const Rect& area, const XrgbTarget& target);

// Fills `area` of the target (clipped to it) with 0x00RRGGBB.
void FillXrgb(const XrgbTarget& target, const Rect& area, std::uint32_t rgb);

// Fills the part of `clip` outside `dest` (the surround of a picture) with 0x00RRGGBB, as up to
// four bands.
void FillAround(const XrgbTarget& target, const Rect& clip, const Rect& dest, std::uint32_t rgb);

// The picture as 24-bit rows, top row first, for the window's FramePresented.
std::vector<std::uint8_t> ToBgrRows(const XrgbPicture& picture);

// Copies `source` of the picture with its top-left corner at (x, y) of the target, drawing only
// inside `clip`.
void CopyXrgb(const XrgbPicture& picture, const Rect& source, const XrgbTarget& target, int x,
              int y, const Rect& clip);

// Area-averaging stretch: every target pixel of `dest` is the mean of the part of `source` it
// covers, each source pixel weighted by the area it shares with it. Only pixels inside `clip` are
// written.
void StretchXrgb(const XrgbPicture& picture, const Rect& source, const XrgbTarget& target,
                 const Rect& dest, const Rect& clip);

// Bilinear stretch, as a texture drawn with linear filtering: the centre of every target pixel of
// `dest` is mapped onto `source`, and the pixel blends the four source pixels around that point by
// distance, the edge pixels of `source` standing in beyond its edges. A pixel depends on `source`
// and `dest` only, so a picture painted in parts is the same as painted whole. Only pixels inside
// `clip` are written.
void StretchXrgbLinear(const XrgbPicture& picture, const Rect& source, const XrgbTarget& target,
                       const Rect& dest, const Rect& clip);

}  // namespace ruvo::platform
