/*
 * Sorts single characters of Shift-JIS text into the classes needed for line breaking: opening,
 * closing, not allowed to start a line, and always hanging. FirstCharacter cuts one character of
 * one or two bytes off a text, and the other functions look such a piece up in the tables. Some
 * quotation marks stand in both the opening and the non-starting tables, so the classes overlap.
 */
#include "graphics/line_breaking.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/codepage.h"

namespace ruvo {
namespace {

using Code = std::uint16_t;  // lead byte << 8 | trail byte

// 「 『 （ 【 ｛ ［ 〈 《 ” ’ ＜ ≪
constexpr std::array<Code, 12> kOpeningDouble{0x8175, 0x8177, 0x8169, 0x8179, 0x816F, 0x816D,
                                              0x8171, 0x8173, 0x8168, 0x8166, 0x8183, 0x81E1};
constexpr std::string_view kOpeningSingle = "(<[{\xA2\"'";

// 。 、 ！ ？ ： ； 」 』 ） 】 ｝ ］ 〉 》 ” ’ 〟 ～ ー … ‥ ・ ． ， small kana ♪ ＞ ≫
constexpr std::array<Code, 47> kNonStartingDouble{
    0x8142, 0x8141, 0x8149, 0x8148, 0x8146, 0x8147, 0x8176, 0x8178, 0x816A, 0x817A, 0x8170, 0x816E,
    0x8172, 0x8174, 0x8168, 0x8166, 0x8781, 0x8160, 0x815B, 0x8163, 0x8164, 0x8145, 0x8144, 0x8143,
    0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC, 0x8340, 0x8342,
    0x8344, 0x8346, 0x8362, 0x8348, 0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396, 0x81F4};
constexpr std::array<Code, 2> kAlwaysHanging{0x8184, 0x81E2};  // ＞ ≫
// A hex escape swallows every hex digit after it, so no digit or letter from a to f may directly
// follow one.
constexpr std::string_view kNonStartingSingle =
    "!),.:;>?]}\xA1\xA3\xA4\xA5\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF\xB0\xDE\xDF\"'";

// 」 』 ） 】 ｝ ］ 〉 》 ” ’
constexpr std::array<Code, 10> kClosingDouble{0x8176, 0x8178, 0x816A, 0x817A, 0x8170,
                                              0x816E, 0x8172, 0x8174, 0x8168, 0x8166};

std::optional<Code> DoubleByteCode(std::string_view character) {
  if (character.size() != 2) return std::nullopt;
  // The unsigned casts keep bytes from 0x80 up from turning negative: 81 75 gives 0x8175.
  return static_cast<Code>(static_cast<std::uint8_t>(character[0]) << 8 |
                           static_cast<std::uint8_t>(character[1]));
}

template <std::size_t N>
bool IsDoubleOf(std::string_view character, const std::array<Code, N>& codes) {
  const std::optional<Code> code = DoubleByteCode(character);
  return code && std::find(codes.begin(), codes.end(), *code) != codes.end();
}

bool IsSingleOf(std::string_view character, std::string_view bytes) {
  // The length check matters because a trail byte can look like ASCII: 0x815B ends in the byte of
  // "[".
  return character.size() == 1 && bytes.find(character[0]) != std::string_view::npos;
}

}  // namespace

// A lead byte at the very end of the text comes back alone as one byte.
std::string_view FirstCharacter(std::string_view text) {
  if (text.empty()) return text;
  const bool doubleByte =
      text.size() >= 2 && platform::IsLeadByte(static_cast<std::uint8_t>(text[0]));
  return text.substr(0, doubleByte ? 2 : 1);
}

bool IsOpeningBracket(std::string_view character) {
  return IsDoubleOf(character, kOpeningDouble) || IsSingleOf(character, kOpeningSingle);
}

// The weight equals the character's length in bytes: 2 for 0x8142, 1 for ")", 0 for "A", which may
// start a line.
int NonStartingWeight(std::string_view character) {
  if (IsDoubleOf(character, kNonStartingDouble) || IsDoubleOf(character, kAlwaysHanging)) return 2;
  return IsSingleOf(character, kNonStartingSingle) ? 1 : 0;
}

// Knows two-byte brackets only, so an ASCII ")" gives false.
bool IsClosingBracket(std::string_view character) { return IsDoubleOf(character, kClosingDouble); }

bool AlwaysHangs(std::string_view character) { return IsDoubleOf(character, kAlwaysHanging); }

}  // namespace ruvo
