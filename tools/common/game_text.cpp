/*
 * Converts UTF-8 to the game code page and detects characters lost on the way. The converter
 * leaves a '?' for a character it cannot map, so the marks in the source and in the result are
 * counted and must agree. Only after a mismatch is the text walked character by character, to name
 * the first one lost.
 */
#include "common/game_text.h"

#include <algorithm>
#include <cstdint>

#include "platform/codepage.h"

namespace ruvo::tools {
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

// A stray continuation byte counts as 1, so the walk over malformed text still moves forward.
std::size_t Utf8CharLength(std::uint8_t lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace

GameText ConvertToGameText(int codePage, std::string_view utf8) {
  GameText result;
  result.text = platform::FromUtf8(codePage, utf8);
  const auto sourceMarks = static_cast<std::size_t>(std::count(utf8.begin(), utf8.end(), '?'));
  result.ok = CountQuestionMarks(codePage, result.text) == sourceMarks;
  if (result.ok) return result;
  result.text.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    // The cut at the end of the text keeps a truncated last character inside the buffer.
    const std::size_t length =
        std::min(Utf8CharLength(static_cast<std::uint8_t>(utf8[i])), utf8.size() - i);
    const std::string_view character = utf8.substr(i, length);
    if (character != "?" && platform::FromUtf8(codePage, character) == "?") {
      result.missing = std::string(character);
      break;
    }
    i += length;
  }
  return result;
}

std::string DescribeConversionFailure(const GameText& failed, int codePage) {
  const std::string page = "code page " + std::to_string(codePage);
  if (failed.missing.empty()) return "the text cannot be written in " + page;
  return "the character \"" + failed.missing + "\" is not in " + page;
}

}  // namespace ruvo::tools
