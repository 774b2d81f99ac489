/*
 * Builds cursor, icon and animated cursor files byte by byte in memory and checks what
 * DecodeCursor makes of them. The Put helpers append little-endian fields to a growing buffer, the
 * bitmap and PNG builders produce one image, IconFile puts images behind a directory, and
 * AnimatedCursor wraps such a whole file in a RIFF container. Most refusal cases take one
 * well-formed file and spoil a byte or cut it short. Their offsets follow the layout the builders
 * write, so a change to a builder can make such a case spoil the wrong field.
 */
#include "platform/cursor_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ruvo::platform {
namespace {

// Appends the low 16 bits, low byte first, and drops the rest: 0x1234 becomes 34 12.
void PutU16(Bytes& bytes, std::uint32_t value) {
  bytes.push_back(value & 0xFF);
  bytes.push_back((value >> 8) & 0xFF);
}

// The low half goes first, so 0x00FFFFFF becomes FF FF FF 00.
void PutU32(Bytes& bytes, std::uint32_t value) {
  PutU16(bytes, value & 0xFFFF);
  PutU16(bytes, value >> 16);
}

// Copies exactly four characters and no terminator, so the tag must have at least four.
void PutTag(Bytes& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

// A 1-bit bitmap of `size` x `size` with a black and a white palette entry: only the top-left pixel
// is drawn (white); the AND mask makes every other pixel see-through.
Bytes MonochromeBitmap(int size, std::uint32_t colorsUsed = 0) {
  Bytes dib;
  PutU32(dib, 40);
  PutU32(dib, size);
  // The height in an icon's bitmap header counts the colour rows and the mask rows together, hence
  // twice the size.
  PutU32(dib, size * 2);
  PutU16(dib, 1);
  PutU16(dib, 1);
  for (int field = 0; field < 4; ++field) PutU32(dib, 0);
  // Zero means the full palette of the bit depth, here two colours. With 1 the two entries are
  // still written, but index 1 no longer counts as part of the palette.
  PutU32(dib, colorsUsed);
  PutU32(dib, 0);
  PutU32(dib, 0x00000000);  // black
  PutU32(dib, 0x00FFFFFF);  // white
  // Rows are padded to whole groups of four bytes: sizes 16 and 32 give 4, size 48 gives 8.
  const int stride = ((size + 31) / 32) * 4;
  for (int row = 0; row < size; ++row) {  // bottom-up: the last row is the top one
    // The highest bit is the leftmost pixel, so 0x80 gives that pixel index 1, white.
    for (int i = 0; i < stride; ++i) dib.push_back(row == size - 1 && i == 0 ? 0x80 : 0x00);
  }
  for (int row = 0; row < size; ++row) {
    // A set mask bit means see-through. 0x7F clears the bit of the leftmost pixel alone, which
    // makes it opaque.
    for (int i = 0; i < stride; ++i) dib.push_back(row == size - 1 && i == 0 ? 0x7F : 0xFF);
  }
  return dib;
}

// A 32-bit bitmap of 2x2 with an alpha channel and an all-zero mask.
Bytes AlphaBitmap() {
  Bytes dib;
  PutU32(dib, 40);
  PutU32(dib, 2);
  PutU32(dib, 4);
  PutU16(dib, 1);
  PutU16(dib, 32);
  for (int field = 0; field < 6; ++field) PutU32(dib, 0);
  // Bottom row, then top row; pixels are blue, green, red, alpha.
  for (std::uint8_t value : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
    dib.push_back(value);
  // A mask row of two pixels still fills four bytes. Zero bits would mean opaque, so the alpha
  // values the test expects cannot have come from the mask.
  for (int row = 0; row < 2; ++row) PutU32(dib, 0);
  return dib;
}

// A PNG file of `width` x `height` pixels given in `format`, with a palette of `colours` when the
// format has one.
Bytes PngOf(png_uint_32 format, int width, int height, std::span<const std::uint8_t> pixels,
            std::span<const std::uint8_t> colours = {}) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // Four bytes make one entry, so the palette must be given as RGBA: 8 bytes are 2 entries.
  image.colormap_entries = static_cast<png_uint_32>(colours.size() / 4);
  const void* colourMap = colours.empty() ? nullptr : colours.data();
  png_alloc_size_t size = 0;
  // Without a buffer libpng only stores the space needed in size; the second call does the
  // writing. A row stride of 0 means tightly packed rows.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, colourMap);
  Bytes png(size);
  png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, colourMap);
  // The second call sets size to the bytes really written, and the buffer is trimmed to that.
  png.resize(size);
  return png;
}

Bytes PngImage() {
  const std::uint8_t rgba[] = {200, 100, 50, 128, 0, 0, 0, 0, 1, 2, 3, 4, 9, 9, 9, 255};
  return PngOf(PNG_FORMAT_RGBA, 2, 2, rgba);
}

struct Entry {
  // Written to the directory as both width and height. It need not match the image: the PNG cases
  // say 2 for pictures of 2x1.
  int size;
  Point hotspot;
  Bytes image;
};

// An icon directory (type 2 = cursor, 1 = icon) holding the images in order.
Bytes IconFile(const std::vector<Entry>& entries, int type = 2) {
  Bytes file;
  PutU16(file, 0);
  PutU16(file, type);
  PutU16(file, static_cast<std::uint32_t>(entries.size()));
  // The first image follows the 6-byte header and 16 bytes per entry, so with three entries it
  // starts at 54. Each later offset adds the length of the image before it.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (const Entry& entry : entries) {
    // The field is one byte wide, so 256 is stored as 0.
    file.push_back(entry.size == 256 ? 0 : entry.size);
    file.push_back(entry.size == 256 ? 0 : entry.size);
    file.push_back(0);
    file.push_back(0);
    // A cursor keeps its hotspot in these two fields; an icon uses the same bytes for colour
    // planes and bit depth.
    PutU16(file, entry.hotspot.x);
    PutU16(file, entry.hotspot.y);
    PutU32(file, static_cast<std::uint32_t>(entry.image.size()));
    PutU32(file, offset);
    offset += static_cast<std::uint32_t>(entry.image.size());
  }
  for (const Entry& entry : entries)
    file.insert(file.end(), entry.image.begin(), entry.image.end());
  return file;
}

