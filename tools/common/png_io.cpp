/*
 * Moves pictures between PNG files and plain top-down byte arrays. Reading goes through the
 * runtime's decoder and repacks its rows as RGB; the grey reader builds on that and refuses
 * coloured pixels. Writing goes straight to libpng's simplified interface. Failed decoding and
 * encoding are thrown as ToolError.
 */
#include "common/png_io.h"

#include <png.h>

#include <algorithm>
#include <string>

#include "graphics/cg_header.h"
#include "platform/image_codec.h"

namespace ruvo::tools {

// The runtime's own reading: 16-bit channels cut to their high byte, gamma and colour-space
// chunks ignored, so that a picture shows as the tool read it.
RgbPicture ReadPng(const platform::Path& path) {
  const Bytes file = ReadInputFile(path);
  std::optional<platform::DecodedPicture> decoded =
      platform::DecodePngWithAlpha(file, kMaxPictureSide);
  if (!decoded) {
    throw ToolError(path.string() + ": not a readable PNG picture (damaged, or over " +
                    std::to_string(kMaxPictureSide) + " pixels a side)");
  }
  const platform::DecodedImage& image = decoded->image;
  RgbPicture picture{image.width, image.height, {}, {}};
  const std::size_t stride = platform::DecodedRowStride(image.width);
  picture.rgb.reserve(std::size_t{3} * image.width * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // The decoder stores blue first, so the bytes are swapped to red, green, blue; its rows are
      // found by its own stride, while rgb is packed without gaps.
      const std::uint8_t* bgr = &image.rows[y * stride + 3 * x];
      picture.rgb.insert(picture.rgb.end(), {bgr[2], bgr[1], bgr[0]});
    }
  }
  // A fully opaque alpha plane is dropped, so callers can take a present alpha as a sign of
  // transparency.
  const auto opaque = [](std::uint8_t alpha) { return alpha == 255; };
  if (!std::all_of(decoded->alpha.begin(), decoded->alpha.end(), opaque))
    picture.alpha = std::move(decoded->alpha);
  return picture;
}

GreyPlane ReadGreyPng(const platform::Path& path) {
  const RgbPicture picture = ReadPng(path);
  GreyPlane plane{picture.width, picture.height, {}};
  plane.values.resize(std::size_t{picture.width} * picture.height);
  for (std::size_t i = 0; i < plane.values.size(); ++i) {
    const std::uint8_t* p = &picture.rgb[i * 3];
    if (p[0] != p[1] || p[1] != p[2]) {
      // The index is turned back into a position: with width 10, pixel 23 is (3, 2).
      throw ToolError(path.string() + ": pixel (" + std::to_string(i % picture.width) + ", " +
                      std::to_string(i / picture.width) + ") is not grey");
    }
    plane.values[i] = p[0];
  }
  return plane;
}

Bytes EncodePng(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgb,
                bool upsideDown) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  // A negative row stride makes libpng take the buffer bottom-up.
  const auto stride = static_cast<png_int_32>(3 * width) * (upsideDown ? -1 : 1);
  // The first call only measures the encoded size, the second fills a buffer of that size; the
  // final resize takes the length really written.
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), stride, nullptr)) {
    throw ToolError(std::string("PNG encoding failed (") + image.message + ")");
  }
  Bytes png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), stride, nullptr)) {
    throw ToolError(std::string("PNG encoding failed (") + image.message + ")");
  }
  png.resize(size);
  return png;
}

}  // namespace ruvo::tools
