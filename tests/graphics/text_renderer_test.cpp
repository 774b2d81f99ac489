/*
 * Checks the line-breaking classes on raw Shift-JIS bytes, then draws real glyphs with
 * TextRenderer and compares the surface with the cells that the font itself renders. The fixture
 * pairs a masked surface with a renderer set up for the same size. The renderer carries its pen,
 * margins, indent and running fades from call to call, so tests that draw repeatedly reset or
 * reposition it in between. Expected positions are built from the measured width of a full-width
 * glyph, and a mask that is still all zero shows that nothing was drawn.
 */
#include "graphics/text_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/line_breaking.h"
#include "graphics/surface_helpers.h"
#include "platform/codepage.h"

namespace ruvo {
namespace {

using testing::Bgr;
using testing::PixelOf;

// Text reaches DrawTextChar as Shift-JIS bytes, so the characters are spelled as escapes and do
// not depend on how the compiler reads this source. Measure and RenderCell take Unicode instead.
constexpr const char* kFace = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック
constexpr const char* kA = "\x82\xA0";                                              // あ
constexpr const char* kPeriod = "\x81\x42";                                         // 。
constexpr const char* kOpen = "\x81\x75";                                           // 「
constexpr const char* kClose = "\x81\x76";                                          // 」
constexpr const char* kGreater = "\x81\x84";                                        // ＞
constexpr std::uint32_t kInk = 0x00FF8040;  // red FF, green 80, blue 40
// The same colour as kInk in the surface's byte order, blue first.
constexpr Bgr kInkPixel{0x40, 0x80, 0xFF};
constexpr int kFontHeight = 24;

class TextRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fontHandle = CreateTextFont(kFontHeight, 0, 400, kFace);
    // The expected positions and cells rely on this font's proportions, so any other font skips
    // the test. A skip in SetUp also keeps the test body from running with a null font.
    if (fontHandle == nullptr || fontHandle->FamilyName() != "IPAGothic") {
      GTEST_SKIP() << "IPAGothic (fonts-ipafont-gothic) is not installed";
    }
    font.font = fontHandle.get();
    full = fontHandle->Measure(U"あ").width;
    // Room for twelve full-width glyphs on each of four lines; the tests on wrapping and on
    // running out of room count on these numbers.
    SetUpArea(12 * full, 4 * kFontHeight);
  }

  // Surface and canvas have to agree on the size, so tests that need another area call this again
  // instead of changing one of them. The surface is created with a mask because glyph coverage is
  // stored there.
  void SetUpArea(int width, int height) {
    CreatePackedSurface(target, static_cast<std::uint32_t>(width),
                        static_cast<std::uint32_t>(height), true);
    renderer.SetupTextCanvas(width, height, kFontHeight, true);
  }

  // Draws each character with line breaking; returns each glyph's rectangle.
  std::vector<Rect> DrawAll(const std::vector<std::string>& characters, bool lineBreaking = true) {
    std::vector<Rect> rects;
    // One call per character, as line breaking is decided by the renderer from what it has drawn
    // so far.
    for (const std::string& c : characters) {
      Rect r;
      renderer.DrawTextChar(target, font, kInk, false, c, &r, lineBreaking);
      rects.push_back(r);
    }
    return rects;
  }

  std::vector<std::uint8_t> MaskValues() const {
    std::vector<std::uint8_t> values;
    for (int y = 0; y < StoredHeight(target); ++y) {
      for (int x = 0; x < StoredWidth(target); ++x) values.push_back(GetMaskValue(target, x, y));
    }
    return values;
  }

  // Tells whether anything was drawn, provided the mask was clear beforehand, since glyph coverage
  // raises it above zero.
  bool MaskIsClear() const {
    for (const std::uint8_t v : MaskValues()) {
      if (v != 0) return false;
    }
    return true;
  }

  // Owns the font; the record below holds just a raw pointer to it, and so do the copies that
  // tests make of the record. Declared first, it is destroyed last.
  std::unique_ptr<platform::Font> fontHandle;
  FontRecord font;
  int full = 0;
  ImageSurface target;
  TextRenderer renderer;
};

