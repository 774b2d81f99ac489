// Text renderers: draw double-byte game text into pictures. A renderer keeps a pen, a line height,
// margins and a hanging indent, breaks lines by width with Japanese line-breaking rules, and copies
// each glyph's coverage into the target: the colour into its pixels, the coverage into its mask,
// optionally with the slot's drop shadow and a fade-in that brightens each new glyph over three
// drawing steps. Callers hold `drawLock` around every drawing call; one thread uses a renderer at a
// time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/font_manager.h"
#include "graphics/image_surface.h"
#include "graphics/rect.h"

namespace ruvo {

namespace text_draw {
inline constexpr std::uint8_t kDrawn = 0;
inline constexpr std::uint8_t kTallerThanLine = 1;  // drawn; its top lies above the line
inline constexpr std::uint8_t kNoPicture = 2;       // the target holds no picture
inline constexpr std::uint8_t kDoesNotFit = 3;      // not drawn (also: the record has no font)
}  // namespace text_draw

struct TextPos {
  int x = 0;
  int y = 0;
};

// The next unit of game text a renderer draws as one character: a double-byte character of the code
// page, "\Uxxxx", "\R", "\\", or one byte. Cut short at the end of the text.
std::string_view NextTextUnit(std::string_view text, int codePage);
// The same in the game code page.
std::string_view NextTextUnit(std::string_view text);

class TextRenderer {
 public:
  // The text area: w x h (a side is clamped to 0..kMaxPictureSide); with `setLineHeight` the line
  // pitch becomes `lineHeight`. Resets the pen and margins.
  void SetupTextCanvas(int width, int height, int lineHeight, bool setLineHeight);
  void ReleaseTextCanvas();
  // Pen, margins, indent and counters to their start; clears the target's mask (when given) and the
  // fade coverage. The line height and fade rectangles stay.
  void ResetTextCanvas(ImageSurface* target);
  void ResetTextIndent();
  void SetGlyphFade(bool on);
  void SetTextLineHeight(int height) { lineHeight = height; }
  void SetTextMargins(int left, int right) { leftMargin = left, rightLimit = right; }
  void SetTextX(int x) { penX = x; }
  void SetTextY(int y) { penY = y; }
  TextPos GetTextDrawPos() const { return {penX, penY}; }
  void SetTextShadow(bool on) { shadowOn = on; }
  bool ShadowOn() const { return shadowOn; }
  // Starts a new line at the left margin plus the hanging indent; returns the line height.
  int AdvanceTextLine();

  // One character or escape of game text ("\R" new line, "\Uxxxx" a UTF-16 code unit, "\\" a
  // backslash). `glyphRect` receives (pen x, pen y, glyph right, glyph bottom). With `force` a
  // glyph is drawn also where it does not fit; the pen advances in every case but kNoPicture.
  std::uint8_t DrawTextChar(ImageSurface& target, const FontRecord& font, std::uint32_t colour,
                            bool force, std::string_view character, Rect* glyphRect,
                            bool lineBreaking);
  std::uint8_t DrawTextWideChar(ImageSurface& target, const FontRecord& font, std::uint32_t colour,
                                bool force, char16_t character, Rect* glyphRect, bool lineBreaking);
  // A whole string at the pen on one line (at most kMaxStringUnits characters); the pen stays.
  std::uint8_t DrawTextString(ImageSurface& target, const FontRecord& font, std::uint32_t colour,
                              std::string_view text, platform::TextExtent* size);

  bool HasGlyphFades() const;
  // Moves every fading glyph one step on; true when a glyph reached its last gradient step.
  bool StepGlyphFades(ImageSurface& target);

  // The part of the target changed by the drawing since the last call (glyphs, shadows and fade
  // steps, clipped to the target), so that only it is composed again; empty when nothing changed.
  Rect TakeChangedRect();

  int LineHeight() const { return lineHeight; }
  const Rect& TextRect() const { return textRect; }

  static constexpr std::size_t kMaxStringUnits = 999;

 private:
  enum class BreakRule { Wrap, Kinsoku, WideKinsoku };
  struct CoverageView {
    const std::uint8_t* values;
    int width;
    int height;
  };

  std::uint8_t LayOutAndDraw(ImageSurface& target, const FontRecord& font, std::uint32_t colour,
                             bool force, char32_t code, std::string_view character, BreakRule rule,
                             Rect* glyphRect);
  // Whether a glyph in the zone at the right edge stays on its line.
  bool StaysInEdgeZone(std::string_view character);
  void MoveGlyphToNewLine(int x, int width);
  void PaintCoverage(ImageSurface& target, const FontSlot& slot, std::uint32_t colour, int left,
                     int top, const CoverageView& coverage);
  std::uint8_t* MaskCell(ImageSurface& target, int x, int y);
  std::uint8_t* CoverageCell(int x, int y);
  void RevealCoverage(ImageSurface& target, const Rect& rect, int start, bool gradient);
  void AddChanged(const ImageSurface& target, const Rect& rect);

  Rect textRect;
  int penX = 0;
  int penY = 0;
  int glyphRight = 0;
  int glyphBottom = 0;
  int lineHeight = 0;
  int leftMargin = 0;
  int rightLimit = 0;
  int glyphCount = 0;
  int hangingIndent = 0;
  std::uint8_t kinsokuRun = 0;
  bool glyphFade = false;
  std::vector<std::uint8_t> coverageMask;  // with fade on: the glyphs' full coverage, canvas-sized
  Rect fadeRect1, fadeRect2, fadeRect3;
  bool shadowOn = true;
  Rect changedRect;
};

}  // namespace ruvo
