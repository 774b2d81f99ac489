/*
 * Lays out game text and paints it into a picture. DrawTextChar resolves escapes and double-byte
 * characters, LayOutAndDraw places the glyph and breaks the line, and PaintCoverage writes colour
 * and coverage; DrawTextString skips the line breaking and paints a whole string at the pen. With
 * glyph fade on, coverage gathers in coverageMask instead of the picture's mask, and
 * StepGlyphFades copies it over in stages. SetupTextCanvas has to come first, because the fit
 * tests and the coverage buffer depend on the text area it sets.
 */
#include "graphics/text_renderer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "graphics/cg_header.h"
#include "graphics/line_breaking.h"
#include "platform/codepage.h"
#include "platform/frame_pixels.h"

namespace ruvo {
namespace {

// The full-width period whose width sets the zone at the right edge, as game code-page bytes.
constexpr std::string_view kFullWidthPeriod = "\x81\x42";
constexpr int kHexDigitsOfEscape = 4;

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool IsInside(const ImageSurface& target, int x, int y) {
  return x >= 0 && y >= 0 && x < StoredWidth(target) && y < StoredHeight(target);
}

std::optional<int> HexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return std::nullopt;
}

// The value of up to `maxDigits` hexadecimal digits at the start of `text`; none without a digit.
template <typename Text>
std::optional<char16_t> ParseHexUnit(const Text& text, std::size_t maxDigits) {
  std::uint32_t value = 0;
  std::size_t digits = 0;
  // Stops at the first character that is no digit, so "30G1" gives 0x30. Both callers allow four
  // digits, which keeps the value within 16 bits.
  for (; digits < std::min(maxDigits, text.size()); ++digits) {
    const std::optional<int> digit = HexValue(static_cast<char32_t>(text[digits]));
    if (!digit) break;
    value = value << 4 | static_cast<std::uint32_t>(*digit);
  }
  if (digits == 0) return std::nullopt;
  return static_cast<char16_t>(value);
}

// Converted text with every "\U" or "\u" and the four hexadecimal digits after it replaced by that
// code unit, cut to `maxUnits` characters.
std::u32string ConvertWithEscapes(std::string_view text, std::size_t maxUnits) {
  // Converting before the search keeps a double-byte character whose second byte equals a
  // backslash from being read as an escape.
  const std::u32string wide = platform::ToUtf32(text);
  const std::u32string_view view(wide);
  std::u32string out;
  for (std::size_t i = 0; i < view.size() && out.size() < maxUnits; ++i) {
    if (view[i] == U'\\' && i + 1 < view.size() && (view[i + 1] == U'U' || view[i + 1] == U'u')) {
      // i + 2 may equal the length, which substr accepts; the digits are then empty and the
      // backslash is copied as it is.
      const std::u32string_view digits = view.substr(i + 2, kHexDigitsOfEscape);
      const std::optional<char16_t> unit = ParseHexUnit(digits, kHexDigitsOfEscape);
      // All four digits are required here, whereas DrawTextChar takes one to four. "\U30"
      // therefore stays as four ordinary characters.
      if (unit &&
          std::all_of(digits.begin(), digits.end(),
                      [](char32_t c) { return HexValue(c).has_value(); }) &&
          digits.size() == kHexDigitsOfEscape) {
        out.push_back(*unit);
        // Together with the loop's own step this passes the six characters of the escape: from 0
        // to 5, then to 6.
        i += 1 + kHexDigitsOfEscape;
        continue;
      }
    }
    out.push_back(view[i]);
  }
  return out;
}

int FullWidthPeriodWidth(const platform::Font& font) {
  return font.Measure(platform::ToUtf32(kFullWidthPeriod)).width;
}

}  // namespace

void TextRenderer::SetupTextCanvas(int width, int height, int newLineHeight, bool setLineHeight) {
  ReleaseTextCanvas();
  const int maxSide = static_cast<int>(kMaxPictureSide);
  // The area starts at (0, 0), so right and bottom double as width and height; CoverageCell uses
  // right as its row length.
  textRect = {0, 0, std::clamp(width, 0, maxSide), std::clamp(height, 0, maxSide)};
  if (glyphFade) coverageMask.assign(static_cast<std::size_t>(textRect.right) * textRect.bottom, 0);
  if (setLineHeight) lineHeight = newLineHeight;
  ResetTextCanvas(nullptr);
}

