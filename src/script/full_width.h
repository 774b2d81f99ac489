// Conversion of text to full-width characters (Shift-JIS forms), as the full-width string commands
// produce it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ruvo {

// The two-byte full-width form (first byte in the high byte) of a printable ASCII character or a
// half-width katakana 0xA1..0xDF; 0 for every other byte.
std::uint16_t ToFullWidthChar(std::uint8_t c);

// Double-byte characters of the game code page are kept, characters with a full-width form are
// replaced by it; the first other character ends the text. The result holds at most `maxBytes`
// bytes and never ends inside a character.
std::string ConvertToFullWidth(std::string_view text, std::size_t maxBytes);

}  // namespace ruvo
