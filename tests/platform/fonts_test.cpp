/*
 * Checks names, measures and rendered coverage of fonts against the real IPA Gothic face.
 * OpenGothic gives null when that face is not installed, and REQUIRE_FONT turns the null into a
 * skipped test; the alias and height tests run without it. Sizes are checked as proportions or
 * within a tolerance where rounding may shift them, and exactly where the code promises an exact
 * value.
 */
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ruvo::platform {
namespace {

// The IPA Gothic face at a cell height, or a skip when the font is not installed.
std::unique_ptr<Font> OpenGothic(int height, int weight = 400, int width = 0) {
  std::unique_ptr<Font> font =
      Font::Open({height, width, weight, FontQuality::Antialiased, "IPAGothic"});
  // Opening a missing face can give another family, so the name is checked too; otherwise the
  // tests would measure a substitute.
  if (font == nullptr || font->FamilyName() != "IPAGothic") return nullptr;
  return font;
}

// Has to stand in the test body itself, because GTEST_SKIP returns from the function it is used
// in.
#define REQUIRE_FONT(font) \
  if ((font) == nullptr) GTEST_SKIP() << "IPAGothic (fonts-ipafont-gothic) is not installed"

TEST(FaceAliases, MapWindowsJapaneseNamesToInstalledFamilies) {
  struct Case {
    const char* face;
    const char* family;
  };
  // Full-width and plain spellings both match, without regard to case. A name that has no alias
  // comes back unchanged, and so does the empty one.
  for (const Case& c : {Case{"ＭＳ ゴシック", "IPAGothic"}, Case{"ms gothic", "IPAGothic"},
                        Case{"ＭＳ Ｐゴシック", "IPAPGothic"}, Case{"ＭＳ 明朝", "IPAMincho"},
                        Case{"MS PMincho", "IPAPMincho"}, Case{"メイリオ", "IPAPGothic"},
                        Case{"DejaVu Sans", "DejaVu Sans"}, Case{"", ""}}) {
    EXPECT_EQ(AliasedFaceName(c.face), c.family) << c.face;
  }
}

TEST(Fonts, WindowsFaceNamesOpenTheInstalledIpaFonts) {
  REQUIRE_FONT(OpenGothic(16));
  struct Case {
    const char* face;
    const char* family;
  };
  for (const Case& c : {Case{"ＭＳ ゴシック", "IPAGothic"}, Case{"ＭＳ 明朝", "IPAMincho"}}) {
    const std::unique_ptr<Font> font = Font::Open({20, 0, 400, FontQuality::Proof, c.face});
    ASSERT_NE(font, nullptr) << c.face;
    // Without the Mincho font a fallback opens instead, and that is accepted.
    if (std::string(c.family) == "IPAMincho" && font->FamilyName() != c.family)
      continue;  // mincho optional
    EXPECT_EQ(font->FamilyName(), c.family) << c.face;
  }
}

TEST(Fonts, MissingFaceFallsBackToTheJapaneseFont) {
  REQUIRE_FONT(OpenGothic(16));
  for (const char* face : {"No Such Face 12345", ""}) {
    const std::unique_ptr<Font> font = Font::Open({16, 0, 400, FontQuality::Proof, face});
    ASSERT_NE(font, nullptr) << face;
    EXPECT_EQ(font->FamilyName(), "IPAGothic") << face;
    EXPECT_GT(font->Measure(U"あ").width, 0) << face;
  }
}

TEST(Fonts, NonPositiveHeightGivesNoFont) {
  EXPECT_EQ(Font::Open({0, 0, 400, FontQuality::Proof, "IPAGothic"}), nullptr);
  EXPECT_EQ(Font::Open({-12, 0, 400, FontQuality::Proof, "IPAGothic"}), nullptr);
}

TEST(Fonts, CellHeightIsTheRequestedHeightAndAdvancesFollowTheFixedPitch) {
  for (const int height : {12, 24, 25, 40}) {
    const std::unique_ptr<Font> font = OpenGothic(height);
    REQUIRE_FONT(font);
    EXPECT_EQ(font->CellHeight(), height);
    EXPECT_GT(font->Ascent(), height / 2);
    EXPECT_LT(font->Ascent(), height);
    const int full = font->Measure(U"あ").width;
    const int half = font->Measure(U"a").width;
    // IPA Gothic is fixed-pitch: full-width characters are twice the half-width ones.
    EXPECT_NEAR(full, 2 * half, 1) << height;
    // At height 40 this allows 26.4 to 42.4 pixels.
    EXPECT_NEAR(full, height * 0.86, height * 0.2) << height;
    // Punctuation takes a full cell as well, and the sum has no rounding drift.
    EXPECT_EQ(font->Measure(U"漢。「").width, font->Measure(U"あ").width * 3) << height;
    EXPECT_EQ(font->Measure(U"aあ"), (TextExtent{full + half, height}));
  }
}

TEST(Fonts, BoldAddsOnePixelAndWidthScalesTheAdvance) {
  const std::unique_ptr<Font> normal = OpenGothic(24);
  REQUIRE_FONT(normal);
  const std::unique_ptr<Font> bold = OpenGothic(24, 700);
  // Exactly one pixel per character, whatever the glyph.
  EXPECT_EQ(bold->Measure(U"a").width, normal->Measure(U"a").width + 1);
  // A width of 0 keeps the natural proportions; 6 squeezes the glyphs but must leave the cell
  // height alone.
  const std::unique_ptr<Font> narrow = OpenGothic(24, 400, 6);
  EXPECT_LT(narrow->Measure(U"あ").width, normal->Measure(U"あ").width);
  EXPECT_EQ(narrow->CellHeight(), 24);
}

// Adds up the coverage values, so a half-covered edge pixel counts for less than a full one.
int InkAmount(const GlyphCell& cell) {
  int total = 0;
  for (const std::uint8_t c : cell.coverage) total += c;
  return total;
}

TEST(Fonts, CoverageFillsTheCellAboveTheBaseline) {
  const std::unique_ptr<Font> font = OpenGothic(32);
  REQUIRE_FONT(font);
  const GlyphCell cell = font->RenderCell(U'国');
  ASSERT_EQ(cell.width, font->Measure(U"国").width);
  ASSERT_EQ(cell.height, 32);
  ASSERT_EQ(cell.coverage.size(), static_cast<std::size_t>(cell.width * cell.height));
  EXPECT_EQ(*std::max_element(cell.coverage.begin(), cell.coverage.end()), 255);
  EXPECT_TRUE(std::any_of(cell.coverage.begin(), cell.coverage.end(), [](int c) {
    return c > 0 && c < 255;
  })) << "coverage is antialiased";
  // Latin letters stand on the baseline.
  const GlyphCell letter = font->RenderCell(U'x');
  // Rows are scanned downwards, so the last one with ink remains. With no ink at all the -1 stays
  // and the comparison fails.
  int lowestInkRow = -1;
  for (int y = 0; y < letter.height; ++y) {
    for (int x = 0; x < letter.width; ++x) {
      if (letter.At(x, y) > 0) lowestInkRow = y;
    }
  }
  // Ascent counts the rows above the baseline, so the lowest of them is Ascent - 1.
  EXPECT_NEAR(lowestInkRow, font->Ascent() - 1, 1);

  EXPECT_EQ(InkAmount(font->RenderCell(U' ')), 0);
  // The ink of a character is centred on its advance.
  const GlyphCell bar = font->RenderCell(U'|');
  // Starts with the bounds the wrong way round, so the first pixel with ink sets both.
  int left = bar.width, right = -1;
  for (int y = 0; y < bar.height; ++y) {
    for (int x = 0; x < bar.width; ++x) {
      if (bar.At(x, y) > 0) left = std::min(left, x), right = std::max(right, x);
    }
  }
  // For centred ink the two edges add up to the width less one: columns 6 and 7 in a cell of 14
  // give 13. A difference of 2 means one pixel off centre.
  EXPECT_NEAR(left + right, bar.width - 1, 2);
}

TEST(Fonts, BoldHasMoreInk) {
  const std::unique_ptr<Font> normal = OpenGothic(24);
  REQUIRE_FONT(normal);
  // Asks for over a tenth more ink, so small rendering differences are not enough to pass.
  EXPECT_GT(InkAmount(OpenGothic(24, 700)->RenderCell(U'川')),
            InkAmount(normal->RenderCell(U'川')) * 11 / 10);
}

}  // namespace
}  // namespace ruvo::platform