TEST(LineBreaking, ClassifiesRawShiftJisBytes) {
  struct Case {
    const char* character;
    bool opening;
    // Zero means the character may start a line. In these cases full-width characters that may not
    // weigh 2 and half-width ones weigh 1, so two half-width stops count as much as one full-width
    // stop in the hanging room at the line end.
    int weight;
    bool closing;
  };
  for (const Case& c :
       {Case{"\x82\xA0", false, 0, false}, Case{kPeriod, false, 2, false},
        Case{kOpen, true, 0, false}, Case{kClose, false, 2, true},
        Case{"\x81\x68", true, 2, true},                                     // ” opens and closes
        Case{kGreater, false, 2, false}, Case{"\x83\x62", false, 2, false},  // ッ
        Case{"(", true, 0, false}, Case{"!", false, 1, false}, Case{"\xA1", false, 1, false},
        Case{"'", true, 1, false}, Case{"a", false, 0, false},
        Case{"\x81", false, 0, false}}) {  // a lone lead byte is no double-byte character
    EXPECT_EQ(IsOpeningBracket(c.character), c.opening) << platform::ToUtf8(c.character);
    EXPECT_EQ(NonStartingWeight(c.character), c.weight) << platform::ToUtf8(c.character);
    EXPECT_EQ(IsClosingBracket(c.character), c.closing) << platform::ToUtf8(c.character);
  }
  EXPECT_TRUE(AlwaysHangs(kGreater));
}

TEST(LineBreaking, SplitsTheFirstCharacter) {
  struct Case {
    std::string text;
    std::size_t length;
  };
  for (const Case& c :
       {Case{"\x82\xA0\x82\xA2", 2}, Case{"a\x82\xA0", 1}, Case{"\x82", 1}, Case{"", 0}}) {
    EXPECT_EQ(FirstCharacter(c.text).size(), c.length);
  }
}

TEST_F(TextRendererTest, GlyphsOverlapByOnePixelAndSitOnTheLineBottom) {
  const std::vector<Rect> rects = DrawAll({kA, kA});
  // The rectangle reports the pen after the glyph, not the glyph's box, so left equals right. With
  // a 24 pixel glyph the pen moves 23 each time, to 23 and then 46.
  EXPECT_EQ(rects[0], (Rect{full - 1, 0, full - 1, kFontHeight}));
  EXPECT_EQ(rects[1], (Rect{2 * (full - 1), 0, 2 * (full - 1), kFontHeight}));
  EXPECT_EQ(renderer.GetTextDrawPos().x, 2 * (full - 1));
}

TEST_F(TextRendererTest, GlyphTakesTheColourAndItsCoverageBecomesTheMask) {
  testing::PaintPicture(target, {});
  Rect r;
  renderer.SetTextX(5);
  renderer.SetTextY(kFontHeight);
  ASSERT_EQ(renderer.DrawTextChar(target, font, kInk, false, "\x8D\x91", &r, false),
            text_draw::kDrawn);  // 国
  const platform::GlyphCell cell = fontHandle->RenderCell(U'国');
  for (int gy = 0; gy < cell.height; ++gy) {
    for (int gx = 0; gx < cell.width; ++gx) {
      const int x = 5 + gx, y = kFontHeight + gy;
      ASSERT_EQ(GetMaskValue(target, x, y), cell.At(gx, gy)) << x << "," << y;
      // Over a clear mask the colour is not blended: a pixel with coverage 100 gets the full ink
      // colour and a mask of 100. The mask alone carries the soft edge.
      if (cell.At(gx, gy) > 0) {
        ASSERT_EQ(PixelOf(target, x, y), kInkPixel);
      }
    }
  }
}

