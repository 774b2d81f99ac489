// The fonts of the configured font slots.
#pragma once

namespace ruvo {

class FontManager {};

}  // namespace ruvo
