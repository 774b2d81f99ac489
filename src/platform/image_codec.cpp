/*
 * Picks the decoder by the leading bytes of `file` and hands it the whole of it; content that
 * matches no signature gives nullopt.
 */
#include "platform/image_codec.h"

#include <algorithm>

namespace ruvo::platform {
namespace {

// The size test must come first: std::equal would read past the end of a shorter file.
bool StartsWith(std::span<const std::uint8_t> file, std::initializer_list<std::uint8_t> signature) {
  return file.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), file.begin());
}

}  // namespace

std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> file, std::uint32_t maxSide) {
  if (StartsWith(file, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}))
    return DecodePng(file, maxSide);
  if (StartsWith(file, {0xFF, 0xD8, 0xFF})) return DecodeJpeg(file, maxSide);
  if (StartsWith(file, {'B', 'M'})) return DecodeBmp(file, maxSide);
  return std::nullopt;
}

}  // namespace ruvo::platform