void TextRenderer::ReleaseTextCanvas() {
  textRect = {};
  coverageMask.clear();
}

// Margins set by SetTextMargins are lost here, and so in SetupTextCanvas too, and have to be set
// again afterwards. Fades still queued do no harm to the cleared mask, since they copy coverage
// that is now zero.
void TextRenderer::ResetTextCanvas(ImageSurface* target) {
  rightLimit = textRect.right;
  leftMargin = penX = penY = glyphCount = hangingIndent = 0;
  kinsokuRun = 0;
  if (target != nullptr) FillSurfaceMask(*target, 0);
  std::fill(coverageMask.begin(), coverageMask.end(), std::uint8_t{0});
}

// With the count back at 0, the next character can set a new hanging indent if it is an opening
// bracket. The pen stays where it is.
void TextRenderer::ResetTextIndent() {
  glyphCount = hangingIndent = 0;
  kinsokuRun = 0;
}

void TextRenderer::SetGlyphFade(bool on) {
  // Turning on a fade that is already on must not wipe the coverage gathered so far.
  if (on == glyphFade) return;
  glyphFade = on;
  if (on) {
    coverageMask.assign(static_cast<std::size_t>(textRect.right) * textRect.bottom, 0);
  } else {
    coverageMask = {};
  }
}

// The glyph count is left alone, so an opening bracket at the start of a later line does not
// replace the hanging indent.
int TextRenderer::AdvanceTextLine() {
  penX = leftMargin + hangingIndent;
  penY += lineHeight;
  return lineHeight;
}

std::string_view NextTextUnit(std::string_view text, int codePage) {
  // Tested before the backslash, so that a double-byte character is taken whole. A lead byte at
  // the very end of the text comes back alone, and empty text gives an empty unit, on which a
  // caller's loop would not advance.
  if (text.size() >= 2 && platform::IsLeadByte(codePage, static_cast<std::uint8_t>(text[0])))
    return text.substr(0, 2);
  if (text.size() >= 2 && text[0] == '\\') {
    const char kind = text[1];
    if (kind == 'U' || kind == 'u') return text.substr(0, 6);
    if (kind == 'R' || kind == 'r' || kind == '\\') return text.substr(0, 2);
  }
  return text.substr(0, 1);
}

std::string_view NextTextUnit(std::string_view text) {
  return NextTextUnit(text, platform::GameCodePage());
}

std::uint8_t TextRenderer::DrawTextChar(ImageSurface& target, const FontRecord& font,
                                        std::uint32_t colour, bool force,
                                        std::string_view character, Rect* glyphRect,
                                        bool lineBreaking) {
  // Text after a zero byte is ignored; without one, find returns npos and the whole view is kept.
  character = character.substr(0, character.find('\0'));
  if (character.size() >= 2 && character[0] == '\\') {
    const char kind = character[1];
    // A new line leaves glyphRect unwritten, so the caller can't rely on it after this escape.
    if (kind == 'R' || kind == 'r') {
      AdvanceTextLine();
      return text_draw::kDrawn;
    }
    if (kind == 'U' || kind == 'u') {
      // Without a single digit the escape is not recognised, and the text goes on below as an
      // ordinary character.
      if (const std::optional<char16_t> unit =
              ParseHexUnit(character.substr(2), kHexDigitsOfEscape)) {
        return DrawTextWideChar(target, font, colour, force, *unit, glyphRect, lineBreaking);
      }
    }
    if (kind == '\\')
      return DrawTextWideChar(target, font, colour, force, u'\\', glyphRect, lineBreaking);
  }
  const std::string_view bytes = FirstCharacter(character);
  if (bytes.empty()) return text_draw::kDrawn;
  // When the first glyph is an opening bracket, later lines start one bracket width in, under the
  // text that follows it. With a margin of 10 and a bracket 24 wide they start at 34.
  if (lineBreaking && glyphCount == 0 && IsLoaded(target) && font.font != nullptr &&
      IsOpeningBracket(bytes)) {
    hangingIndent = font.font->Measure(platform::ToUtf32(bytes)).width;
  }
  const std::u32string code = platform::ToUtf32(bytes);
  // A character that converts to nothing is drawn as a question mark.
  return LayOutAndDraw(target, font, colour, force, code.empty() ? U'?' : code[0], bytes,
                       lineBreaking ? BreakRule::Kinsoku : BreakRule::Wrap, glyphRect);
}

