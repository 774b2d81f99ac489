// Small writers of the picture, mask and payload files the loaders read, for tests and benchmarks.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "base/project_keys.h"
#include "graphics/cg_header.h"

namespace ruvo::testing {

using Bytes = std::vector<std::uint8_t>;

struct Bgr {
  std::uint8_t b = 0, g = 0, r = 0;
  bool operator==(const Bgr&) const = default;
};

// A picture with rows top first, and an optional mask of one value a pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Bgr> pixels;
  std::vector<std::uint8_t> mask;
  Bgr At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  bool operator==(const Picture&) const = default;
};

// A picture whose every pixel differs from its neighbours.
inline Picture Gradient(int width, int height, bool withMask) {
  Picture p{width, height, {}, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      p.pixels.push_back({static_cast<std::uint8_t>(x * 7 + y),
                          static_cast<std::uint8_t>(y * 11 + 3),
                          static_cast<std::uint8_t>(x * 5 + y * 3 + 40)});
      if (withMask) p.mask.push_back(static_cast<std::uint8_t>((x * 37 + y * 53) & 0xFF));
    }
  }
  return p;
}

inline void PutU16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(Bytes& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}
inline void Append(Bytes& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Run-length codes over elements of `elementSize` bytes: repeat runs for two or more equal
// elements, literal runs otherwise, at most 0x7FFF elements a run.
inline Bytes EncodeRuns(std::span<const std::uint8_t> data, std::size_t elementSize) {
  Bytes out;
  const std::size_t count = data.size() / elementSize;
  const auto same = [&](std::size_t a, std::size_t b) {
    return std::memcmp(&data[a * elementSize], &data[b * elementSize], elementSize) == 0;
  };
  std::size_t i = 0;
  while (i < count) {
    std::size_t n = 1;
    while (i + n < count && n < 0x7FFF && same(i, i + n)) ++n;
    if (n >= 2) {
      PutU16(out, static_cast<std::uint32_t>(n));
      Append(out, data.subspan(i * elementSize, elementSize));
    } else {
      while (i + n < count && n < 0x7FFF && !(i + n + 1 < count && same(i + n, i + n + 1))) ++n;
      PutU16(out, 0x8000 | static_cast<std::uint32_t>(n));
      Append(out, data.subspan(i * elementSize, n * elementSize));
    }
    i += n;
  }
  return out;
}

// Pixels and mask in memory order: bottom row first, no padding.
inline Bytes BottomUpPixels(const Picture& p) {
  Bytes out;
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) {
      const Bgr c = p.At(x, y);
      out.insert(out.end(), {c.b, c.g, c.r});
    }
  }
  return out;
}
inline Bytes BottomUpMask(const Picture& p) {
  Bytes out;
  for (int y = p.height - 1; y >= 0; --y) {
    out.insert(out.end(), p.mask.begin() + y * p.width, p.mask.begin() + (y + 1) * p.width);
  }
  return out;
}

// The two headers of a "RUVOCG00" file for a w x h stored block, as the format defines them.
struct Cg00Headers {
  CgHeader header{};
  BitmapInfoHeader info{};
};
inline Cg00Headers MakeCg00Headers(std::uint32_t width, std::uint32_t height, bool withMask) {
  Cg00Headers h;
  WriteMagic(h.header, kCg00Magic);
  h.header.width = static_cast<std::uint16_t>(width);
  h.header.height = static_cast<std::uint16_t>(height);
  h.header.pixelPartSize = static_cast<std::uint32_t>(40 + RowStride(width) * height + 4);
  h.header.maskSize = withMask ? width * height : 0;
  h.info = MakeInfoHeader(width, height);
  return h;
}

inline Bytes AssembleCg00(const Cg00Headers& h, std::span<const std::uint8_t> pixelStream,
                          std::span<const std::uint8_t> maskStream) {
  constexpr std::size_t kHeadersSize = sizeof h.header + sizeof h.info;
  Bytes out(kHeadersSize + pixelStream.size() + maskStream.size());
  std::memcpy(out.data(), &h.header, sizeof h.header);
  std::memcpy(out.data() + sizeof h.header, &h.info, sizeof h.info);
  const auto streams =
      std::copy(pixelStream.begin(), pixelStream.end(), out.begin() + kHeadersSize);
  std::copy(maskStream.begin(), maskStream.end(), streams);
  return out;
}

inline Bytes EncodeCg00(const Picture& p) {
  const Bytes pixels = BottomUpPixels(p);
  const Bytes mask = p.mask.empty() ? Bytes{} : EncodeRuns(BottomUpMask(p), 1);
  return AssembleCg00(MakeCg00Headers(p.width, p.height, !p.mask.empty()), EncodeRuns(pixels, 3),
                      mask);
}

inline Bytes EncodeMsk0(int width, int height, std::span<const std::uint8_t> bottomUpValues) {
  Bytes out{'R', 'U', 'V', 'O', 'M', 'S', 'K', '0', '0', 0};
  PutU16(out, static_cast<std::uint32_t>(width));
  PutU16(out, static_cast<std::uint32_t>(height));
  Append(out, EncodeRuns(bottomUpValues, 1));
  return out;
}

// A "RUVOCG01" file around two payloads (the mask payload may be empty), heads scrambled.
inline Bytes EncodeCg01(Bytes picture, Bytes mask) {
  keys::ScrambleCg01Head(picture);
  keys::ScrambleCg01Head(mask);
  Bytes out{'R', 'U', 'V', 'O', 'C', 'G', '0', '1'};
  PutU32(out, static_cast<std::uint32_t>(picture.size()));
  PutU32(out, static_cast<std::uint32_t>(mask.size()));
  Append(out, picture);
  Append(out, mask);
  return out;
}

// An 8-bit PNG of the picture's colours, rows top first; with `alpha`, an alpha channel of those
// values.
inline Bytes EncodePng(const Picture& p, std::span<const std::uint8_t> alpha = {}) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.width);
  image.height = static_cast<png_uint_32>(p.height);
  image.format = alpha.empty() ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
  Bytes rows;
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    rows.insert(rows.end(), {p.pixels[i].b, p.pixels[i].g, p.pixels[i].r});
    if (!alpha.empty()) rows.push_back(alpha[i]);
  }
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr);
  Bytes out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// A 24-bit bottom-up BMP of the picture.
inline Bytes EncodeBmp(const Picture& p) {
  const std::uint32_t stride = (3 * p.width + 3) & ~3u;
  Bytes out{'B', 'M'};
  PutU32(out, 54 + stride * p.height);
  PutU32(out, 0);
  PutU32(out, 54);
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(p.width));
  PutU32(out, static_cast<std::uint32_t>(p.height));
  PutU16(out, 1);
  PutU16(out, 24);
  for (int i = 0; i < 6; ++i) PutU32(out, 0);
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) {
      const Bgr c = p.At(x, y);
      out.insert(out.end(), {c.b, c.g, c.r});
    }
    out.resize(out.size() + (stride - 3 * p.width), 0);
  }
  return out;
}

}  // namespace ruvo::testing
