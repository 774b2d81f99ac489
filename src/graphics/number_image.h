// Number pictures assembled from a digit strip: equal-width glyphs side by side, 0..9, then (strip
// type 1 and 2) a minus sign, then (type 2) a plus sign. A strip of another type is one glyph wide
// and has a sign position that stays empty. The cells divide the strip's logical picture (the size
// in its header), of which the stored pixels are the block at the header's origin.
#pragma once

#include "graphics/image_surface.h"

namespace ruvo {

// Draws `value` in `digits` glyph positions (one more in front for the sign with types 1 and 2)
// (every type but 0) into a new picture of the strip's kind with a mask. Leading zeros are blank
// unless `zeroFill`; the last position always shows a digit. False, with `dst` untouched, when the
// strip is empty, the digit count is negative, the magnitude needs more digits (10 or more for 0 or
// 1 digits) or the picture would be too wide.
bool DrawNumberImage(ImageSurface& dst, const ImageSurface& strip, int type, bool zeroFill,
                     int digits, int value);

}  // namespace ruvo
