// "RUVOCG01" files: the head, the payload lengths and the payloads through the image codec.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/blit.h"
#include "graphics/image_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  ruvo::ImageSurface picture, canvas;
  if (!ruvo::DecodeCg01(picture, bytes)) return 0;
  ruvo::CreatePackedSurface(canvas, 32, 32, false);
  ruvo::BlitScaled(canvas, ruvo::Rect{0, 0, 32, 32}, picture,
                   ruvo::Rect{0, 0, ruvo::StoredWidth(picture), ruvo::StoredHeight(picture)}, 128,
                   nullptr);
  return 0;
}