TEST_F(TextRendererTest, PartialCoverageOverAnOpaqueMaskBlends) {
  FillSurfaceMask(target, 255);
  FillSurfaceRect(target, {0, 0, StoredWidth(target), StoredHeight(target)}, 0x00102030);
  renderer.DrawTextChar(target, font, kInk, false, "\x8D\x91", nullptr, false);
  const platform::GlyphCell cell = fontHandle->RenderCell(U'国');
  int partial = 0;
  for (int gy = 0; gy < cell.height; ++gy) {
    for (int gx = 0; gx < cell.width; ++gx) {
      const int c = cell.At(gx, gy);
      const Bgr p = PixelOf(target, gx, gy);
      EXPECT_EQ(GetMaskValue(target, gx, gy), 255);
      // Full coverage is checked apart because the shift formula below would fall one short: for
      // blue, 0x30 + (16 * 255 >> 8) is 63, while the ink has 64.
      if (c == 255) {
        EXPECT_EQ(p, kInkPixel);
      }
      if (c == 0 || c == 255) continue;
      ++partial;
      // Over an opaque mask the ink is mixed into the background instead. At coverage 128 blue is
      // 48 + (16 * 128 >> 8) = 56, green is 32 + (96 * 128 >> 8) = 80 and red is 16 + (239 * 128
      // >> 8) = 135.
      EXPECT_EQ(p, (Bgr{static_cast<std::uint8_t>(0x30 + ((0x40 - 0x30) * c >> 8)),
                        static_cast<std::uint8_t>(0x20 + ((0x80 - 0x20) * c >> 8)),
                        static_cast<std::uint8_t>(0x10 + ((0xFF - 0x10) * c >> 8))}));
    }
  }
  // Without a single soft pixel the blend check above would pass without having compared anything.
  EXPECT_GT(partial, 0);
}

TEST_F(TextRendererTest, KinsokuAtTheRightEdge) {
  struct Case {
    const char* name;
    std::vector<std::string> after8;  // characters after eight full-width ones
    std::vector<int> lines;           // the line each of them lands on
  };
  // With 24 pixel glyphs, eight of them leave the pen at 8 * 23 = 184. A ninth would end at 208,
  // well before the limit of 240, yet a normal character already breaks: the remaining room is
  // kept for characters that may not start a line. One full-width stop uses it up, so a second one
  // breaks, while a closing bracket after the stop still hangs.
  for (const Case& c : {
           Case{"normal in column 9", {kA}, {1}},
           Case{"normal in column 10", {kPeriod, kA}, {0, 1}},
           Case{"period hangs", {kPeriod}, {0}},
           Case{"period and closing bracket hang", {kPeriod, kClose}, {0, 0}},
           Case{"second period breaks", {kPeriod, kPeriod}, {0, 1}},
           Case{"greater-than always hangs", {kGreater, kGreater}, {0, 0}},
           Case{"two half-width stops hang", {"!", "!"}, {0, 0}},
       }) {
    // Each case starts again from the first line; otherwise the pen left by the previous case
    // would shift all its expected lines.
    renderer.ResetTextCanvas(&target);
    renderer.SetTextMargins(0, 10 * full);
    std::vector<std::string> text(8, kA);
    text.insert(text.end(), c.after8.begin(), c.after8.end());
    const std::vector<Rect> rects = DrawAll(text);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(rects[i].top, 0) << c.name;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(rects[8 + i].top, c.lines[i] * kFontHeight) << c.name << " character " << i;
    }
  }
}

TEST_F(TextRendererTest, WithoutLineBreakingGlyphsWrapPastTheLimit) {
  renderer.SetTextMargins(3, 10 * full);
  renderer.SetTextX(3);
  const std::vector<Rect> rects = DrawAll(std::vector<std::string>(12, kA), false);
  // With 24 pixel glyphs the tenth starts at 3 + 9 * 23 = 210 and ends at 234, inside 240. The
  // eleventh would end at 257, so it is the first to wrap.
  EXPECT_EQ(rects[9].top, 0);
  // The wrapped glyph starts at the margin and the next one right after it, without overlap.
  EXPECT_EQ(rects[10], (Rect{3 + full, kFontHeight, 3 + full, 2 * kFontHeight}));
  EXPECT_EQ(rects[11].left, 3 + full + full - 1);
}

