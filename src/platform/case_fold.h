// Comparing names without regard to case, as Windows compares file, section and key names: both
// sides are brought to upper case character by character (ASCII, Latin-1, Greek, Cyrillic,
// full-width Latin and Roman numerals: the letters the game code pages hold in two cases).
#pragma once

#include <string>
#include <string_view>

namespace ruvo::platform {

char32_t ToUpperForCompare(char32_t c);
std::u32string ToUpperForCompare(std::u32string_view text);

// Game code-page text, compared character by character (trail bytes are never folded).
bool EqualIgnoringCase(std::string_view gameTextA, std::string_view gameTextB);

}  // namespace ruvo::platform
