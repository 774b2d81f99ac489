// Picture files to 24-bit pixels: PNG (libpng), JPEG (libjpeg-turbo) and BMP (our own reader),
// told apart by their signatures. A file's own alpha channel is dropped, its colours kept as
// stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ruvo::platform {

// Rows of blue, green, red bytes, each row padded with zeros to a multiple of 4 bytes; the file's
// top row comes first.
struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rows;
};

constexpr std::size_t DecodedRowStride(std::size_t width) {
  return (3 * width + 3) & ~std::size_t{3};
}

// nullopt for content of another kind, a damaged or truncated file, a width or height of 0 or one
// over `maxSide`.
std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> file, std::uint32_t maxSide);

// The single decoders behind DecodeImage, for callers that know the kind.
std::optional<DecodedImage> DecodePng(std::span<const std::uint8_t> file, std::uint32_t maxSide);
std::optional<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> file, std::uint32_t maxSide);
std::optional<DecodedImage> DecodeBmp(std::span<const std::uint8_t> file, std::uint32_t maxSide);

// A PNG file with its alpha channel (opaque where it has none): rows of red, green, blue and alpha
// bytes, 4 a pixel without padding, the top row first. For cursor pictures.
std::optional<DecodedImage> DecodePngRgba(std::span<const std::uint8_t> file,
                                          std::uint32_t maxSide);

// A PNG's pixels as DecodePng gives them, with its transparency for the authoring tools: `alpha`
// holds one value a pixel (top row first, no padding) when the file has an alpha channel or a
// transparent colour, and is empty otherwise.
struct DecodedPicture {
  DecodedImage image;
  std::vector<std::uint8_t> alpha;
};
std::optional<DecodedPicture> DecodePngWithAlpha(std::span<const std::uint8_t> file,
                                                 std::uint32_t maxSide);

}  // namespace ruvo::platform