TEST_F(TextRendererTest, OpeningBracketIndentsTheFollowingLines) {
  const int bracket = fontHandle->Measure(U"「").width;
  renderer.SetTextMargins(0, 6 * full);
  std::vector<std::string> text{kOpen};
  text.insert(text.end(), 6, kA);
  const std::vector<Rect> rects = DrawAll(text);
  // Searches for the first glyph on a lower line, so the check holds wherever the break falls.
  const auto wrapped =
      std::find_if(rects.begin(), rects.end(), [](const Rect& r) { return r.top > 0; });
  ASSERT_NE(wrapped, rects.end());
  EXPECT_EQ(wrapped->top, kFontHeight);
  EXPECT_EQ(wrapped->left, bracket + full);  // the pen after the wrapped glyph
  // The escape starts a new line and keeps the indent, so the pen returns to the bracket's width
  // and not to the margin.
  renderer.DrawTextChar(target, font, kInk, false, "\\R", nullptr, true);
  EXPECT_EQ(renderer.GetTextDrawPos().x, bracket);
  EXPECT_EQ(renderer.GetTextDrawPos().y, 2 * kFontHeight);

  // Only the first glyph since a reset opens an indent, and only with line breaking on.
  for (const bool first : {true, false}) {
    renderer.ResetTextCanvas(&target);
    if (!first) DrawAll({kA});
    renderer.DrawTextChar(target, font, kInk, false, kOpen, nullptr, first ? false : true);
    EXPECT_EQ(renderer.AdvanceTextLine(), kFontHeight);
    EXPECT_EQ(renderer.GetTextDrawPos().x, 0);
  }
}

TEST_F(TextRendererTest, EscapesDrawCodeUnitsAndBreakLines) {
  struct Case {
    const char* escape;
    char16_t unit;
  };
  for (const Case& c : {Case{"\\U3042", u'あ'}, Case{"\\u3042", u'あ'}, Case{"\\\\", u'\\'}}) {
    // Two fresh renderers and surfaces, one fed the escape and one the code unit, so both draw
    // from the same starting state and can be compared directly.
    TextRenderer byEscape, byUnit;
    ImageSurface a, b;
    for (auto [r, s] : {std::pair{&byEscape, &a}, std::pair{&byUnit, &b}}) {
      CreatePackedSurface(*s, 64, 32, true);
      r->SetupTextCanvas(64, 32, kFontHeight, true);
    }
    Rect ra, rb;
    EXPECT_EQ(byEscape.DrawTextChar(a, font, kInk, false, c.escape, &ra, true), text_draw::kDrawn);
    byUnit.DrawTextWideChar(b, font, kInk, false, c.unit, &rb, true);
    EXPECT_EQ(ra, rb) << c.escape;
    EXPECT_EQ(testing::PictureOf(a).mask, testing::PictureOf(b).mask) << c.escape;
  }
  renderer.SetTextX(40);
  // A line break reports kDrawn although it leaves no ink, so callers cannot take that result as
  // proof that pixels changed.
  EXPECT_EQ(renderer.DrawTextChar(target, font, kInk, false, "\\r", nullptr, true),
            text_draw::kDrawn);
  EXPECT_EQ(renderer.GetTextDrawPos().x, 0);
  EXPECT_EQ(renderer.GetTextDrawPos().y, kFontHeight);
  EXPECT_TRUE(MaskIsClear());
}

TEST_F(TextRendererTest, LoneLeadByteIsOneSingleByteCharacter) {
  Rect r;
  const std::uint8_t result =
      renderer.DrawTextChar(target, font, kInk, false, std::string_view("\x82", 1), &r, true);
  // Which glyph such a byte shows is left open. What counts is that the call handles it as one
  // character and reports a pen position that is not negative.
  EXPECT_NE(result, text_draw::kNoPicture);
  EXPECT_EQ(r.left, r.right);
  EXPECT_GE(r.left, 0);
}

