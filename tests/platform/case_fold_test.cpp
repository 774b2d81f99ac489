#include "platform/case_fold.h"

#include <gtest/gtest.h>

namespace ruvo::platform {
namespace {

// Names compare as Windows compares them: ASCII letters and the double-byte Latin, Greek and
// Cyrillic letters of the game code page without regard to case, every other character exactly.
TEST(EqualIgnoringCase, FoldsLettersOfEveryWidthAndNothingElse) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Debug", "DEBUG", true},
      {"RUVoLog", "ruvolog", true},
      {"Debug", "Debugs", false},
      {"[x]", "[X]", true},
      {"a_1", "A-1", false},
      {"\x82\x81", "\x82\x60", true},    // full-width a and A
      {"\x83\xBF", "\x83\x9F", true},    // Greek alpha and Alpha
      {"a", "\x82\x60", false},          // ASCII a is not full-width A
      {"\x82\x60x", "\x82\x60X", true},  // double-byte text with ASCII in it
      {"\x95\x5C", "\x95\x7C", false},   // 0x5C is a trail byte here, not a backslash
      {"\xB1", "\xB1", true},            // a half-width katakana, byte for byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace ruvo::platform
