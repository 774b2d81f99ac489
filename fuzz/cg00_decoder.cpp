// "RUVOCG00" files and raw packed blocks through the two loaders alone, without drawing (the
// cg00_drawing target blits and turns what they give).
#include <cstddef>
#include <cstdint>

#include "graphics/image_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const bool asBlock : {false, true}) {
    ruvo::ImageSurface picture;
    if (asBlock) {
      ruvo::LoadCg00Block(picture, bytes);
    } else {
      ruvo::DecodeCg00(picture, bytes);
    }
  }
  return 0;
}