// Built from the inside out, because each chunk header needs the length of what it holds.
Bytes AnimatedCursor(const Bytes& firstFrame) {
  Bytes frames;
  PutTag(frames, "fram");
  PutTag(frames, "icon");
  PutU32(frames, static_cast<std::uint32_t>(firstFrame.size()));
  frames.insert(frames.end(), firstFrame.begin(), firstFrame.end());
  // RIFF chunks start at even positions. The padding byte is left out of the frame's own length
  // but counts towards the enclosing list.
  if (firstFrame.size() % 2) frames.push_back(0);
  Bytes body;
  PutTag(body, "ACON");
  PutTag(body, "anih");
  PutU32(body, 36);
  // The animation header is all zeros, so the frame has to be found from the chunks and not from a
  // frame count given here.
  body.insert(body.end(), 36, 0);
  PutTag(body, "LIST");
  PutU32(body, static_cast<std::uint32_t>(frames.size()));
  body.insert(body.end(), frames.begin(), frames.end());
  Bytes file;
  PutTag(file, "RIFF");
  PutU32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Expects rows from the top down at four bytes a pixel; x and y must lie inside the image. In a
// 32-pixel-wide image (0, 31) starts at byte 3968.
std::vector<std::uint8_t> PixelAt(const CursorImage& image, int x, int y) {
  const auto at = image.rgba.begin() + (y * image.width + x) * 4;
  return {at, at + 4};
}

using Pixel = std::vector<std::uint8_t>;

TEST(CursorFile, MonochromeCursorTakesItsMaskAndHotspot) {
  const auto cursor = DecodeCursor(IconFile({{32, {5, 7}, MonochromeBitmap(32)}}));
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->width, 32);
  EXPECT_EQ(cursor->height, 32);
  EXPECT_EQ(cursor->hotspot, (Point{5, 7}));
  EXPECT_EQ(PixelAt(*cursor, 0, 0), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(PixelAt(*cursor, 1, 0), (Pixel{0, 0, 0, 0}));
  // Had the bottom-up rows not been turned over, the white pixel would show up here.
  EXPECT_EQ(PixelAt(*cursor, 0, 31), (Pixel{0, 0, 0, 0}));
}

TEST(CursorFile, AlphaChannelWinsOverTheMask) {
  const auto cursor = DecodeCursor(IconFile({{2, {1, 1}, AlphaBitmap()}}));
  ASSERT_TRUE(cursor);
  // The top row is stored second, so its first pixel is the bytes 9, 10, 11, 12. Swapping blue and
  // red gives 11, 10, 9, and the colour is not multiplied by the alpha.
  EXPECT_EQ(PixelAt(*cursor, 0, 0), (Pixel{11, 10, 9, 12}));
  EXPECT_EQ(PixelAt(*cursor, 1, 1), (Pixel{7, 6, 5, 8}));
}

TEST(CursorFile, PngImageIsDecoded) {
  const auto cursor = DecodeCursor(IconFile({{2, {1, 0}, PngImage()}}));
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->hotspot, (Point{1, 0}));
  EXPECT_EQ(PixelAt(*cursor, 0, 0), (Pixel{200, 100, 50, 128}));
  EXPECT_EQ(PixelAt(*cursor, 1, 1), (Pixel{9, 9, 9, 255}));
}

