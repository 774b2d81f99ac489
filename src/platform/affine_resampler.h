// Drawing a rectangle of a 24-bit picture scaled and rotated into another: the renderer behind the
// program's picture transforms. Planes are addressed top row first; a negative stride walks a
// bottom-up buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ruvo::platform {

struct PlaneView {
  const std::uint8_t* topRow = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
};

struct MutablePlane {
  std::uint8_t* topRow = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
};

enum class Interpolation {
  Nearest,
  Bilinear,
  Bicubic,
  FilteredBilinear,  // bilinear that averages over the covered area when shrinking
  FilteredBicubic,   // the same with the bicubic kernel
};

struct AffineDraw {
  double srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;  // the source rectangle
  double dstWidth = 0, dstHeight = 0;                      // drawn at (0, 0) of the destination
  double angleDegrees = 0;                                 // then turned clockwise about the centre
  double centreX = 0, centreY = 0;
  Interpolation interpolation = Interpolation::Bilinear;
};

// Writes every destination pixel whose centre the turned rectangle covers; samples stay inside the
// source rectangle. The rectangle must lie inside the source plane.
void DrawTransformed(const PlaneView& src, const MutablePlane& dst, const AffineDraw& draw);

}  // namespace ruvo::platform
