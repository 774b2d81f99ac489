// "RUVOMSK0" transition masks, read back through the clamped reads of a mask transition.
#include <cstddef>
#include <cstdint>

#include "graphics/blit.h"
#include "graphics/mask_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ruvo::MaskImage mask;
  if (!ruvo::DecodeMsk0(mask, std::span<const std::uint8_t>(data, size))) return 0;
  ruvo::ImageSurface canvas, source;
  ruvo::CreatePackedSurface(canvas, 40, 30, false);
  ruvo::CreatePackedSurface(source, 40, 30, true);
  ruvo::BlitMask(canvas, 0, 0, source, ruvo::Rect{0, 0, 40, 30},
                 ruvo::MaskTransition{&mask, -7, 9, 3, 128});
  ruvo::GetMaskImageValueClamped(mask, -1, 1 << 20);
  return 0;
}
