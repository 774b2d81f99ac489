// A numbered mask slot: the name given to LoadMSK and the decoded mask.
#pragma once

#include <array>

#include "graphics/mask_image.h"

namespace ruvo {

struct MaskSlot {
  std::array<char, 260> maskName{};  // empty: no mask loaded by name
  MaskImage maskImage;
};

}  // namespace ruvo
