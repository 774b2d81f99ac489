/*
 * Checks the conversions between the game's double-byte text, UTF-8 and UTF-32, and the helpers
 * that cut such text to a byte limit. Code pages 932 and 936 are passed in directly, while the
 * calls without a code page use the game's own. Bad input never fails a call here; it turns into a
 * question mark or U+FFFD.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ruvo::platform {
namespace {

struct Conversion {
  int codePage;
  const char* game;
  const char* utf8;
};

TEST(CodePage, ConvertsBothWays) {
  for (const Conversion& c : {
           Conversion{932, "abc\\~", "abc\\~"},
           Conversion{932, "\x82\xA0\x83\x5C", "あソ"},  // trail byte 0x5C
           Conversion{932, "\x87\x40\x87\x54", "①Ⅰ"},    // NEC row 13
           Conversion{932, "\xFA\x40\xFA\x55", "ⅰ￤"},   // IBM extensions
           Conversion{932, "\x81\x60\x81\xCA", "～￢"},  // Windows mappings
           Conversion{932, "\xB1\xDF", "ｱﾟ"},            // half-width kana
           Conversion{936, "\xC4\xE3\xBA\xC3", "你好"},
           Conversion{936, "\x80", "€"},
       }) {
    EXPECT_EQ(ToUtf8(c.codePage, c.game), c.utf8) << c.utf8;
    EXPECT_EQ(FromUtf8(c.codePage, c.utf8), c.game) << c.utf8;
  }
}

// A valid lead and trail byte with no character assigned give one question mark for the pair, not
// two. The literals are split before the b because it is a hex digit and would be read as part of
// the escape.
TEST(CodePage, UndecodableBytesBecomeQuestionMarks) {
  EXPECT_EQ(ToUtf8(932,
                   "a\x85\x40"
                   "b"),
            "a?b");
  EXPECT_EQ(ToUtf8(932, "a\x82"), "a?");  // lead byte cut off at the end
  EXPECT_EQ(FromUtf8(932, "a😀b"), "a?b");
  EXPECT_EQ(FromUtf8(932,
                     "a\xFF"
                     "b"),
            "a?b");  // malformed UTF-8
}

// The cases sit on both sides of each range edge: 0x81 to 0x9F and 0xE0 to 0xFC for 932, 0x81 to
// 0xFE for 936.
TEST(CodePage, LeadBytes) {
  struct Case {
    int codePage;
    std::uint8_t byte;
    bool lead;
  };
  for (const Case& c : {Case{932, 0x80, false}, Case{932, 0x81, true}, Case{932, 0x9F, true},
                        Case{932, 0xA0, false}, Case{932, 0xDF, false}, Case{932, 0xE0, true},
                        Case{932, 0xFC, true}, Case{932, 0xFD, false}, Case{936, 0x80, false},
                        Case{936, 0x81, true}, Case{936, 0xFE, true}, Case{936, 0xFF, false}}) {
    EXPECT_EQ(IsLeadByte(c.codePage, c.byte), c.lead) << c.codePage << " " << int(c.byte);
  }
}

TEST(CodePage, GameCodePageDefaultsToShiftJis) {
  // The variable overrides the default, so the test means nothing while it is set.
  if (std::getenv("RUVO_CODEPAGE") != nullptr) GTEST_SKIP() << "RUVO_CODEPAGE is set";
  EXPECT_EQ(GameCodePage(), 932);
  EXPECT_EQ(ToUtf32("a\x87\x40"), U"a①");
}

TEST(CodePage, MalformedUtf8DecodesToReplacementCharacters) {
  EXPECT_EQ(Utf8ToUtf32("a\xC3\xA9\xF0\x9F\x98\x80"), U"aé😀");
  // The a that breaks off the sequence is kept as a character of its own.
  EXPECT_EQ(Utf8ToUtf32("\xC3"
                        "a"),
            U"\uFFFDa");                                // cut-off sequence
  EXPECT_EQ(Utf8ToUtf32("\xC0\xAF"), U"\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(Utf8ToUtf32("\xED\xA0\x80"), U"\uFFFD");    // surrogate
}

TEST(CodePage, PrefixNeverSplitsADoubleByteCharacter) {
  const std::string_view text =
      "a\x82\xA0"
      "b";
  struct Case {
    std::size_t maxBytes;
    std::size_t prefix;
  };
  // The text has 4 bytes, with the pair at offsets 1 and 2. A limit of 2 would split it and falls
  // back to 1, while 3 takes it whole.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 3}, Case{10, 4}}) {
    EXPECT_EQ(PrefixAtCharBoundary(text, c.maxBytes), c.prefix) << c.maxBytes;
  }
  EXPECT_EQ(PrefixAtCharBoundary("a\x82", 2), 2u);  // a lone lead byte at the end counts as one
}

TEST(CodePage, CopyToFieldCutsAtCharacterBoundaryAndZeroFills) {
  char field[4];
  // Filled with x so that bytes the copy leaves unwritten would show.
  std::memset(field, 'x', sizeof field);
  // The 4 bytes would fill the field and leave no room for a zero. Cutting to 3 would split the
  // pair, so only ab remains.
  CopyToField(field, sizeof field, "ab\x82\xA0");
  EXPECT_EQ(std::string_view(field, 4), std::string_view("ab\0\0", 4));
  CopyToField(field, sizeof field,
              "a\x82\xA0"
              "b");
  EXPECT_EQ(std::string_view(field, 4), std::string_view("a\x82\xA0\0", 4));
  CopyToField(field, sizeof field, std::string_view());  // no data pointer at all
  EXPECT_EQ(std::string_view(field, 4), std::string_view("\0\0\0\0", 4));
}

}  // namespace
}  // namespace ruvo::platform
