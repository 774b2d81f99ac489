/*
 * Builds, copies, clears and reads in-memory pictures of three storage kinds behind one set of raw
 * pointers. Each creator empties the surface, allocates its storage, writes a header and aims the
 * pointers into that storage, so the fill and lookup functions need not ask who made the picture.
 * The pointers own nothing: block, dibSection and gdipPlanes do, and code that replaces one of
 * these must renew the pointers into it.
 */
#include "graphics/image_surface.h"

#include <algorithm>
#include <cstring>

#include "graphics/packed_block.h"

namespace ruvo {
namespace {

constexpr std::size_t kDecodedBlockSize = sizeof(CgHeader) + sizeof(BitmapInfoHeader) + 4;

// An upper bound only: a side of 0 passes. The creators ask before they allocate, so an oversized
// request costs no memory.
bool FitsPictureSide(std::uint32_t width, std::uint32_t height) {
  return width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// Width and height are cut to 16 bits, so the caller must have bounded both sides. What
// pixelPartSize counts depends on the kind: info header, pixels and spare bytes for a packed
// surface, the pixel bytes alone for the other two.
CgHeader MakeHeader(std::string_view magic, std::uint32_t width, std::uint32_t height,
                    std::uint32_t pixelPartSize, std::uint32_t maskSize) {
  CgHeader header{};
  WriteMagic(header, magic);
  header.width = static_cast<std::uint16_t>(width);
  header.height = static_cast<std::uint16_t>(height);
  header.pixelPartSize = pixelPartSize;
  header.maskSize = maskSize;
  return header;
}

// The 84-byte block of a decoded surface: header, info header, 4 spare bytes.
std::unique_ptr<std::byte[]> MakeDecodedBlock(const CgHeader& header,
                                              const BitmapInfoHeader& info) {
  auto block = std::make_unique<std::byte[]>(kDecodedBlockSize);
  std::memcpy(block.get(), &header, sizeof header);
  std::memcpy(block.get() + sizeof header, &info, sizeof info);
  return block;
}

// Expects a surface that was just released, as name and dibSection are left alone. The pointers
// lead into heap storage, so they stay valid when the surface itself is moved.
void AttachDecodedBlock(ImageSurface& surface, std::unique_ptr<std::byte[]> block,
                        std::unique_ptr<GdipPlanes> planes) {
  surface.block = std::move(block);
  surface.blockSize = kDecodedBlockSize;
  surface.header = reinterpret_cast<CgHeader*>(surface.block.get());
  surface.infoHeader = reinterpret_cast<BitmapInfoHeader*>(surface.block.get() + sizeof(CgHeader));
  surface.gdipPlanes = std::move(planes);
  surface.pixels = surface.gdipPlanes->colour.data();
  surface.mask = surface.gdipPlanes->mask.empty() ? nullptr : surface.gdipPlanes->mask.data();
}

}  // namespace

void ReleaseSurface(ImageSurface& surface) {
  surface.name.clear();
  surface.block.reset();
  surface.blockSize = 0;
  surface.infoHeader = nullptr;
  surface.pixels = nullptr;
  surface.header = nullptr;
  surface.mask = nullptr;
  surface.dibSection.reset();
  surface.gdipPlanes.reset();
}

bool CreatePackedSurface(ImageSurface& surface, std::uint32_t width, std::uint32_t height,
                         bool withMask) {
  // Releasing comes before the size check, so that a refusal leaves the surface empty too.
  ReleaseSurface(surface);
  if (!FitsPictureSide(width, height)) return false;
  const std::size_t pixelBytes = RowStride(width) * height;
  const std::size_t maskBytes = withMask ? std::size_t{width} * height : 0;
  // The 4 spare bytes lie between pixels and mask and are also counted in the header's
  // pixelPartSize, so both sums must change together.
  const std::size_t size = sizeof(CgHeader) + sizeof(BitmapInfoHeader) + pixelBytes + 4 + maskBytes;
  auto block = std::make_unique<std::byte[]>(size);
  const CgHeader header =
      MakeHeader(kCg00Magic, width, height,
                 static_cast<std::uint32_t>(sizeof(BitmapInfoHeader) + pixelBytes + 4),
                 static_cast<std::uint32_t>(maskBytes));
  const BitmapInfoHeader info = MakeInfoHeader(width, height);
  std::memcpy(block.get(), &header, sizeof header);
  std::memcpy(block.get() + sizeof header, &info, sizeof info);
  AttachPackedBlock(surface, std::move(block), size);
  return true;
}

// Checks nothing: the caller must have bounded the sides and sized the planes, since the header
// sizes are computed from width and height and not from the vectors.
void AdoptGdipPlanes(ImageSurface& surface, std::uint32_t width, std::uint32_t height,
                     std::vector<std::uint8_t> colour, std::vector<std::uint8_t> mask) {
  ReleaseSurface(surface);
  const auto planeBytes = static_cast<std::uint32_t>(RowStride(width) * height);
  const CgHeader header =
      MakeHeader(kCg01Magic, width, height, planeBytes, mask.empty() ? 0 : planeBytes);
  auto planes = std::make_unique<GdipPlanes>();
  planes->colour = std::move(colour);
  planes->mask = std::move(mask);
  AttachDecodedBlock(surface, MakeDecodedBlock(header, MakeInfoHeader(width, height)),
                     std::move(planes));
}

bool CreateGdipSurface(ImageSurface& surface, std::uint32_t width, std::uint32_t height,
                       bool withMask) {
  ReleaseSurface(surface);
  if (!FitsPictureSide(width, height)) return false;
  const std::size_t planeBytes = RowStride(width) * height;
  AdoptGdipPlanes(surface, width, height, std::vector<std::uint8_t>(planeBytes),
                  withMask ? std::vector<std::uint8_t>(planeBytes) : std::vector<std::uint8_t>());
  return true;
}

bool CreateDibSurface(ImageSurface& surface, std::uint32_t width, std::uint32_t height) {
  ReleaseSurface(surface);
  if (!FitsPictureSide(width, height)) return false;
  const std::size_t pixelBytes = RowStride(width) * height;
  auto dib = std::make_unique<DibSection>();
  dib->info = MakeInfoHeader(width, height);
  dib->bits = std::make_unique<std::uint8_t[]>(pixelBytes);
  const CgHeader header =
      MakeHeader(kCg00Magic, width, height, static_cast<std::uint32_t>(pixelBytes), 0);
  surface.block = std::make_unique<std::byte[]>(sizeof header);
  std::memcpy(surface.block.get(), &header, sizeof header);
  surface.blockSize = sizeof header;
  surface.header = reinterpret_cast<CgHeader*>(surface.block.get());
  // Both pointers are taken before dib is moved below; the move hands over ownership but leaves
  // the DibSection where it is, so they stay valid.
  surface.infoHeader = &dib->info;
  surface.pixels = dib->bits.get();
  surface.dibSection = std::move(dib);
  return true;
}

void CloneSurface(ImageSurface& destination, const ImageSurface& source) {
  // Without this return the release below would destroy the source.
  if (&destination == &source) return;
  ReleaseSurface(destination);
  if (!IsLoaded(source) || IsScreenBufferSurface(source)) return;
  auto block = std::make_unique<std::byte[]>(source.blockSize);
  std::memcpy(block.get(), source.block.get(), source.blockSize);
  if (IsDecodedSurface(source)) {
    // Copying GdipPlanes copies both vectors, and the attach aims the new pointers at the copies,
    // so the two surfaces share no storage.
    AttachDecodedBlock(destination, std::move(block),
                       std::make_unique<GdipPlanes>(*source.gdipPlanes));
  } else {
    AttachPackedBlock(destination, std::move(block), source.blockSize);
  }
  destination.name = source.name;
}

void AddOpaqueMask(ImageSurface& surface) {
  if (!IsLoaded(surface) || !IsDecodedSurface(surface) || HasMask(surface)) return;
  auto& planes = *surface.gdipPlanes;
  // The mask has the colour plane's layout, so all three bytes of a pixel become 255. The pointer
  // is taken after the assignment, which allocates the storage, and maskSize must follow because
  // FillSurfaceMask uses it as its byte count.
  planes.mask.assign(planes.colour.size(), 255);
  surface.mask = planes.mask.empty() ? nullptr : planes.mask.data();
  surface.header->maskSize = static_cast<std::uint32_t>(planes.mask.size());
}

bool FillSurfaceMask(ImageSurface& surface, std::uint8_t value) {
  if (!IsLoaded(surface) || !HasMask(surface)) return false;
  std::memset(surface.mask, value, surface.header->maskSize);
  return true;
}

// Right and bottom are exclusive. A rectangle wholly outside the picture writes nothing and still
// gives true. The colour goes in lowest byte first: 0x112233 is stored as 33 22 11, which is blue,
// green, red.
bool FillSurfaceRect(ImageSurface& surface, const Rect& rect, std::uint32_t colour) {
  if (!IsLoaded(surface)) return false;
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, StoredWidth(surface));
  const int bottom = std::min(rect.bottom, StoredHeight(surface));
  const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(colour),
                               static_cast<std::uint8_t>(colour >> 8),
                               static_cast<std::uint8_t>(colour >> 16)};
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* p = PixelRow(surface, y) + 3 * left;
    for (int x = left; x < right; ++x, p += 3) std::memcpy(p, bgr, 3);
  }
  return true;
}