std::uint8_t TextRenderer::DrawTextWideChar(ImageSurface& target, const FontRecord& font,
                                            std::uint32_t colour, bool force, char16_t character,
                                            Rect* glyphRect, bool lineBreaking) {
  // The bytes can stay empty because only the Kinsoku rule looks at them.
  return LayOutAndDraw(target, font, colour, force, character, {},
                       lineBreaking ? BreakRule::WideKinsoku : BreakRule::Wrap, glyphRect);
}

std::uint8_t TextRenderer::LayOutAndDraw(ImageSurface& target, const FontRecord& font,
                                         std::uint32_t colour, bool force, char32_t code,
                                         std::string_view character, BreakRule rule,
                                         Rect* glyphRect) {
  // Reads the members at the time of the call. After a glyph the pen has already moved on, so left
  // and right are then both glyphRight.
  const auto reportRect = [&] {
    if (glyphRect != nullptr) *glyphRect = {penX, penY, glyphRight, glyphBottom};
  };
  if (!IsLoaded(target)) {
    reportRect();
    return text_draw::kNoPicture;
  }
  if (font.font == nullptr) return text_draw::kDoesNotFit;

  const platform::GlyphCell cell = font.font->RenderCell(code);
  // The pen moves to this position, so the next glyph shares one pixel column: a cell 24 wide at 0
  // ends at 23, and the next starts there.
  glyphRight = penX + cell.width - 1;
  glyphBottom = penY + cell.height;
  const int periodWidth = rule == BreakRule::Wrap ? 0 : FullWidthPeriodWidth(*font.font);
  switch (rule) {
    case BreakRule::Wrap:
      if (glyphRight > rightLimit) MoveGlyphToNewLine(leftMargin, cell.width);
      break;
    case BreakRule::Kinsoku:
      // The edge zone is two full-width periods wide: with a limit of 400 and a period of 24, a
      // glyph ending past 352 has to earn its place. StaysInEdgeZone changes kinsokuRun, so it
      // must stay behind the width test and run only for glyphs in the zone.
      if (glyphRight > rightLimit - 2 * periodWidth && !StaysInEdgeZone(character)) {
        kinsokuRun = 0;
        MoveGlyphToNewLine(leftMargin + hangingIndent, cell.width);
      }
      break;
    case BreakRule::WideKinsoku:
      // The zone is one period wide here and has no exceptions: with the same numbers a glyph
      // ending past 376 moves down.
      if (glyphRight > rightLimit - periodWidth) {
        kinsokuRun = 0;
        MoveGlyphToNewLine(leftMargin + hangingIndent, cell.width);
      }
      break;
  }

  std::uint8_t result = lineHeight < cell.height ? text_draw::kTallerThanLine : text_draw::kDrawn;
  // The fit is tested against the canvas, not rightLimit, so a glyph kept in the edge zone may
  // pass the right margin.
  if (!force && (glyphBottom > textRect.bottom || glyphRight > textRect.right)) {
    result = text_draw::kDoesNotFit;
  } else {
    // Glyphs of different heights share the bottom of the line. A cell of 24 on a line of 20
    // starts 4 pixels above the pen.
    const int top = penY + lineHeight - cell.height;
    PaintCoverage(target, font.slot, colour, penX, top,
                  {cell.coverage.data(), cell.width, cell.height});
    if (glyphFade) {
      // PaintCoverage has to run before this step, which copies from the coverage it wrote. The
      // step also empties fadeRect1 again, so the next glyph finds it free.
      fadeRect1 = {penX, top, penX + cell.width, top + cell.height};
      StepGlyphFades(target);
    }
  }
  ++glyphCount;
  penX = glyphRight;
  reportRect();
  return result;
}

bool TextRenderer::StaysInEdgeZone(std::string_view character) {
  const int weight = NonStartingWeight(character);
  // The run adds up the weights of successive characters in the zone, and a weight of 0 ends it.
  // It is updated before the hanging test, so hanging characters count too. From a run of 2, a
  // character of weight 1 makes 3 and then stays only if it always hangs or is a closing bracket.
  kinsokuRun = weight == 0 ? 0 : static_cast<std::uint8_t>(kinsokuRun + weight);
  if (AlwaysHangs(character)) return true;
  if ((kinsokuRun == 3 || kinsokuRun == 4) && IsClosingBracket(character)) return true;
  return kinsokuRun == 1 || kinsokuRun == 2;
}

