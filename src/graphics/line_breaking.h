// Japanese line-breaking classes of one character, compared as the raw Shift-JIS byte codes the
// game text uses: brackets that open a hanging indent, characters that may not begin a line.
#pragma once

#include <cstdint>
#include <string_view>

namespace ruvo {

// One character's bytes: two when the first is a lead byte of the game code page and a second
// byte follows, else one.
std::string_view FirstCharacter(std::string_view text);

// An opening bracket that indents the following lines when it begins the text.
bool IsOpeningBracket(std::string_view character);
// Bytes a character adds to the run that may not begin a line: 2 for a double-byte one, 1 for a
// single-byte one, 0 for a character that may begin a line.
int NonStartingWeight(std::string_view character);
// A closing bracket that may still hang after a run of 3 or 4 bytes.
bool IsClosingBracket(std::string_view character);
// ＞ and ≫ always stay on their line.
bool AlwaysHangs(std::string_view character);

}  // namespace ruvo
