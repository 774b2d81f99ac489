/*
 * Turns pictures in two formats, told apart by their magic, into surfaces. File loads go through
 * LoadPicture and in-memory files through LoadImageBytes; both hold the manager's loaderLock and
 * let DecodePicture choose the decoder. DecodeCg00 expands run-length streams into one packed
 * block, DecodeCg01 passes its embedded images to the platform codec and hands over the decoded
 * rows. LoadCg00Block instead copies a block that is already expanded. The decoders and
 * LoadCg00Block take no lock themselves.
 */
#include "graphics/image_loader.h"

#include <cstring>
#include <optional>

#include "graphics/packed_block.h"
#include "graphics/run_length.h"
#include "platform/codepage.h"
#include "platform/image_codec.h"
#include "base/little_endian.h"
#include "base/project_keys.h"

namespace ruvo {
namespace {

// Compares both stride rules at compile time for widths 0 to 15. DecodeCg01 moves the codec's rows
// into the surface without repacking them, so differing strides would skew the picture.
constexpr bool DecodedRowsMatchSurfaceRows() {
  for (std::size_t w = 0; w < 16; ++w) {
    if (platform::DecodedRowStride(w) != RowStride(w)) return false;
  }
  return true;
}
static_assert(DecodedRowsMatchSurfaceRows(),
              "decoded rows are adopted as surface planes as they are");

constexpr std::size_t kCg01HeadSize = 16;

// The choice also decides what a failed load leaves behind: a named format releases the surface
// before reading, while ByMagic keeps the old picture until a known magic has been found.
enum class PictureFormat { ByMagic, Cg00, Cg01 };

bool BeginsWith(std::span<const std::uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

std::optional<PictureFormat> FormatOf(std::span<const std::uint8_t> bytes) {
  if (BeginsWith(bytes, kCg00Magic)) return PictureFormat::Cg00;
  if (BeginsWith(bytes, kCg01Magic)) return PictureFormat::Cg01;
  return std::nullopt;
}

// Decodes bytes of a known or sniffed format; with ByMagic, another magic leaves the surface as it
// is.
bool DecodePicture(ImageSurface& surface, std::span<std::uint8_t> bytes, PictureFormat format) {
  if (format == PictureFormat::ByMagic) {
    const auto sniffed = FormatOf(bytes);
    if (!sniffed) return false;
    format = *sniffed;
  }
  // A named format is not sniffed here. Each decoder tests its own magic, so a file of the other
  // format fails with the surface already released.
  return format == PictureFormat::Cg00 ? DecodeCg00(surface, bytes) : DecodeCg01(surface, bytes);
}

bool LoadPicture(ImageManager& manager, ImageSurface& surface, const platform::Path& path,
                 std::uint64_t offset, std::uint32_t length, PictureFormat format) {
  std::lock_guard lock(manager.loaderLock);
  if (format != PictureFormat::ByMagic) ReleaseSurface(surface);
  // A length of 0 means the whole file: the offset is ignored and the surface takes the file's
  // name below. A range read sets no name here.
  auto bytes =
      length == 0 ? platform::ReadWholeFile(path) : platform::ReadFileRange(path, offset, length);
  if (!bytes || !DecodePicture(surface, *bytes, format)) return false;
  // The name is kept in the game code page, as the script and the saves see it.
  if (length == 0) surface.name = platform::FromUtf8(path.filename().string());
  return true;
}

// The header of a "RUVOCG00" block at the start of `bytes` and its checked layout; nullopt when the
// bytes are too short for the headers, carry another magic or a layout CheckPackedLayout refuses.
std::optional<PackedLayout> ReadCg00Layout(std::span<const std::uint8_t> bytes, CgHeader& header) {
  BitmapInfoHeader info;
  if (bytes.size() < sizeof header + sizeof info) return std::nullopt;
  // Copied out rather than read through a cast, since the bytes need not be aligned for these
  // structs.
  std::memcpy(&header, bytes.data(), sizeof header);
  std::memcpy(&info, bytes.data() + sizeof header, sizeof info);
  if (!HasMagic(header, kCg00Magic)) return std::nullopt;
  return CheckPackedLayout(header, info);
}

}  // namespace

// Expands the pixel runs and then the mask runs into one block laid out as the header says. The
// block is attached only when both have decoded, so a failure leaves the surface released.
bool DecodeCg00(ImageSurface& surface, std::span<const std::uint8_t> file) {
  ReleaseSurface(surface);
  CgHeader header;
  const auto layout = ReadCg00Layout(file, header);
  // ReadCg00Layout has only made sure of the headers, so the pixel offset is held to the file's
  // size before subspan uses it.
  if (!layout || layout->pixelOffset > file.size()) return false;
  const std::span<const std::uint8_t> stream = file.subspan(layout->pixelOffset);
  const std::uint64_t pixelCount = std::uint64_t{layout->width} * layout->height;
  // A stream shorter than its runs could possibly be is refused before a block of the size the
  // header asks for is allocated.
  if (stream.size() < MinRunStreamSize(pixelCount, 3) + MinRunStreamSize(layout->maskBytes, 1))
    return false;

  // Every pixel and mask byte is written by the decoder; only the rest of the block is cleared
  // here.
  const std::size_t size = layout->blockSize + 1;
  auto block = std::make_unique_for_overwrite<std::byte[]>(size);
  auto* base = reinterpret_cast<std::uint8_t*>(block.get());
  const std::size_t stride = RowStride(layout->width);
  const std::size_t rowBytes = 3 * std::size_t{layout->width};
  const std::size_t pixelsEnd = layout->pixelOffset + layout->pixelBytes;
  const std::size_t maskOffset = sizeof header + header.pixelPartSize;
  std::memcpy(base, file.data(), layout->pixelOffset);
  for (std::size_t y = 0; y < layout->height; ++y) {
    // Clears the padding after each row's pixels: at width 5 the pixels take 15 bytes and the rest
    // of the stride is zeroed.
    std::memset(base + layout->pixelOffset + stride * y + rowBytes, 0, stride - rowBytes);
  }
  // Clears the gap between pixels and mask. The length is unsigned, so this relies on the accepted
  // layout placing the mask no earlier than the end of the pixels.
  std::memset(base + pixelsEnd, 0, maskOffset - pixelsEnd);
  base[size - 1] = 0;

  // The result is the number of stream bytes used, which is where the mask runs begin. If the
  // pixels used 500 of 700 bytes, the mask is decoded from the last 200.
  const auto pixelStreamSize =
      DecodePixelRuns(stream, base + layout->pixelOffset, layout->width, layout->height, stride);
  if (!pixelStreamSize) return false;
  if (layout->maskBytes != 0 &&
      !DecodeByteRuns(stream.subspan(*pixelStreamSize), base + maskOffset, layout->maskBytes)) {
    return false;
  }
  AttachPackedBlock(surface, std::move(block), size);
  return true;
}

// Here the input has the block's own layout, so it is copied as it stands without decoding runs.
// Bytes after blockSize are ignored.
bool LoadCg00Block(ImageSurface& surface, std::span<const std::uint8_t> bytes) {
  ReleaseSurface(surface);
  CgHeader header;
  const auto layout = ReadCg00Layout(bytes, header);
  if (!layout || layout->blockSize > bytes.size()) return false;
  auto block = std::make_unique_for_overwrite<std::byte[]>(layout->blockSize);
  std::memcpy(block.get(), bytes.data(), layout->blockSize);
  AttachPackedBlock(surface, std::move(block), layout->blockSize);
  return true;
}

// Changes `file` in place, so the caller's buffer no longer holds the file's original bytes
// afterwards.
bool DecodeCg01(ImageSurface& surface, std::span<std::uint8_t> file) {
  ReleaseSurface(surface);
  if (file.size() < kCg01HeadSize || !BeginsWith(file, kCg01Magic)) return false;
  const std::uint32_t pictureLength = ReadLe32(file.data() + 8);
  const std::uint32_t maskLength = ReadLe32(file.data() + 12);
  // Added in 64 bits, as lengths of 0xFFFFFFFF and 2 would wrap to 1 in 32. In a 116-byte file, 60
  // and 40 fit the 100 bytes after the head; 60 and 41 do not.
  if (std::uint64_t{pictureLength} + maskLength > file.size() - kCg01HeadSize) return false;
  const std::span<std::uint8_t> picturePayload = file.subspan(kCg01HeadSize, pictureLength);
  const std::span<std::uint8_t> maskPayload =
      file.subspan(kCg01HeadSize + pictureLength, maskLength);
  // Must come before DecodeImage, which reads the payloads as this step leaves them.
  keys::ScrambleCg01Head(picturePayload);
  keys::ScrambleCg01Head(maskPayload);

  auto picture = platform::DecodeImage(picturePayload, kMaxPictureSide);
  if (!picture) return false;
  std::vector<std::uint8_t> maskPlane;
  // A mask length of 0 is a picture without a mask and leaves the plane empty. A mask that is
  // present must decode and match the picture's size, or the whole load fails: 320x240 is refused
  // for a 640x480 picture.
  if (maskLength != 0) {
    auto mask = platform::DecodeImage(maskPayload, kMaxPictureSide);
    if (!mask || mask->width != picture->width || mask->height != picture->height) return false;
    maskPlane = std::move(mask->rows);
  }
  AdoptGdipPlanes(surface, picture->width, picture->height, std::move(picture->rows),
                  std::move(maskPlane));
  return true;
}

bool LoadImageFile(ImageManager& manager, ImageSurface& surface, const platform::Path& path,
                   std::uint64_t offset, std::uint32_t length) {
  return LoadPicture(manager, surface, path, offset, length, PictureFormat::ByMagic);
}

// Bytes with an unknown magic leave the surface as it was; after a known one, a decoding failure
// leaves it released. No name is set, and the caller's bytes may be changed.
bool LoadImageBytes(ImageManager& manager, ImageSurface& surface, std::span<std::uint8_t> file) {
  std::lock_guard lock(manager.loaderLock);
  return DecodePicture(surface, file, PictureFormat::ByMagic);
}

bool LoadCg01(ImageManager& manager, ImageSurface& surface, const platform::Path& path,
              std::uint64_t offset, std::uint32_t length) {
  return LoadPicture(manager, surface, path, offset, length, PictureFormat::Cg01);
}

bool LoadCg01File(ImageManager& manager, ImageSurface& surface, const platform::Path& path) {
  return LoadPicture(manager, surface, path, 0, 0, PictureFormat::Cg01);
}

bool LoadCg00(ImageManager& manager, ImageSurface& surface, const platform::Path& path,
              std::uint64_t offset, std::uint32_t length) {
  return LoadPicture(manager, surface, path, offset, length, PictureFormat::Cg00);
}

// The zero length makes LoadPicture read the whole file and name the surface after it.
bool LoadCg00File(ImageManager& manager, ImageSurface& surface, const platform::Path& path) {
  return LoadPicture(manager, surface, path, 0, 0, PictureFormat::Cg00);
}

}  // namespace ruvo