// Both the pen and glyphBottom move down, so that the caller's fit test sees the new line.
void TextRenderer::MoveGlyphToNewLine(int x, int width) {
  penX = x;
  glyphRight = penX + width;
  penY += lineHeight;
  glyphBottom += lineHeight;
}

std::uint8_t TextRenderer::DrawTextString(ImageSurface& target, const FontRecord& font,
                                          std::uint32_t colour, std::string_view text,
                                          platform::TextExtent* size) {
  // Cleared first, so each failure below leaves a size of zero.
  if (size != nullptr) *size = {};
  if (!IsLoaded(target)) return text_draw::kNoPicture;
  if (font.font == nullptr) return text_draw::kDoesNotFit;
  const std::u32string units = ConvertWithEscapes(text, kMaxStringUnits);
  const platform::TextExtent extent = font.font->Measure(units);
  glyphRight = penX + extent.width;
  glyphBottom = penY + extent.height;
  if (textRect.right < glyphRight || textRect.bottom < glyphBottom) return text_draw::kDoesNotFit;

  // The characters on one baseline, each overlapping the one before by a pixel.
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(extent.width) * extent.height, 0);
  int x = 0;
  for (const char32_t unit : units) {
    const platform::GlyphCell cell = font.font->RenderCell(unit);
    for (int gy = 0; gy < std::min(cell.height, extent.height); ++gy) {
      for (int gx = 0; gx < cell.width && x + gx < extent.width; ++gx) {
        // A cell of width 0 moves x back by one, to -1 at the start of the string.
        if (x + gx < 0) continue;
        std::uint8_t& c = scratch[static_cast<std::size_t>(gy * extent.width + x + gx)];
        // Overlapping coverage adds up without passing 255: 128 over 128 gives 128 + 127 * 128 /
        // 255 = 191.
        c = static_cast<std::uint8_t>(c + (255 - c) * cell.At(gx, gy) / 255);
      }
    }
    x += cell.width - 1;
  }
  PaintCoverage(target, font.slot, colour, penX, penY,
                {scratch.data(), extent.width, extent.height});
  if (size != nullptr) *size = extent;
  return text_draw::kDrawn;
}

std::uint8_t* TextRenderer::CoverageCell(int x, int y) {
  // Covers fade off, a released canvas, and rectangles reaching past the canvas, for instance ones
  // queued before it shrank.
  if (coverageMask.empty() || x < 0 || y < 0 || x >= textRect.right || y >= textRect.bottom)
    return nullptr;
  return &coverageMask[static_cast<std::size_t>(y * textRect.right + x)];
}

// The caller must have checked the point against the target; only the coverage buffer is checked
// here.
std::uint8_t* TextRenderer::MaskCell(ImageSurface& target, int x, int y) {
  if (glyphFade) return CoverageCell(x, y);
  return HasMask(target) ? GetMaskAddress(target, x, y) : nullptr;
}

