/*
 * Makes turned and scaled copies of pictures. RotateSurface walks the pixels of the new picture
 * and fetches for each the source pixel that lands there, while TransformSurface hands the pixels,
 * and the mask if one is wanted, to platform::DrawTransformed. Both take the size of the new
 * picture from RotatedSizeOf. Both build it in a local surface and move it into dst last, after
 * the final read of src.
 */
#include "graphics/surface_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/affine_resampler.h"

namespace ruvo {
namespace {

platform::Interpolation InterpolationOf(int mode) {
  switch (mode) {
    case 0:
      return platform::Interpolation::Nearest;
    case 3:
    case 7:
      return platform::Interpolation::FilteredBicubic;
    case 5:
      return platform::Interpolation::Bicubic;
    case 6:
      return platform::Interpolation::FilteredBilinear;
    default:  // 1 default, 2 low quality, 4 bilinear and unknown modes
      return platform::Interpolation::Bilinear;
  }
}

// A 24-bit plane of a surface seen top row first.
std::size_t TopRowOffset(const ImageSurface& s) {
  // Rows are stored bottom up, so the top row is the last one: with a stride of 300 and 50 rows it
  // starts at 300 * 49 = 14700. The max keeps a height of 0 from turning into a huge unsigned
  // offset.
  return Stride(s) * static_cast<std::size_t>(std::max(StoredHeight(s) - 1, 0));
}

platform::PlaneView TopDownView(const ImageSurface& s, const std::uint8_t* plane) {
  return {plane + TopRowOffset(s), -static_cast<std::ptrdiff_t>(Stride(s)), StoredWidth(s),
          StoredHeight(s)};
}

platform::MutablePlane TopDownPlane(const ImageSurface& s, std::uint8_t* plane) {
  return {plane + TopRowOffset(s), -static_cast<std::ptrdiff_t>(Stride(s)), StoredWidth(s),
          StoredHeight(s)};
}

// The overhang of the turned picture along one side: its half size less the source's overhang and
// half size. Overhangs come from picture files; absurd ones are held to the range the screen
// rectangles keep them in, instead of overflowing.
std::int32_t TurnedOverhang(int turnedSide, std::int32_t overhang, int side) {
  constexpr std::int64_t kLimit = 1 << 24;
  // A side of 100 turned to 141 with an overhang of 10 gives 70 - 10 - 50 = 10.
  const std::int64_t turned = std::int64_t{turnedSide / 2} - overhang - side / 2;
  return static_cast<std::int32_t>(std::clamp(turned, -kLimit, kLimit));
}

}  // namespace

RotatedSize RotatedSizeOf(int width, int height, double angleDegrees) {
  const float r = static_cast<float>(angleDegrees) * std::numbers::pi_v<float> / 180.0f;
  const float s = std::sin(r), c = std::cos(r);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // A 100 x 50 picture at 45 degrees gives 35.36 + 70.71 + 0.5 = 106.57 across, cut to 106.
  return {static_cast<int>(std::fabs(h * s) + std::fabs(w * c) + 0.5f),
          static_cast<int>(std::fabs(h * c) + std::fabs(w * s) + 0.5f)};
}

bool RotateSurface(const ImageSurface& src, ImageSurface& dst, int angleDegrees) {
  if (!IsLoaded(src) || IsScreenBufferSurface(src)) return false;
  const CgHeader& header = *src.header;
  const int w = header.width, h = header.height;
  const RotatedSize size = RotatedSizeOf(w, h, angleDegrees);
  ImageSurface turned;
  if (!CreatePackedSurface(turned, static_cast<std::uint32_t>(size.width),
                           static_cast<std::uint32_t>(size.height), true)) {
    return false;
  }
  const float r = static_cast<float>(angleDegrees) * std::numbers::pi_v<float> / 180.0f;
  // Sine and cosine scaled by 1024 and cut to whole numbers, 724 each at 45 degrees.
  const int cs = static_cast<int>(std::cos(r) * 1024), sn = static_cast<int>(std::sin(r) * 1024);
  const int storedWidth = StoredWidth(src), storedHeight = StoredHeight(src);
  for (int j = 0; j < size.height; ++j) {
    const int dj = j - size.height / 2;
    for (int i = 0; i < size.width; ++i) {
      const int di = i - size.width / 2;
      // Turns the offset from the new centre back into the source. The shift drops the 1024 scale
      // and rounds down, so -1 gives -1 and 1 gives 0; a division would pull both to 0.
      const int lx = ((di * cs - dj * sn) >> 10) + w / 2;
      const int ly = ((di * sn + dj * cs) >> 10) + h / 2;
      if (lx < 0 || ly < 0 || lx >= w || ly >= h) continue;
      // Pixels exist only for the stored block inside the logical picture; a point in the margin
      // around it is skipped like one outside.
      const int sx = lx - header.originX, sy = ly - header.originY;
      if (sx < 0 || sy < 0 || sx >= storedWidth || sy >= storedHeight) continue;
      std::memcpy(GetPixelAddress(turned, i, j), GetPixelAddress(src, sx, sy), 3);
      *GetMaskAddress(turned, i, j) = HasMask(src) ? GetMaskValue(src, sx, sy) : 255;
    }
  }
  turned.header->overhangX = TurnedOverhang(size.width, header.overhangX, w);
  turned.header->overhangY = TurnedOverhang(size.height, header.overhangY, h);
  dst = std::move(turned);
  return true;
}

bool TransformSurface(ImageSurface& dst, const ImageSurface& src, int* outWidth, int* outHeight,
                      const SurfaceTransform& transform) {
  if (!IsLoaded(src)) return false;
  const RotatedSize size = RotatedSizeOf(transform.width, transform.height, transform.angleDegrees);
  ImageSurface rendered;
  const bool withMask = IsDecodedSurface(src) && HasMask(src);
  // The sides are tested first, so a zero or negative one creates no surface.
  if (transform.width <= 0 || transform.height <= 0 || transform.srcWidth <= 0 ||
      transform.srcHeight <= 0 ||
      !CreateGdipSurface(rendered, static_cast<std::uint32_t>(size.width),
                         static_cast<std::uint32_t>(size.height), withMask)) {
    ReleaseSurface(dst);
    return false;
  }
  platform::AffineDraw draw;
  draw.srcX = transform.srcX;
  draw.srcY = transform.srcY;
  draw.srcWidth = transform.srcWidth;
  draw.srcHeight = transform.srcHeight;
  draw.dstWidth = transform.width;
  draw.dstHeight = transform.height;
  // The whole degrees decide: 0.9 and 360.5 are drawn unturned, while 1.5 turns by the full 1.5.
  draw.angleDegrees =
      std::fmod(std::trunc(transform.angleDegrees), 360.0) == 0 ? 0 : transform.angleDegrees;
  // Odd sides round down across and up in height: 5 x 5 gives (2, 3).
  draw.centreX = transform.width / 2;
  draw.centreY = transform.height - transform.height / 2;
  draw.interpolation = InterpolationOf(transform.interpolation);
  platform::DrawTransformed(TopDownView(src, src.pixels), TopDownPlane(rendered, rendered.pixels),
                            draw);
  // The same draw settings serve both planes, which keeps the mask aligned with the pixels.
  if (withMask)
    platform::DrawTransformed(TopDownView(src, src.mask), TopDownPlane(rendered, rendered.mask),
                              draw);
  if (outWidth) *outWidth = size.width;
  if (outHeight) *outHeight = size.height;
  dst = std::move(rendered);
  return true;
}

}  // namespace ruvo
