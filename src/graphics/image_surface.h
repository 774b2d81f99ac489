// In-memory pictures. Every picture is an ImageSurface: a block that begins with the CgHeader,
// 24-bit blue-green-red pixels in rows of RowStride(width) bytes, bottom row first, and an optional
// mask plane (255 opaque, 0 transparent). Three kinds share that pixel layout:
// - packed: one block holding header, info header, pixels, 4 spare bytes and an 8-bit mask of
//   width bytes a row (the Cg00Block layout, stored raw in save files);
// - decoded ("RUVOCG01"): an 84-byte block (header, info header, spare) and separate colour and
// mask
//   planes, the mask plane 24-bit with the value in its blue byte; pictures decoded from image
//   files and pictures the transform renderer draws;
// - screen buffer: a 40-byte block (the header only) and a colour plane without mask; screen
//   buffers and text canvases.
// A surface owns its storage; it is empty (no block) or loaded. Positions (x, y) count y from the
// top.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/cg_header.h"
#include "graphics/rect.h"

namespace ruvo {

struct DibSection {
  BitmapInfoHeader info{};
  std::unique_ptr<std::uint8_t[]> bits;
};

struct GdipPlanes {
  std::vector<std::uint8_t> colour;
  std::vector<std::uint8_t> mask;  // empty without a mask
};

struct ImageSurface {
  std::string name;  // file name of a loaded picture; empty for generated pictures
  std::unique_ptr<std::byte[]> block;
  std::size_t blockSize = 0;
  BitmapInfoHeader* infoHeader = nullptr;
  std::uint8_t* pixels = nullptr;  // memory row 0: the bottom row of the picture
  CgHeader* header = nullptr;      // the start of `block`
  std::uint8_t* mask = nullptr;
  std::unique_ptr<DibSection> dibSection;  // screen-buffer surfaces only
  std::unique_ptr<GdipPlanes> gdipPlanes;  // decoded surfaces only

  ImageSurface() = default;
  ImageSurface(ImageSurface&&) = default;
  ImageSurface& operator=(ImageSurface&&) = default;
  ImageSurface(const ImageSurface&) = delete;
  ImageSurface& operator=(const ImageSurface&) = delete;
};

// One script CG buffer: the name of the file its picture came from (empty for an empty buffer) and
// the picture.
struct CgBuffer {
  std::array<char, 260> name{};
  ImageSurface image;
};

inline bool IsLoaded(const ImageSurface& s) { return s.block != nullptr; }
inline bool HasMask(const ImageSurface& s) { return s.mask != nullptr; }
inline bool IsDecodedSurface(const ImageSurface& s) { return s.gdipPlanes != nullptr; }
inline bool IsScreenBufferSurface(const ImageSurface& s) { return s.dibSection != nullptr; }
// Size of the stored pixel block (0 when empty).
inline int StoredWidth(const ImageSurface& s) { return s.infoHeader ? s.infoHeader->width : 0; }
inline int StoredHeight(const ImageSurface& s) { return s.infoHeader ? s.infoHeader->height : 0; }
inline std::size_t Stride(const ImageSurface& s) {
  return RowStride(static_cast<std::size_t>(StoredWidth(s)));
}
// First pixel of row y (counted from the top); y must lie inside the stored block.
inline std::uint8_t* PixelRow(const ImageSurface& s, int y) {
  return s.pixels + Stride(s) * static_cast<std::size_t>(StoredHeight(s) - 1 - y);
}
// Mask planes: bytes from one pixel's mask value to the next (1 packed, 3 decoded), and of a row.
inline std::size_t MaskStep(const ImageSurface& s) { return IsDecodedSurface(s) ? 3 : 1; }
inline std::size_t MaskRowStride(const ImageSurface& s) {
  return IsDecodedSurface(s) ? Stride(s) : static_cast<std::size_t>(StoredWidth(s));
}
inline std::uint8_t* MaskRow(const ImageSurface& s, int y) {
  return s.mask + MaskRowStride(s) * static_cast<std::size_t>(StoredHeight(s) - 1 - y);
}

// Creators release what the surface held and give it a picture of width x height whose pixels and
// mask are all 0. They refuse (false, surface empty) a side over kMaxPictureSide.
bool CreatePackedSurface(ImageSurface& surface, std::uint32_t width, std::uint32_t height,
                         bool withMask);
bool CreateGdipSurface(ImageSurface& surface, std::uint32_t width, std::uint32_t height,
                       bool withMask);
bool CreateDibSurface(ImageSurface& surface, std::uint32_t width, std::uint32_t height);
// Builds a decoded surface around planes of the stored size (colour: RowStride(width) x height
// bytes; mask: the same or empty). Used by the loaders and the transform renderer.
void AdoptGdipPlanes(ImageSurface& surface, std::uint32_t width, std::uint32_t height,
                     std::vector<std::uint8_t> colour, std::vector<std::uint8_t> mask);

void ReleaseSurface(ImageSurface& surface);
// An independent copy of a packed or decoded source; a screen-buffer source leaves the destination
// empty.
void CloneSurface(ImageSurface& destination, const ImageSurface& source);
// A decoded surface without mask gets an opaque one; anything else is left as it is.
void AddOpaqueMask(ImageSurface& surface);
bool FillSurfaceMask(ImageSurface& surface, std::uint8_t value);
// Fills the part of `rect` inside the stored block with colour 0x00RRGGBB; false only when empty.
bool FillSurfaceRect(ImageSurface& surface, const Rect& rect, std::uint32_t colour);

std::uint8_t* GetPixelAddress(const ImageSurface& surface, int x, int y);
std::uint8_t* GetMaskAddress(const ImageSurface& surface, int x, int y);
// As GetMaskAddress, also storing the value (0 when there is none).
std::uint8_t* ReadMaskValue(const ImageSurface& surface, int x, int y, std::uint8_t& value);
std::uint8_t GetMaskValue(const ImageSurface& surface, int x, int y);

}  // namespace ruvo
