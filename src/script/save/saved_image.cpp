/*
 * Writes pictures to the save stream and reads them back, either as a packed block behind its size
 * or as the raw planes of a decoded surface. WriteSavedImageBlock puts a form byte in front, and
 * ReadSavedImageBlock uses it to choose the matching reader. Surfaces that are not already packed
 * pass through PackSurface on the sized path. Readers empty the target first and mark the stream
 * failed when the contents do not fit.
 */
#include "script/save/saved_image.h"

#include <cstring>
#include <span>
#include <vector>

#include "graphics/image_loader.h"

namespace ruvo {
namespace {

std::span<const std::uint8_t> BlockBytes(const ImageSurface& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.block.get()), s.blockSize};
}

}  // namespace

bool PackSurface(const ImageSurface& surface, ImageSurface& packed) {
  // The target is emptied before the source is looked at, so the two must be different surfaces.
  ReleaseSurface(packed);
  if (!IsLoaded(surface)) return false;
  const int w = StoredWidth(surface);
  const int h = StoredHeight(surface);
  if (!CreatePackedSurface(packed, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                           HasMask(surface))) {
    return false;
  }
  std::memcpy(packed.header->magic, kCg00Magic.data(), kMagicSize);
  packed.header->originX = surface.header->originX;
  packed.header->originY = surface.header->originY;
  packed.header->overhangX = surface.header->overhangX;
  packed.header->overhangY = surface.header->overhangY;
  // One copy moves the whole colour plane, which relies on both surfaces having the same row
  // stride.
  std::memcpy(packed.pixels, surface.pixels, Stride(surface) * static_cast<std::size_t>(h));
  if (HasMask(surface)) {
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* from = MaskRow(surface, y);
      std::uint8_t* to = MaskRow(packed, y);
      const std::size_t step = MaskStep(surface);
      // The packed mask has one byte per pixel; with a source step of 3, pixel 2 comes from byte
      // 6.
      for (int x = 0; x < w; ++x) to[x] = from[x * step];
    }
  }
  return true;
}

void WriteSizedPackedBlock(SaveWriter& out, const ImageSurface& surface) {
  if (!IsLoaded(surface)) {
    out.U32(0);
    return;
  }
  // A block that already carries the packed magic is written as it stands, without a copy.
  if (!IsDecodedSurface(surface) && !IsScreenBufferSurface(surface) &&
      HasMagic(*surface.header, kCg00Magic)) {
    out.U32(static_cast<std::uint32_t>(surface.blockSize));
    out.Bytes(BlockBytes(surface));
    return;
  }
  ImageSurface packed;
  if (!PackSurface(surface, packed)) {
    // A failed packing is stored like an empty surface, so the stream stays readable.
    out.U32(0);
    return;
  }
  out.U32(static_cast<std::uint32_t>(packed.blockSize));
  out.Bytes(BlockBytes(packed));
}

bool ReadSizedPackedBlock(SaveReader& in, ImageSurface& surface) {
  ReleaseSurface(surface);
  const std::uint32_t n = in.U32();
  // A size of 0 means an empty picture only while the stream is still good.
  if (n == 0) return in.Ok();
  const auto block = in.Take(n);
  if (!in.Ok()) return false;
  if (!LoadCg00Block(surface, block)) {
    in.Fail();
    return false;
  }
  return true;
}

void WriteSavedImageBlock(SaveWriter& out, const ImageSurface& surface) {
  if (IsDecodedSurface(surface)) {
    out.U8(kSavedDecodedForm);
    const auto head = BlockBytes(surface);
    out.Bytes(head.first(std::min(head.size(), kDecodedBlockHead)));
    // Pads the head to its fixed length, because the reader takes exactly that many bytes: a
    // 60-byte block is followed by 24 zeros.
    out.Zeros(kDecodedBlockHead - std::min(head.size(), kDecodedBlockHead));
    out.Bytes({surface.pixels, surface.header->pixelPartSize});
    if (surface.header->maskSize != 0) out.Bytes({surface.mask, surface.header->maskSize});
    return;
  }
  out.U8(kSavedPackedForm);
  WriteSizedPackedBlock(out, surface);
}

bool ReadSavedImageBlock(SaveReader& in, ImageSurface& surface) {
  ReleaseSurface(surface);
  const std::uint8_t form = in.U8();
  if (form == kSavedPackedForm) return ReadSizedPackedBlock(in, surface);
  if (form != kSavedDecodedForm) {
    in.Fail();
    return false;
  }
  const auto head = in.Take(kDecodedBlockHead);
  if (!in.Ok()) return false;
  CgHeader header;
  BitmapInfoHeader info;
  std::memcpy(&header, head.data(), sizeof header);
  std::memcpy(&info, head.data() + sizeof header, sizeof info);
  // The planes of a decoded surface: 24-bit rows for the colours and, when present, the mask.
  if (info.width <= 0 || info.height <= 0 ||
      static_cast<std::uint32_t>(info.width) > kMaxPictureSide ||
      static_cast<std::uint32_t>(info.height) > kMaxPictureSide) {
    in.Fail();
    return false;
  }
  const auto w = static_cast<std::uint32_t>(info.width);
  const auto h = static_cast<std::uint32_t>(info.height);
  // The side limits checked above bound this product, and the stored sizes must equal it before
  // any plane is taken.
  const std::size_t planeBytes = RowStride(w) * h;
  if (header.pixelPartSize != planeBytes ||
      (header.maskSize != 0 && header.maskSize != planeBytes)) {
    in.Fail();
    return false;
  }
  const auto colour = in.Take(planeBytes);
  // Without a mask the stored size is 0, so this takes nothing and the surface is given an empty
  // mask plane.
  const auto mask = in.Take(header.maskSize);
  if (!in.Ok()) return false;
  AdoptGdipPlanes(surface, w, h, {colour.begin(), colour.end()}, {mask.begin(), mask.end()});
  // Only the origin and overhang are carried over from the stored header; its sizes served just
  // for the check.
  surface.header->originX = header.originX;
  surface.header->originY = header.originY;
  surface.header->overhangX = header.overhangX;
  surface.header->overhangY = header.overhangY;
  return true;
}

}  // namespace ruvo