// Every kind of PNG picture comes out as red, green, blue and alpha; one larger than a cursor can
// be is refused.
TEST(CursorFile, PngImagesOfEveryKindGiveTheirColoursAndAlpha) {
  const std::uint8_t rgb[] = {200, 100, 50, 1, 2, 3};
  const std::uint8_t gray[] = {7, 250};
  // The first pixel uses the second palette entry, so a decoder that ignored the indexes would
  // give the two colours in the wrong order.
  const std::uint8_t indexes[] = {1, 0};
  const std::uint8_t palette[] = {10, 20, 30, 0, 40, 50, 60, 255};  // RGBA entries
  const std::vector<std::uint8_t> large(257 * 1 * 3, 0);
  struct Case {
    const char* name;
    Bytes png;
    std::optional<std::pair<Pixel, Pixel>> pixels;  // nullopt: refused
  };
  const Case cases[] = {
      {"RGB", PngOf(PNG_FORMAT_RGB, 2, 1, rgb),
       std::pair{Pixel{200, 100, 50, 255}, Pixel{1, 2, 3, 255}}},
      {"gray", PngOf(PNG_FORMAT_GRAY, 2, 1, gray),
       std::pair{Pixel{7, 7, 7, 255}, Pixel{250, 250, 250, 255}}},
      {"palette with transparency",
       PngOf(PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP, 2, 1, indexes, palette),
       std::pair{Pixel{40, 50, 60, 255}, Pixel{10, 20, 30, 0}}},
      {"wider than 256 pixels", PngOf(PNG_FORMAT_RGB, 257, 1, large), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cursor = DecodeCursor(IconFile({{2, {0, 0}, c.png}}));
    // Stops at a mismatch, so c.pixels is known to hold a value once the refused case has been
    // skipped below.
    ASSERT_EQ(cursor.has_value(), c.pixels.has_value());
    if (!cursor) continue;
    EXPECT_EQ(PixelAt(*cursor, 0, 0), c.pixels->first);
    EXPECT_EQ(PixelAt(*cursor, 1, 0), c.pixels->second);
  }
}

TEST(CursorFile, ImageNearestToThirtyTwoPixelsIsChosen) {
  // The wanted image is neither first, last nor largest, and each entry has its own hotspot, which
  // shows that size and hotspot come from the same entry.
  const auto cursor = DecodeCursor(IconFile({{16, {1, 1}, MonochromeBitmap(16)},
                                             {32, {9, 9}, MonochromeBitmap(32)},
                                             {48, {2, 2}, MonochromeBitmap(48)}}));
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->width, 32);
  EXPECT_EQ(cursor->hotspot, (Point{9, 9}));
}

