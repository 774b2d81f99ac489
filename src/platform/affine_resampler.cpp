/*
 * Draws a scaled and turned rectangle by working backwards from the destination. DrawTransformed
 * takes each destination pixel centre, turns it back into the unturned rectangle, scales it to a
 * source point and has a Sampler compute the colour there. One Sampler serves the whole draw and
 * holds the source bounds, the kernel and its stretch. Destination pixels outside the turned
 * rectangle keep their old bytes.
 */
#include "platform/affine_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ruvo::platform {
namespace {

double Triangle(double x) {
  x = std::fabs(x);
  return x < 1 ? 1 - x : 0;
}

// Keys' cubic with a = -0.5.
double Cubic(double x) {
  // The weight is 1 at distance 0, 0.5625 at 0.5 and -0.0625 at 1.5; the negative part is why
  // Filtered must clamp its result.
  x = std::fabs(x);
  if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
  if (x < 2) return ((-0.5 * x + 2.5) * x - 4) * x + 2;
  return 0;
}

struct Kernel {
  double (*weight)(double) = Triangle;
  double radius = 1;
  bool filtered = false;  // widened by the shrink factor
};

Kernel KernelOf(Interpolation interpolation) {
  switch (interpolation) {
    case Interpolation::Bicubic:
      return {Cubic, 2, false};
    case Interpolation::FilteredBilinear:
      return {Triangle, 1, true};
    case Interpolation::FilteredBicubic:
      return {Cubic, 2, true};
    // Bilinear ends up here, and so does Nearest, which never uses the kernel.
    default:
      return {Triangle, 1, false};
  }
}

// Samples the source at (u, v) (continuous coordinates, pixel centres at .5) with a kernel
// stretched by (scaleX, scaleY), clamping taps into the rectangle [x0, x1) x [y0, y1).
class Sampler {
 public:
  // The rectangle must hold at least one pixel, since the clamps to x1 - 1 and y1 - 1 need an
  // upper bound no lower than x0 and y0.
  Sampler(const PlaneView& src, int x0, int y0, int x1, int y1, Kernel kernel, double scaleX,
          double scaleY)
      : src_(src),
        x0_(x0),
        y0_(y0),
        x1_(x1),
        y1_(y1),
        kernel_(kernel),
        scaleX_(scaleX),
        scaleY_(scaleY) {}

  void Nearest(double u, double v, std::uint8_t* out) const {
    const int x = std::clamp(static_cast<int>(std::floor(u)), x0_, x1_ - 1);
    const int y = std::clamp(static_cast<int>(std::floor(v)), y0_, y1_ - 1);
    const std::uint8_t* p = Pixel(x, y);
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
  }

  void Filtered(double u, double v, std::uint8_t* out) const {
    const double rx = kernel_.radius * scaleX_, ry = kernel_.radius * scaleY_;
    // First and last pixel whose centre lies within the radius. With u = 5 and radius 1 these are
    // pixels 4 and 5, each weighing 0.5.
    const int xa = static_cast<int>(std::floor(u - 0.5 - rx)) + 1,
              xb = static_cast<int>(std::floor(u - 0.5 + rx));
    const int ya = static_cast<int>(std::floor(v - 0.5 - ry)) + 1,
              yb = static_cast<int>(std::floor(v - 0.5 + ry));
    double sum[3] = {0, 0, 0}, total = 0;
    for (int y = ya; y <= yb; ++y) {
      // Dividing the distance by the scale widens the kernel: at scale 4 the triangle reaches 4
      // source pixels to each side.
      const double wy = kernel_.weight((y + 0.5 - v) / scaleY_);
      if (wy == 0) continue;
      for (int x = xa; x <= xb; ++x) {
        const double w = wy * kernel_.weight((x + 0.5 - u) / scaleX_);
        if (w == 0) continue;
        // Taps beyond the rectangle repeat its edge pixel with their full weight, so nothing
        // outside it bleeds in.
        const std::uint8_t* p = Pixel(std::clamp(x, x0_, x1_ - 1), std::clamp(y, y0_, y1_ - 1));
        for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
        total += w;
      }
    }
    // Dividing by the sum of weights keeps a flat area flat even where the sampled weights do not
    // add up to 1; a zero sum cannot be divided by.
    if (total == 0) return Nearest(u, v, out);
    for (int c = 0; c < 3; ++c)
      out[c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c] / total), 0L, 255L));
  }

 private:
  const std::uint8_t* Pixel(int x, int y) const { return src_.topRow + src_.stride * y + 3 * x; }

  PlaneView src_;
  int x0_, y0_, x1_, y1_;
  Kernel kernel_;
  double scaleX_, scaleY_;
};

}  // namespace

void DrawTransformed(const PlaneView& src, const MutablePlane& dst, const AffineDraw& draw) {
  if (draw.srcWidth <= 0 || draw.srcHeight <= 0 || draw.dstWidth <= 0 || draw.dstHeight <= 0)
    return;
  // The bounds grow outwards to whole pixels: srcX 2.5 with width 3 gives columns 2 to 5.
  const int x0 = std::clamp(static_cast<int>(std::floor(draw.srcX)), 0, src.width);
  const int y0 = std::clamp(static_cast<int>(std::floor(draw.srcY)), 0, src.height);
  const int x1 = std::clamp(static_cast<int>(std::ceil(draw.srcX + draw.srcWidth)), x0, src.width);
  const int y1 =
      std::clamp(static_cast<int>(std::ceil(draw.srcY + draw.srcHeight)), y0, src.height);
  if (x1 <= x0 || y1 <= y0) return;
  const double stepX = draw.srcWidth / draw.dstWidth, stepY = draw.srcHeight / draw.dstHeight;
  const Kernel kernel = KernelOf(draw.interpolation);
  // The stretch never drops below 1, so enlarging keeps the plain kernel; shrinking 200 pixels to
  // 100 gives 2.
  const Sampler sampler(src, x0, y0, x1, y1, kernel, kernel.filtered ? std::max(1.0, stepX) : 1.0,
                        kernel.filtered ? std::max(1.0, stepY) : 1.0);
  // Each destination pixel centre, turned back about the centre, is a point of the drawn rectangle.
  const double r = draw.angleDegrees * std::numbers::pi / 180;
  const double cs = std::cos(r), sn = std::sin(r);
  for (int y = 0; y < dst.height; ++y) {
    std::uint8_t* row = dst.topRow + dst.stride * y;
    for (int x = 0; x < dst.width; ++x) {
      const double px = x + 0.5 - draw.centreX, py = y + 0.5 - draw.centreY;
      // The inverse rotation, with y pointing down: at 90 degrees a point 10 below the centre
      // comes from 10 to its right.
      const double qx = cs * px + sn * py + draw.centreX;
      const double qy = -sn * px + cs * py + draw.centreY;
      // The right and bottom edges are exclusive, so a centre exactly on them is not drawn.
      if (qx < 0 || qy < 0 || qx >= draw.dstWidth || qy >= draw.dstHeight) continue;
      const double u = draw.srcX + qx * stepX, v = draw.srcY + qy * stepY;
      if (draw.interpolation == Interpolation::Nearest) {
        sampler.Nearest(u, v, row + 3 * x);
      } else {
        sampler.Filtered(u, v, row + 3 * x);
      }
    }
  }
}

}  // namespace ruvo::platform