TEST_F(TextRendererTest, ResultsForMissingPictureTallGlyphAndNoRoom) {
  ImageSurface empty;
  // Filled with nonzero values so that the check can see the call clear it. The pen must not move
  // either.
  Rect r{1, 2, 3, 4};
  EXPECT_EQ(renderer.DrawTextChar(empty, font, kInk, false, kA, &r, true), text_draw::kNoPicture);
  EXPECT_EQ(r, (Rect{0, 0, 0, 0}));
  EXPECT_EQ(renderer.GetTextDrawPos().x, 0);

  // A glyph taller than the line is drawn with its top above the line.
  renderer.SetTextLineHeight(10);
  renderer.SetTextY(kFontHeight);
  EXPECT_EQ(renderer.DrawTextChar(target, font, kInk, false, "\x8D\x91", nullptr, false),
            text_draw::kTallerThanLine);
  bool inkAboveLine = false;
  for (int y = 0; y < kFontHeight; ++y) {
    for (int x = 0; x < full; ++x) inkAboveLine = inkAboveLine || GetMaskValue(target, x, y) > 0;
  }
  EXPECT_TRUE(inkAboveLine);
  // Even at the top edge, the pixels above the picture are skipped.
  renderer.SetTextY(0);
  EXPECT_EQ(renderer.DrawTextChar(target, font, kInk, false, "\x8D\x91", nullptr, false),
            text_draw::kTallerThanLine);

  // Past the bottom: not drawn, but the pen moves on; with force it is drawn.
  for (const bool force : {false, true}) {
    FillSurfaceMask(target, 0);
    renderer.SetTextLineHeight(kFontHeight);
    renderer.SetTextX(0);
    // The line starts at 96 - 24 + 1 = 73 and ends at 97, one row more than the surface has.
    renderer.SetTextY(StoredHeight(target) - kFontHeight + 1);
    EXPECT_EQ(renderer.DrawTextChar(target, font, kInk, force, kA, nullptr, false),
              force ? text_draw::kDrawn : text_draw::kDoesNotFit);
    EXPECT_EQ(renderer.GetTextDrawPos().x, full - 1);
    EXPECT_EQ(MaskIsClear(), !force);
  }
}

TEST_F(TextRendererTest, RecordWithoutFontDrawsNothing) {
  const FontRecord none;
  // Even with force the result is kDoesNotFit. Unlike a glyph that lacks room, this one leaves the
  // pen where it was.
  EXPECT_EQ(renderer.DrawTextChar(target, none, kInk, true, kA, nullptr, true),
            text_draw::kDoesNotFit);
  EXPECT_EQ(renderer.DrawTextString(target, none, kInk, kA, nullptr), text_draw::kDoesNotFit);
  EXPECT_EQ(renderer.GetTextDrawPos().x, 0);
  EXPECT_TRUE(MaskIsClear());
}