TEST(CursorFile, IconHasItsHotspotAtTheCorner) {
  const auto cursor = DecodeCursor(IconFile({{32, {1, 1}, MonochromeBitmap(32)}}, 1));
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->hotspot, (Point{0, 0}));
}

TEST(CursorFile, AnimatedCursorGivesItsFirstFrame) {
  const auto cursor = DecodeCursor(AnimatedCursor(IconFile({{32, {3, 4}, MonochromeBitmap(32)}})));
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->hotspot, (Point{3, 4}));
  EXPECT_EQ(PixelAt(*cursor, 0, 0), (Pixel{255, 255, 255, 255}));
}

struct MalformedCase {
  const char* name;
  // A function and not the bytes, so a file is built when its test runs.
  std::function<Bytes()> file;
};

class MalformedCursorTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCursorTest, IsRefused) { EXPECT_FALSE(DecodeCursor(GetParam().file())); }

// Works on its own copy, so kGood stays intact for the other cases; the position must lie inside
// the bytes.
Bytes WithByte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// 326 bytes: 22 of directory, 40 of header, 8 of palette, then 128 each of colour and mask rows.
const Bytes kGood = IconFile({{32, {0, 0}, MonochromeBitmap(32)}});
constexpr std::size_t kDib = 6 + 16;  // where the one image starts

// Offsets below 22 fall in the directory: 2 is the type, 4 the count, and 6 + 15 the top byte of
// the image offset, which becomes 0x10000016. From kDib on, 5 is the second byte of the width (32
// becomes 4128), 8 the height, 14 the bit depth and 16 the compression. ImageCut ends halfway
// through the colour rows. In the animation 12 bytes precede the first chunk: cutting after its 8
// + 36 bytes drops the frame list, and byte 12 + 7 is the top byte of its length.
INSTANTIATE_TEST_SUITE_P(
    CursorFile, MalformedCursorTest,
    ::testing::Values(MalformedCase{"Empty", [] { return Bytes{}; }},
                      MalformedCase{"WrongType", [] { return WithByte(kGood, 2, 3); }},
                      MalformedCase{"NoImages", [] { return WithByte(kGood, 4, 0); }},
                      MalformedCase{"DirectoryCut", [] { return Cut(kGood, 12); }},
                      MalformedCase{"ImageOutsideFile",
                                    [] { return WithByte(kGood, 6 + 15, 0x10); }},
                      MalformedCase{"ImageCut", [] { return Cut(kGood, kDib + 40 + 8 + 64); }},
                      MalformedCase{"SixteenBits", [] { return WithByte(kGood, kDib + 14, 16); }},
                      MalformedCase{"Compressed", [] { return WithByte(kGood, kDib + 16, 1); }},
                      MalformedCase{"NoHeight", [] { return WithByte(kGood, kDib + 8, 0); }},
                      MalformedCase{"TooWide", [] { return WithByte(kGood, kDib + 5, 0x10); }},
                      MalformedCase{"ColourBeyondPalette",
                                    [] {
                                      // The white pixel has index 1, while the header declares a
                                      // palette of one colour.
                                      return IconFile({{32, {0, 0}, MonochromeBitmap(32, 1)}});
                                    }},
                      MalformedCase{"AnimationWithoutFrames",
                                    [] { return Cut(AnimatedCursor(kGood), 12 + 8 + 36); }},
                      MalformedCase{"AnimationChunkTooLong",
                                    [] { return WithByte(AnimatedCursor(kGood), 12 + 7, 0x7F); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ruvo::platform