void TextRenderer::PaintCoverage(ImageSurface& target, const FontSlot& slot, std::uint32_t colour,
                                 int left, int top, const CoverageView& coverage) {
  // The lowest byte of the colour goes to the first byte of a pixel, which is blue: 0xFF8000 gives
  // 0x00, 0x80, 0xFF.
  const std::uint8_t ink[3] = {static_cast<std::uint8_t>(colour),
                               static_cast<std::uint8_t>(colour >> 8),
                               static_cast<std::uint8_t>(colour >> 16)};
  const bool shadow =
      shadowOn && slot.shadowPercent != 0 && (slot.shadowX != 0 || slot.shadowY != 0);
  const Rect painted{left, top, left + coverage.width, top + coverage.height};
  AddChanged(target, painted);
  if (shadow) {
    AddChanged(target, {painted.left + slot.shadowX, painted.top + slot.shadowY,
                        painted.right + slot.shadowX, painted.bottom + slot.shadowY});
  }
  for (int gy = 0; gy < coverage.height; ++gy) {
    for (int gx = 0; gx < coverage.width; ++gx) {
      const int c = coverage.values[gy * coverage.width + gx];
      if (c == 0) continue;
      const int x = left + gx;
      const int y = top + gy;
      // The shadow replaces colour and mask outright; at 50 percent, coverage 200 gives a mask of
      // 100. When it falls lower, or to the right on the same row, it lands on pixels the loops
      // have yet to reach, so the glyph's own ink goes over it.
      if (shadow && IsInside(target, x + slot.shadowX, y + slot.shadowY)) {
        std::uint8_t* p = GetPixelAddress(target, x + slot.shadowX, y + slot.shadowY);
        p[0] = slot.shadowColor.blue, p[1] = slot.shadowColor.green, p[2] = slot.shadowColor.red;
        if (std::uint8_t* m = MaskCell(target, x + slot.shadowX, y + slot.shadowY)) {
          *m = static_cast<std::uint8_t>(std::min(255, slot.shadowPercent * c / 100));
        }
      }
      // Tested after the shadow, which can lie inside the target while its glyph pixel lies
      // outside.
      if (!IsInside(target, x, y)) continue;
      std::uint8_t* p = GetPixelAddress(target, x, y);
      std::uint8_t* m = MaskCell(target, x, y);
      const int shown = m != nullptr ? *m : 0;
      for (int channel = 0; channel < 3; ++channel) {
        // Ink at least as strong as what is shown replaces the colour, and the mask carries the
        // softness of the edge. Weaker ink is mixed in: with 200 shown and coverage 100, a channel
        // of 50 under ink 250 becomes 50 + (200 * 100 >> 8) = 128, and the mask stays at 200.
        p[channel] =
            c >= shown || c == 255
                ? ink[channel]
                : static_cast<std::uint8_t>(p[channel] + (((ink[channel] - p[channel]) * c) >> 8));
      }
      if (m != nullptr) *m = static_cast<std::uint8_t>(std::max(shown, c));
    }
  }
}

bool TextRenderer::HasGlyphFades() const {
  return glyphFade && !(IsEmpty(fadeRect1) && IsEmpty(fadeRect2) && IsEmpty(fadeRect3));
}

void TextRenderer::RevealCoverage(ImageSurface& target, const Rect& rect, int start,
                                  bool gradient) {
  // The rectangle must not be empty, or this divides by zero; StepGlyphFades checks that. For a
  // width of 24 the step is 5, so a start of 255 falls to 140 in the last column and a start of
  // 128 to 13.
  const int step = 128 / rect.Width();
  AddChanged(target, rect);
  for (int y = rect.top; y < rect.bottom; ++y) {
    int strength = start;
    for (int x = rect.left; x < rect.right; ++x, strength -= step) {
      const std::uint8_t* coverage = CoverageCell(x, y);
      if (coverage == nullptr || !IsInside(target, x, y) || !HasMask(target)) continue;
      *GetMaskAddress(target, x, y) =
          gradient ? static_cast<std::uint8_t>(((strength & 0xFF) * *coverage) >> 8) : *coverage;
    }
  }
}

void TextRenderer::AddChanged(const ImageSurface& target, const Rect& rect) {
  const Rect inside =
      platform::IntersectRects(rect, {0, 0, StoredWidth(target), StoredHeight(target)});
  // A rectangle wholly outside the target must not stretch the gathered one.
  if (!platform::IsEmptyRect(inside)) changedRect = platform::UniteRects(changedRect, inside);
}

Rect TextRenderer::TakeChangedRect() { return std::exchange(changedRect, Rect{}); }

bool TextRenderer::StepGlyphFades(ImageSurface& target) {
  if (!glyphFade) return false;
  // The stages run from last to first, so a glyph moves one stage a call; in the opposite order it
  // would pass through all three at once. A glyph gets the gradient from 128, then on the next
  // call the one from 255, and on the third its plain coverage.
  if (!IsEmpty(fadeRect3)) {
    RevealCoverage(target, fadeRect3, 255, false);
    fadeRect3 = {};
  }
  bool secondStage = false;
  if (!IsEmpty(fadeRect2)) {
    RevealCoverage(target, fadeRect2, 255, true);
    fadeRect3 = fadeRect2;
    fadeRect2 = {};
    secondStage = true;
  }
  if (!IsEmpty(fadeRect1)) {
    RevealCoverage(target, fadeRect1, 128, true);
    fadeRect2 = fadeRect1;
    fadeRect1 = {};
  }
  return secondStage;
}

}  // namespace ruvo