TEST_F(TextRendererTest, ShadowIsOffsetWithItsStrength) {
  const platform::GlyphCell cell = fontHandle->RenderCell(U'国');
  const BgrColor shadowColour{1, 2, 3};
  struct Case {
    bool shadowOn;
    std::int32_t dx, dy;
    std::uint8_t percent;
    bool shadowExpected;
  };
  for (const Case& c :
       {Case{true, 2, 3, 50, true}, Case{true, -1, 0, 100, true}, Case{false, 2, 3, 50, false},
        Case{true, 2, 3, 0, false}, Case{true, 0, 0, 50, false}}) {
    SetUpArea(64, 64);
    FontRecord shadowed = font;
    shadowed.slot.shadowX = c.dx, shadowed.slot.shadowY = c.dy;
    shadowed.slot.shadowPercent = c.percent;
    shadowed.slot.shadowColor = shadowColour;
    renderer.SetTextShadow(c.shadowOn);
    renderer.SetTextX(8);
    renderer.SetTextY(8);
    renderer.DrawTextChar(target, shadowed, kInk, false, "\x8D\x91", nullptr, false);
    // Coverage of the glyph drawn at (8, 8), in surface coordinates, and 0 outside its cell. This
    // lets the loop look up positions left of or above the glyph.
    const auto coverageAt = [&](int x, int y) {
      const int gx = x - 8, gy = y - 8;
      return gx >= 0 && gy >= 0 && gx < cell.width && gy < cell.height ? cell.At(gx, gy) : 0;
    };
    int shadowPixels = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Glyph pixels are left out because ink and shadow may mix there.
        if (coverageAt(x, y) > 0) continue;  // the glyph itself
        // A shadow pixel comes from the glyph pixel one offset back. At 50 percent, a source
        // coverage of 255 gives 50 * 255 / 100 = 127 in the mask.
        const int source = coverageAt(x - c.dx, y - c.dy);
        if (!c.shadowExpected || source == 0) {
          ASSERT_EQ(GetMaskValue(target, x, y), 0) << x << "," << y;
          continue;
        }
        ++shadowPixels;
        ASSERT_EQ(GetMaskValue(target, x, y), c.percent * source / 100) << x << "," << y;
        ASSERT_EQ(PixelOf(target, x, y), (Bgr{1, 2, 3}));
      }
    }
    // Makes sure a case that expects a shadow really met some shadow pixels.
    EXPECT_EQ(shadowPixels > 0, c.shadowExpected);
  }
}

// Only what a glyph changed is composed again: its cell and its shadow, clipped to the target;
// with fades, each step's rectangle.
TEST_F(TextRendererTest, ChangedRectCoversTheNewGlyphOnly) {
  SetUpArea(64, 64);
  FontRecord shadowed = font;
  shadowed.slot.shadowX = 2, shadowed.slot.shadowY = 3;
  shadowed.slot.shadowPercent = 50;
  renderer.SetTextX(8);
  renderer.SetTextY(8);
  renderer.DrawTextChar(target, shadowed, kInk, false, kA, nullptr, false);
  constexpr int top = 8;  // the glyph is as tall as the line
  // The cell grows by the shadow offset on the right and at the bottom: with a 24 pixel glyph it
  // spans 8 to 34 across and 8 to 35 down. Taking the rectangle also empties it, so the next call
  // returns an empty one.
  EXPECT_EQ(renderer.TakeChangedRect(), (Rect{8, top, 8 + full + 2, top + kFontHeight + 3}));
  EXPECT_EQ(renderer.TakeChangedRect(), Rect{}) << "taken";
  const int x = renderer.GetTextDrawPos().x;
  renderer.DrawTextChar(target, font, kInk, false, kA, nullptr, false);
  EXPECT_EQ(renderer.TakeChangedRect(), (Rect{x, top, std::min(x + full, 64), top + kFontHeight}));

  renderer.SetGlyphFade(true);
  renderer.ResetTextCanvas(&target);
  renderer.TakeChangedRect();
  renderer.DrawTextChar(target, font, kInk, false, kA, nullptr, false);
  // Drops what drawing the glyph recorded, so that the last check sees the fade step alone.
  renderer.TakeChangedRect();
  renderer.StepGlyphFades(target);
  EXPECT_EQ(renderer.TakeChangedRect(), (Rect{0, 0, full, kFontHeight}));
}

