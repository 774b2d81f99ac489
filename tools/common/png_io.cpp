#include "common/png_io.h"

#include <png.h>

#include <cstring>
#include <string>

namespace ruvo::tools {
namespace {

struct PngReader {
  png_image image{};
  PngReader() { image.version = PNG_IMAGE_VERSION; }
  ~PngReader() { png_image_free(&image); }
};

[[noreturn]] void FailPng(const platform::Path& path, const png_image& image) {
  throw ToolError(path.string() + ": not a readable PNG picture (" + image.message + ")");
}

}  // namespace

RgbPicture ReadPng(const platform::Path& path) {
  const Bytes file = ReadInputFile(path);
  PngReader reader;
  if (!png_image_begin_read_from_memory(&reader.image, file.data(), file.size())) {
    FailPng(path, reader.image);
  }
  const bool hasAlpha = (reader.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  reader.image.format = PNG_FORMAT_RGBA;
  RgbPicture picture;
  picture.width = reader.image.width;
  picture.height = reader.image.height;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(reader.image));
  if (!png_image_finish_read(&reader.image, nullptr, rgba.data(), 0, nullptr)) {
    FailPng(path, reader.image);
  }
  const std::size_t pixels = std::size_t{picture.width} * picture.height;
  picture.rgb.resize(pixels * 3);
  if (hasAlpha) picture.alpha.emplace(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    std::memcpy(&picture.rgb[i * 3], &rgba[i * 4], 3);
    if (hasAlpha) (*picture.alpha)[i] = rgba[i * 4 + 3];
  }
  return picture;
}

GreyPlane ReadGreyPng(const platform::Path& path) {
  const RgbPicture picture = ReadPng(path);
  GreyPlane plane{picture.width, picture.height, {}};
  plane.values.resize(std::size_t{picture.width} * picture.height);
  for (std::size_t i = 0; i < plane.values.size(); ++i) {
    const std::uint8_t* p = &picture.rgb[i * 3];
    if (p[0] != p[1] || p[1] != p[2]) {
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