// The unsigned comparison catches negative positions too: x = -1 becomes 4294967295, which is
// beyond any width. In a picture 10 rows high, y = 0 leads to memory row 9.
std::uint8_t* GetPixelAddress(const ImageSurface& surface, int x, int y) {
  if (!IsLoaded(surface)) return nullptr;
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(StoredWidth(surface)) ||
      static_cast<unsigned>(y) >= static_cast<unsigned>(StoredHeight(surface))) {
    return nullptr;
  }
  return PixelRow(surface, y) + 3 * static_cast<std::size_t>(x);
}

// GetPixelAddress serves as the range check. For x = 5 the value lies 15 bytes into the row of a
// decoded mask and 5 bytes into that of a packed one.
std::uint8_t* GetMaskAddress(const ImageSurface& surface, int x, int y) {
  if (!HasMask(surface) || GetPixelAddress(surface, x, y) == nullptr) return nullptr;
  return MaskRow(surface, y) + MaskStep(surface) * static_cast<std::size_t>(x);
}

// A value of 0 can mean transparent or no mask value at all; only the returned address tells them
// apart, so callers of GetMaskValue cannot.
std::uint8_t* ReadMaskValue(const ImageSurface& surface, int x, int y, std::uint8_t& value) {
  std::uint8_t* address = GetMaskAddress(surface, x, y);
  value = address ? *address : 0;
  return address;
}

std::uint8_t GetMaskValue(const ImageSurface& surface, int x, int y) {
  std::uint8_t value = 0;
  ReadMaskValue(surface, x, y, value);
  return value;
}

}  // namespace ruvo
