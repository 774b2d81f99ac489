/*
 * Checks the conversion of single-byte text to double-byte Shift-JIS forms, first for one
 * character and then for whole strings. The string conversion depends on the character one for its
 * stopping point, since a character without a form ends the text.
 */
#include "script/full_width.h"

#include <gtest/gtest.h>

namespace ruvo {
namespace {

// A result of 0 means that there is no form. The cases include both sides of the range edges, such
// as 0xA0 and 0xA1.
TEST(ToFullWidthChar, MapsTheTableAndNothingElse) {
  const struct {
    std::uint8_t c;
    std::uint16_t form;
  } cases[] = {
      {' ', 0x8140},  {'!', 0x8149},  {'"', 0x818D},  {'\'', 0x8166}, {'\\', 0x818F},
      {'-', 0x817C},  {'0', 0x824F},  {'9', 0x8258},  {'A', 0x8260},  {'Z', 0x8279},
      {'a', 0x8281},  {'z', 0x829A},  {'~', 0x8160},  {0xA1, 0x8142}, {0xB1, 0x8341},
      {0xA6, 0x8392}, {0xDD, 0x8393}, {0xDE, 0x814A}, {0xDF, 0x814B}, {'\t', 0},
      {0x7F, 0},      {0xA0, 0},      {0xE0, 0},      {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ToFullWidthChar(c.c), c.form) << int(c.c);
}

// With a limit of 5, "abc" gives two characters in 4 bytes; a third would need 6.
TEST(ConvertToFullWidth, KeepsDoubleByteAndStopsAtTheFirstOtherCharacter) {
  const struct {
    std::string_view text;
    std::size_t maxBytes;
    std::string_view expected;
  } cases[] = {
      {"A-1", 249, "\x82\x60\x81\x7C\x82\x50"},
      {"-105", 249, "\x81\x7C\x82\x50\x82\x4F\x82\x54"},
      {"\x82\xA0x", 249, "\x82\xA0\x82\x98"},  // あ stays, x converted
      {"ab\tcd", 249, "\x82\x81\x82\x82"},     // a tab ends the text
      {"abc", 5, "\x82\x81\x82\x82"},          // no half character at the end
      {"a\x82", 249, "\x82\x81"},              // a lone lead byte ends the text
      {"", 249, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConvertToFullWidth(c.text, c.maxBytes), c.expected) << c.text;
}

}  // namespace
}  // namespace ruvo
