#include "common/game_text.h"

#include <algorithm>
#include <cstdint>

#include "common/script_error.h"
#include "platform/codepage.h"

namespace ruvo {
namespace {

// Question marks that stand as single-byte characters (a trail byte of a double-byte character
// may have the same value in some code pages).
std::size_t CountQuestionMarks(int codePage, std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (platform::IsLeadByte(codePage, b)) {
      ++i;
    } else if (b == '?') {
      ++count;
    }
  }
  return count;
}

std::size_t Utf8CharLength(std::uint8_t lead) { return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

}  // namespace

std::string ToGameText(int codePage, std::string_view utf8) {
  std::string converted = platform::FromUtf8(codePage, utf8);
  const auto sourceMarks = static_cast<std::size_t>(std::count(utf8.begin(), utf8.end(), '?'));
  if (CountQuestionMarks(codePage, converted) == sourceMarks) return converted;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = std::min(Utf8CharLength(static_cast<std::uint8_t>(utf8[i])), utf8.size() - i);
    const std::string_view character = utf8.substr(i, length);
    if (character != "?" && platform::FromUtf8(codePage, character) == "?") {
      throw SourceError("the character \"" + std::string(character) + "\" is not in code page " +
                        std::to_string(codePage));
    }
    i += length;
  }
  throw SourceError("the text cannot be written in code page " + std::to_string(codePage));
}

}  // namespace ruvo
