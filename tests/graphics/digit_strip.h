// Digit strips for the number-picture tests: glyph k of a strip has the colour (k + 1, 0, 0), so a
// number picture reads back as its glyphs.
#pragma once

#include <string>

#include "graphics/surface_helpers.h"

namespace ruvo::testing {

// A strip of `glyphs` glyphs, 2 x 1 pixels each. Glyph k's right pixel is transparent when `holes`
// is set.
inline Picture DigitStrip(int glyphs, bool holes) {
  Picture p{2 * glyphs, 1, {}, {}};
  for (int k = 0; k < glyphs; ++k) {
    p.pixels.push_back({static_cast<std::uint8_t>(k + 1), 0, 0});
    p.pixels.push_back({static_cast<std::uint8_t>(k + 1), 0, 0});
    if (holes) p.mask.insert(p.mask.end(), {200, 0});
  }
  return p;
}

// The glyphs of a number picture made from such a strip as text: digits, '-', '+' or '.' for a
// blank position.
inline std::string DigitGlyphs(const ImageSurface& s) {
  std::string text;
  for (int x = 0; x < StoredWidth(s); x += 2) {
    if (GetMaskValue(s, x, 0) == 0) {
      text += '.';
      continue;
    }
    const int k = PixelOf(s, x, 0).b - 1;
    text += k < 10 ? static_cast<char>('0' + k) : k == 10 ? '-' : '+';
  }
  return text;
}

}  // namespace ruvo::testing
