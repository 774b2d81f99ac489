// PNG picture payloads through the image codec.
#include <cstddef>
#include <cstdint>

#include "platform/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ruvo::platform::DecodePng(std::span<const std::uint8_t>(data, size), 16384);
  return 0;
}
