/*
 * Turns a face name and weight into an installed font file through fontconfig, then measures and
 * draws single characters of it with FreeType. A request goes through the alias table and a
 * fontconfig match to a file, which Font::Open loads and scales to the requested cell height.
 * Measuring and rendering share one FreeType face and its caches under the font's own lock, while
 * fontconfig is guarded by a separate lock common to all fonts. One rounded advance per character
 * serves as both layout width and cell width, so cells set side by side fill exactly the width
 * measured.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/case_fold.h"
#include "platform/codepage.h"

namespace ruvo::platform {
namespace {

// The family a face that is not installed falls back to.
constexpr const char* kFallbackFamily = "IPAGothic";
constexpr int kBoldWeight = 600;
constexpr long kEmboldenStrength =
    64;  // one pixel in 26.6 units, as Windows thickens simulated bold
constexpr std::size_t kMaxCachedGlyphs = 4096;

struct FaceAlias {
  std::string_view windowsName;
  std::string_view installedFamily;
};

// The array size must equal the number of entries: a spare one would have an empty name, which an
// empty face name would match.
constexpr std::array<FaceAlias, 20> kFaceAliases{{
    {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},    {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},        {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},      {"メイリオ", "IPAPGothic"},
    {"Meiryo", "IPAPGothic"},          {"Meiryo UI", "IPAPGothic"},
    {"游ゴシック", "IPAPGothic"},      {"Yu Gothic", "IPAPGothic"},
    {"Yu Gothic UI", "IPAPGothic"},    {"游明朝", "IPAPMincho"},
    {"Yu Mincho", "IPAPMincho"},       {"HGゴシックM", "IPAGothic"},
    {"HG明朝B", "IPAMincho"},          {"ＭＳ ＵＩ ゴシック", "IPAPGothic"},
}};

bool SameName(std::string_view a, std::string_view b) {
  return ToUpperForCompare(Utf8ToUtf32(a)) == ToUpperForCompare(Utf8ToUtf32(b));
}

// `index` selects the face within a font collection; `family` is the name that matched the
// request, or the face's first name when none did.
struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;
};

std::mutex fontconfigLock;

// Fontconfig's best match for the family, also when it names another family.
std::optional<FaceFile> MatchFamily(std::string_view family, int weight) {
  std::lock_guard lock(fontconfigLock);
  if (FcInit() == FcFalse) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  // Fontconfig needs a terminated string, which a view does not promise.
  const std::string name(family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  // Asking for Japanese steers the substitutes towards faces that cover it.
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  // Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
  // The configuration's rules and the defaults have to be filled in before FcFontMatch compares
  // the pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  std::optional<FaceFile> found;
  FcChar8* file = nullptr;
  // The strings read here belong to `match`, so they are copied before it is destroyed.
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    found.emplace();
    found->path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found->index = index;
    // The match counts as the requested family when any of its family names is that name.
    FcChar8* matchedFamily = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &matchedFamily) == FcResultMatch; ++i) {
      const std::string_view candidate(reinterpret_cast<const char*>(matchedFamily));
      if (i == 0) found->family = candidate;
      if (SameName(candidate, family)) {
        found->family = candidate;
        break;
      }
    }
  }
  FcPatternDestroy(match);
  return found;
}

// The installed face for a name; a name fontconfig does not know falls back to the Japanese family.
std::optional<FaceFile> FindFace(std::string_view face, int weight) {
  const std::string_view family = AliasedFaceName(face);
  if (!family.empty()) {
    std::optional<FaceFile> found = MatchFamily(family, weight);
    // Fontconfig answers an unknown family with its nearest substitute, so only the name
    // comparison shows that the face is really installed.
    if (found && SameName(found->family, family)) return found;
  }
  // No name check here: when the fallback family is missing too, whatever fontconfig offers is
  // taken.
  return MatchFamily(kFallbackFamily, weight);
}

// Font units of the cell: the Windows ascent and descent when the face has them.
struct FaceMetrics {
  long ascent = 0;
  long descent = 0;
  long averageWidth = 0;
};

FaceMetrics ReadFaceMetrics(FT_Face face) {
  // FreeType gives the descender as negative below the baseline; here it is a positive depth, as
  // usWinDescent already is.
  FaceMetrics metrics{face->ascender, -face->descender, 0};
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 != nullptr) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      metrics.ascent = os2->usWinAscent;
      metrics.descent = os2->usWinDescent;
    }
    metrics.averageWidth = os2->xAvgCharWidth;
  }
  // Without usable vertical metrics the cell is one em with the baseline at its bottom, which also
  // keeps the scale in Open from being zero.
  if (metrics.ascent + metrics.descent <= 0)
    metrics.ascent = face->units_per_EM, metrics.descent = 0;
  return metrics;
}

bool IsBoldFace(FT_Face face) {
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 != nullptr) {
    // The weight in the OS/2 table takes precedence; the style flag is asked only when the face
    // has no such table.
    return os2->usWeightClass >= kBoldWeight;
  }
  return (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

}  // namespace

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string family;
  FontQuality quality = FontQuality::Antialiased;
  int cellHeight = 0;
  int ascent = 0;
  // Set only when bold was requested and the face found is not bold itself.
  bool embolden = false;
  mutable std::mutex lock;  // a FreeType face serves one caller at a time; guards the caches too
  // What FreeType made once: the characters' advances and cells, dropped whole when they grow past
  // kMaxCachedGlyphs (a page uses a few hundred characters at most).
  mutable std::unordered_map<char32_t, int> advances;
  mutable std::unordered_map<char32_t, GlyphCell> cells;

  // Also runs when Open gives up halfway, hence the null checks. The face goes first because it
  // belongs to the library.
  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }

  // Loads the glyph's outline; the hinting follows the font's quality when `hinted`.
  bool LoadGlyph(char32_t character, bool hinted) const {
    // Embedded bitmaps are refused because emboldening and centring work on outlines.
    FT_Int32 flags = FT_LOAD_NO_BITMAP;
    if (hinted) {
      flags |= quality == FontQuality::Proof ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT;
    } else {
      flags |= FT_LOAD_NO_HINTING;
    }
    // The glyph stays in the face's single slot until the next load, so callers must finish with
    // it before loading another.
    if (FT_Load_Char(face, character, flags) != 0) return false;
    if (embolden && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      // Thickens horizontally only. The slot's advance is not changed by this, so Advance adds the
      // extra pixel itself.
      FT_Outline_EmboldenXY(&face->glyph->outline, kEmboldenStrength, 0);
    }
    return true;
  }

  // The whole-pixel advance the layout uses; simulated bold adds one pixel as on Windows.
  int Advance(char32_t character) const {
    // The caller holds `lock`; taking it here would deadlock, as the mutex is not recursive.
    if (const auto found = advances.find(character); found != advances.end()) return found->second;
    // Rounds 26.6 units to the nearest pixel: 600 (9.375 pixels) gives 9, 608 (9.5 pixels) gives
    // 10. A failed load gives 0, which is cached like any other advance.
    const int advance =
        LoadGlyph(character, true)
            ? static_cast<int>((face->glyph->advance.x + 32) >> 6) + (embolden ? 1 : 0)
            : 0;
    if (advances.size() >= kMaxCachedGlyphs) advances.clear();
    advances.emplace(character, advance);
    return advance;
  }

  GlyphCell Render(char32_t character) const;
};

Font::Font(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
// Defined here because the unique_ptr needs the complete Impl to destroy it.
Font::~Font() = default;

std::unique_ptr<Font> Font::Open(const FontRequest& request) {
  if (request.height <= 0) return nullptr;
  const std::optional<FaceFile> file = FindFace(request.face, request.weight);
  if (!file) return nullptr;
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) return nullptr;
  if (FT_New_Face(impl->library, file->path.c_str(), file->index, &impl->face) != 0) return nullptr;
  FT_Face face = impl->face;
  // A face with only fixed bitmap sizes cannot be scaled to the cell.
  if (!FT_IS_SCALABLE(face)) return nullptr;

  // A positive height is the cell height: scale the em so that ascent + descent fill it.
  const FaceMetrics metrics = ReadFaceMetrics(face);
  // With ascent 1800, descent 400 and height 22 a pixel is 100 units; an em of 2048 units is then
  // 20.48 pixels high and the baseline lies 18 pixels down.
  const double unitsPerPixel =
      static_cast<double>(metrics.ascent + metrics.descent) / request.height;
  const double emHeight = face->units_per_EM / unitsPerPixel;
  double emWidth = emHeight;
  if (request.width > 0 && metrics.averageWidth > 0) {
    // The width is scaled apart from the height: an average of 1024 units in an em of 2048 and a
    // requested width of 10 give an em 20 pixels wide.
    emWidth = request.width * static_cast<double>(face->units_per_EM) / metrics.averageWidth;
  }
  const auto toFixed = [](double pixels) {
    // At least 1, since FreeType takes a size of zero to mean the same as the other dimension.
    return std::max<FT_F26Dot6>(1, std::lround(pixels * 64));
  };
  // At 72 dots per inch a point is a pixel, so the sizes can be passed in pixels.
  if (FT_Set_Char_Size(face, toFixed(emWidth), toFixed(emHeight), 72, 72) != 0) return nullptr;

  impl->family = file->family;
  impl->quality = request.quality;
  impl->cellHeight = request.height;
  impl->ascent = static_cast<int>(std::lround(metrics.ascent / unitsPerPixel));
  impl->embolden = request.weight >= kBoldWeight && !IsBoldFace(face);
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

const std::string& Font::FamilyName() const { return impl->family; }
FontQuality Font::Quality() const { return impl->quality; }
int Font::CellHeight() const { return impl->cellHeight; }
int Font::Ascent() const { return impl->ascent; }

TextExtent Font::Measure(std::u32string_view text) const {
  std::lock_guard lock(impl->lock);
  int width = 0;
  // Empty text has width 0 but still the full cell height.
  for (const char32_t c : text) width += impl->Advance(c);
  return {width, impl->cellHeight};
}

GlyphCell Font::RenderCell(char32_t character) const {
  std::lock_guard lock(impl->lock);
  if (const auto found = impl->cells.find(character); found != impl->cells.end())
    return found->second;
  GlyphCell cell = impl->Render(character);
  if (impl->cells.size() >= kMaxCachedGlyphs) impl->cells.clear();
  impl->cells.emplace(character, cell);
  // Callers get a copy, so emptying the cache later does not affect them.
  return cell;
}

GlyphCell Font::Impl::Render(char32_t character) const {
  GlyphCell cell;
  // This comes before the unhinted load below, because on a cache miss it loads the hinted glyph
  // into the same slot.
  cell.width = Advance(character);
  cell.height = cellHeight;
  cell.coverage.assign(static_cast<std::size_t>(cell.width) * static_cast<std::size_t>(cell.height),
                       0);
  // A zero advance or a failed load leaves the cell blank, and RenderCell caches that result too.
  if (cell.coverage.empty() || !LoadGlyph(character, false)) return cell;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return cell;

  // The unhinted glyph is centred on the whole-pixel advance, as the measuring box is.
  const FT_Pos offset = (static_cast<FT_Pos>(cell.width) * 64 - slot->advance.x) / 2;
  // The shift must precede rendering to keep its fraction of a pixel. A cell 10 pixels wide has
  // 640 units; an advance of 600 leaves 40, so the outline moves right by 20.
  FT_Outline_Translate(&slot->outline, offset, 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return cell;
  const FT_Bitmap& bitmap = slot->bitmap;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    // bitmap_top counts rows up from the baseline: with ascent 18 and bitmap_top 15 the first
    // bitmap row lands in cell row 3.
    const int y = ascent - slot->bitmap_top + static_cast<int>(row);
    // Ink reaching outside the cell is cut off, here and for the columns below.
    if (y < 0 || y >= cell.height) continue;
    // Rows are `pitch` bytes apart, which can differ from the bitmap's width.
    const std::uint8_t* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int x = slot->bitmap_left + static_cast<int>(column);
      if (x < 0 || x >= cell.width) continue;
      cell.coverage[static_cast<std::size_t>(y * cell.width + x)] = source[column];
    }
  }
  return cell;
}

std::optional<FontFile> FindFontFile(std::string_view face, int weight) {
  // The same search as in Font::Open, but the file is not opened, so a result does not prove that
  // FreeType can load it.
  const std::optional<FaceFile> file = FindFace(face, weight);
  if (!file) return std::nullopt;
  return FontFile{file->path, file->index, file->family};
}

std::vector<FontFamilyNames> ListJapaneseFixedPitchFamilies() {
  std::vector<FontFamilyNames> families;
  std::lock_guard lock(fontconfigLock);
  if (FcInit() == FcFalse) return families;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcLangSet* japanese = FcLangSetCreate();
  FcLangSetAdd(japanese, reinterpret_cast<const FcChar8*>("ja"));
  // The pattern keeps its own copy of the language set, so the set can be destroyed right away.
  FcPatternAddLangSet(pattern, FC_LANG, japanese);
  FcLangSetDestroy(japanese);
  // FcFontList fills in only the properties named here, so whatever the loop reads must be listed.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
  FcFontSet* found = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (found == nullptr) return families;
  for (int i = 0; i < found->nfont; ++i) {
    int spacing = FC_PROPORTIONAL;
    // A face that states no spacing is treated as proportional and left out.
    if (FcPatternGetInteger(found->fonts[i], FC_SPACING, 0, &spacing) != FcResultMatch ||
        spacing == FC_PROPORTIONAL) {
      continue;
    }
    FontFamilyNames family;
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(found->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
      family.names.emplace_back(reinterpret_cast<const char*>(name));
    // One entry a family, whatever its styles.
    const bool listed =
        std::any_of(families.begin(), families.end(),
                    [&](const FontFamilyNames& f) { return f.names == family.names; });
    if (!family.names.empty() && !listed) families.push_back(std::move(family));
  }
  FcFontSetDestroy(found);
  return families;
}

// The view returned points into the static table or, for a name without an alias, into the
// caller's own string, which must then outlive it.
std::string_view AliasedFaceName(std::string_view face) {
  for (const FaceAlias& alias : kFaceAliases) {
    if (SameName(alias.windowsName, face)) return alias.installedFamily;
  }
  return face;
}

}  // namespace ruvo::platform
