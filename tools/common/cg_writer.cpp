/*
 * Turns a picture and an optional mask into one of two file formats. EncodeCgFromPng loads the
 * PNGs, settles which mask applies and picks the encoder; both encoders run CheckPictureSize first
 * and then store the rows bottom-up. EncodeCg00 writes fixed headers followed by run-length
 * streams, while EncodeCg01 writes two lengths followed by scrambled PNG payloads.
 */
#include "common/cg_writer.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "base/project_keys.h"
#include "common/little_endian_writer.h"
#include "common/run_length.h"
#include "common/stored_picture.h"

namespace ruvo::tools {
namespace {

constexpr std::uint32_t kCgHeaderSize = 40;
constexpr std::uint32_t kInfoHeaderSize = 40;

// Adds up the sizes in 64 bits, counting a mask even when there is none, so that the 32-bit
// products in EncodeCg00 can't wrap afterwards. An empty mask means no mask; any other must have
// one value a pixel.
void CheckPictureSize(const RgbPicture& picture, std::span<const std::uint8_t> mask,
                      std::string_view where) {
  const std::uint64_t pixels = std::uint64_t{picture.width} * picture.height;
  CheckStoredPictureSize(picture.width, picture.height, where);
  const std::uint64_t blockSize = kCgHeaderSize + kInfoHeaderSize +
                                  std::uint64_t{PixelRowStride(picture.width)} * picture.height +
                                  4 + pixels;
  if (blockSize > std::numeric_limits<std::uint32_t>::max()) {
    throw ToolError(std::string(where) + ": the picture is too large");
  }
  if (!mask.empty() && mask.size() != pixels) {
    throw ToolError(std::string(where) + ": the mask is not the size of the picture");
  }
}

// Bottom row first, each row left to right, pixels blue, green, red: the order of the stored block.
std::vector<std::uint8_t> BottomUpBgr(const RgbPicture& picture) {
  std::vector<std::uint8_t> bgr = BottomUpRows(picture.rgb, std::size_t{3} * picture.width);
  // Swapping the outer bytes turns red, green, blue into blue, green, red; green stays in place.
  for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
  return bgr;
}

// Takes the payload by value because the scrambling changes it in place. An empty mask payload
// passes through here too.
void WriteScrambledPayload(LittleEndianWriter& out, Bytes payload) {
  keys::ScrambleCg01Head(payload);
  out.Bytes(payload);
}

}  // namespace

Bytes EncodeCg00(const RgbPicture& picture, std::span<const std::uint8_t> mask,
                 std::string_view where) {
  CheckPictureSize(picture, mask, where);
  const std::uint32_t w = picture.width;
  const std::uint32_t h = picture.height;
  const std::uint32_t imageSize = PixelRowStride(w) * h;
  const auto magic = TextBytes("RUVOCG00");
  Bytes file(magic.begin(), magic.end());
  LittleEndianWriter out(file);
  out.U16(0);  // originX
  out.U16(0);  // originY
  out.U16(static_cast<std::uint16_t>(w));
  out.U16(static_cast<std::uint16_t>(h));
  out.U32(0);                                // overhangX
  out.U32(0);                                // overhangY
  // This is the size of the unpacked block, not of the coded stream. A 5 by 2 picture has a stride
  // of 16 and an image size of 32, so the field holds 40 + 32 + 4 = 76.
  out.U32(kInfoHeaderSize + imageSize + 4);  // pixelPartSize
  out.U32(mask.empty() ? 0 : w * h);         // maskSize
  out.U32(0);
  out.U32(0);
  // BITMAPINFOHEADER: 24-bit, bottom-up, uncompressed.
  out.U32(kInfoHeaderSize);
  out.U32(w);
  out.U32(h);
  out.U16(1);
  out.U16(24);
  out.U32(0);
  out.U32(imageSize);
  for (int i = 0; i < 4; ++i) out.U32(0);
  AppendRuns(file, BottomUpBgr(picture), 3);
  if (!mask.empty()) AppendRuns(file, BottomUpRows(mask, w), 1);
  return file;
}

Bytes EncodeCg01(const RgbPicture& picture, std::span<const std::uint8_t> mask,
                 std::string_view where) {
  CheckPictureSize(picture, mask, where);
  // The payloads are stored upside down: their top row is the displayed picture's bottom row.
  Bytes picturePng = EncodePng(picture.width, picture.height, picture.rgb, true);
  Bytes maskPng;
  if (!mask.empty()) {
    std::vector<std::uint8_t> grey;
    grey.reserve(mask.size() * 3);
    // EncodePng is given three samples a pixel, so a mask value of 128 becomes 128, 128, 128.
    for (const std::uint8_t v : mask) grey.insert(grey.end(), {v, v, v});
    maskPng = EncodePng(picture.width, picture.height, grey, true);
  }
  const auto magic = TextBytes("RUVOCG01");
  Bytes file(magic.begin(), magic.end());
  LittleEndianWriter out(file);
  // Both sizes must be written before the moves below empty the vectors.
  out.U32(static_cast<std::uint32_t>(picturePng.size()));
  out.U32(static_cast<std::uint32_t>(maskPng.size()));
  WriteScrambledPayload(out, std::move(picturePng));
  WriteScrambledPayload(out, std::move(maskPng));
  return file;
}

Bytes EncodeCgFromPng(const platform::Path& png, const platform::Path& maskPng, CgFormat format) {
  const RgbPicture picture = ReadPng(png);
  std::vector<std::uint8_t> mask;
  if (!maskPng.empty()) {
    GreyPlane plane = ReadGreyPng(maskPng);
    // Comparing both sides catches what the pixel count alone would miss: 2 by 6 and 3 by 4 both
    // have 12 values.
    if (plane.width != picture.width || plane.height != picture.height) {
      throw ToolError(maskPng.string() + ": the mask is not the size of " + png.string());
    }
    mask = std::move(plane.values);
  } else if (picture.alpha) {
    // Reached only without a mask file; when one is given, the picture's own alpha is ignored.
    mask = *picture.alpha;
  }
  const std::string where = png.string();
  return format == CgFormat::Cg01 ? EncodeCg01(picture, mask, where)
                                  : EncodeCg00(picture, mask, where);
}

}  // namespace ruvo::tools
