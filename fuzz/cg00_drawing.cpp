// "RUVOCG00" files and raw packed blocks, loaded and then drawn: blitted three ways and turned, so
// that a picture's layout is used as the blits use it. Only small pictures are drawn, to keep the
// target fast (cg00_decoder takes the loaders alone over every size).
#include <cstddef>
#include <cstdint>

#include "graphics/blit.h"
#include "graphics/image_loader.h"
#include "graphics/surface_transform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  ruvo::ImageSurface picture, canvas;
  ruvo::CreatePackedSurface(canvas, 64, 48, true);
  for (const bool asBlock : {false, true}) {
    if (!(asBlock ? ruvo::LoadCg00Block(picture, bytes) : ruvo::DecodeCg00(picture, bytes)))
      continue;
    if (picture.header->width > 64 || picture.header->height > 64) continue;
    const ruvo::Rect whole{0, 0, picture.header->width, picture.header->height};
    ruvo::BlitAlpha(canvas, -3, 2, picture, whole, 200);
    ruvo::BlitSmooth(canvas, ruvo::Rect{-5, -5, 70, 30}, picture, whole, 255, nullptr);
    ruvo::BlitCopyRect(canvas, 1, 1, picture, whole);
    ruvo::ImageSurface turned;
    ruvo::RotateSurface(picture, turned, 33);
  }
  return 0;
}
