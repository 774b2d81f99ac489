// Fonts by face name: the metrics a text layout needs (cell height, advances) and the antialiased
// coverage of one character in its cell. Faces are found with fontconfig; the usual Windows
// Japanese face names stand for the installed IPA fonts, and a face that is not installed falls
// back to an installed Japanese font.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo::platform {

// How the font's own measuring fits glyphs to the pixel grid: proof (crisp, for small sizes) or
// antialiased. Coverage is always rendered antialiased, without grid fitting.
enum class FontQuality { Proof, Antialiased };

struct FontRequest {
  int height = 0;    // cell height in pixels (ascent + descent)
  int width = 0;     // average character width in pixels; 0 keeps the face's proportions
  int weight = 400;  // 400 normal, 700 bold; from 600 on a face without a bold style is emboldened
  FontQuality quality = FontQuality::Antialiased;
  std::string face;  // UTF-8
};

struct TextExtent {
  int width = 0;
  int height = 0;
  bool operator==(const TextExtent&) const = default;
};

// One character in its cell: `width` is its advance, `height` the cell height; coverage 0..255 per
// pixel, rows from the top, the baseline at the font's ascent.
struct GlyphCell {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
  std::uint8_t At(int x, int y) const { return coverage[static_cast<std::size_t>(y * width + x)]; }
};

class Font {
 public:
  // Null only when no font at all can be found or the height is not positive.
  static std::unique_ptr<Font> Open(const FontRequest& request);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& FamilyName() const;  // the family actually used
  FontQuality Quality() const;
  int CellHeight() const;
  int Ascent() const;
  // The sum of the characters' advances by the height of the cell.
  TextExtent Measure(std::u32string_view text) const;
  GlyphCell RenderCell(char32_t character) const;

  struct Impl;

 private:
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl;
};

// The file of the installed face that Font::Open takes for a face (UTF-8) and weight, with its
// index in a font collection; none when no font is installed.
struct FontFile {
  std::string path;
  int index = 0;
  std::string family;
};
std::optional<FontFile> FindFontFile(std::string_view face, int weight = 400);

// An installed family of outline faces with a fixed pitch (characters of one width, or of one and
// two widths as Japanese faces have) that covers Japanese: every name it has (UTF-8), the
// default first.
struct FontFamilyNames {
  std::vector<std::string> names;
};
std::vector<FontFamilyNames> ListJapaneseFixedPitchFamilies();

// The installed family a Windows face name stands for ("ＭＳ ゴシック" gives "IPAGothic"); any
// other name is returned as it is.
std::string_view AliasedFaceName(std::string_view face);

}  // namespace ruvo::platform