TEST_F(TextRendererTest, GlyphFadesInOverThreeSteps) {
  renderer.SetGlyphFade(true);
  renderer.ResetTextCanvas(&target);
  const platform::GlyphCell cell = fontHandle->RenderCell(U'国');
  renderer.DrawTextChar(target, font, kInk, false, "\x8D\x91", nullptr, false);
  // The fade falls off from left to right by this much per column, 128 / 24 = 5 for a 24 pixel
  // cell. The product stays below 128 in the last column, so start minus the drop does not go
  // negative.
  const int step = 128 / cell.width;
  const auto expectStage = [&](int start, const char* stage) {
    for (int gy = 0; gy < cell.height; ++gy) {
      for (int gx = 0; gx < cell.width; ++gx) {
        // In the first stage column 10 has strength 128 - 50 = 78, so full coverage shows as 78 *
        // 255 >> 8 = 77. A negative start stands for the finished glyph, whose mask is the plain
        // coverage.
        const int expected =
            start < 0 ? cell.At(gx, gy) : ((start - step * gx) & 0xFF) * cell.At(gx, gy) >> 8;
        ASSERT_EQ(GetMaskValue(target, gx, gy), expected) << stage << " " << gx << "," << gy;
      }
    }
  };
  expectStage(128, "first");
  EXPECT_TRUE(renderer.HasGlyphFades());
  EXPECT_TRUE(renderer.StepGlyphFades(target));
  expectStage(255, "second");
  // The step that completes the glyph already returns false, so a caller has to show its result
  // before it stops stepping.
  EXPECT_FALSE(renderer.StepGlyphFades(target));
  expectStage(-1, "final");
  EXPECT_FALSE(renderer.HasGlyphFades());
  EXPECT_EQ(PixelOf(target, cell.width / 2, cell.height / 2), kInkPixel);
}

TEST_F(TextRendererTest, StringIsDrawnOnOneLineAndThePenStays) {
  renderer.SetTextX(4);
  platform::TextExtent size;
  // The letter after the escape is itself a hex digit, so this also checks that the escape ends
  // after four digits.
  ASSERT_EQ(renderer.DrawTextString(target, font, kInk, "\x82\xA0\\u3044a", &size),
            text_draw::kDrawn);  // あいa
  EXPECT_EQ(size, fontHandle->Measure(U"あいa"));
  EXPECT_EQ(renderer.GetTextDrawPos().x, 4);
  const platform::GlyphCell first = fontHandle->RenderCell(U'あ');
  for (int gy = 0; gy < first.height; ++gy) {
    // The last column is left out because a following glyph that overlaps by one pixel would draw
    // there too.
    for (int gx = 0; gx < first.width - 1; ++gx) {
      ASSERT_EQ(GetMaskValue(target, 4 + gx, gy), first.At(gx, gy)) << gx << "," << gy;
    }
  }
  // The escape draws the same as the character itself.
  const std::vector<std::uint8_t> withEscape = MaskValues();
  renderer.ResetTextCanvas(&target);
  renderer.SetTextX(4);
  // The literal is split because a hex escape takes as many digits as follow it: joined, the
  // letter would become part of the last byte's escape.
  renderer.DrawTextString(target, font, kInk,
                          "\x82\xA0\x82\xA2"
                          "a",
                          nullptr);
  EXPECT_EQ(MaskValues(), withEscape);
}

TEST_F(TextRendererTest, StringWiderThanTheAreaDrawsNothing) {
  platform::TextExtent size{1, 1};
  // Twenty-six half-width letters need 13 full widths, one more than the whole area, so the string
  // cannot fit at any pen position. The size starts at 1, 1 to show that the call resets it.
  const std::string text(13 * 2, 'W');
  renderer.SetTextX(full);
  EXPECT_EQ(renderer.DrawTextString(target, font, kInk, text, &size), text_draw::kDoesNotFit);
  EXPECT_EQ(size, (platform::TextExtent{0, 0}));
  EXPECT_TRUE(MaskIsClear());
  ImageSurface empty;
  EXPECT_EQ(renderer.DrawTextString(empty, font, kInk, "a", &size), text_draw::kNoPicture);
}

TEST_F(TextRendererTest, LongStringsAreCutToTheBuffer) {
  const int half = fontHandle->Measure(U"a").width;
  // The area is wide enough for all 1200 letters, so only the limit on string length can shorten
  // the result. The cut is not reported: the call returns kDrawn, and the measured width alone
  // reveals it.
  SetUpArea(1200 * half, kFontHeight);
  platform::TextExtent size;
  ASSERT_EQ(renderer.DrawTextString(target, font, kInk, std::string(1200, 'a'), &size),
            text_draw::kDrawn);
  EXPECT_EQ(size.width, static_cast<int>(TextRenderer::kMaxStringUnits) * half);
}

}  // namespace
}  // namespace ruvo
