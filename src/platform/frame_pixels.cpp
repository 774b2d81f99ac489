#include "platform/frame_pixels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/cpu_features.h"

namespace ruvo::platform {

Rect IntersectRects(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return IsEmptyRect(r) ? Rect{} : r;
}

Rect UniteRects(const Rect& a, const Rect& b) {
  if (IsEmptyRect(a)) return IsEmptyRect(b) ? Rect{} : b;
  if (IsEmptyRect(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

bool IsEmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

namespace {

// One row of `count` pixels: blue, green, red bytes into 0x00RRGGBB texels.
void WidenRowScalar(const std::uint8_t* src, std::uint32_t* dst, int count) {
  for (int x = 0; x < count; ++x, src += 3) {
    dst[x] = static_cast<std::uint32_t>(src[0]) | static_cast<std::uint32_t>(src[1]) << 8 |
             static_cast<std::uint32_t>(src[2]) << 16;
  }
}

// Four pixels of the 16 bytes loaded (the first 12 used) into four texels, the fourth byte 0.
__attribute__((target("ssse3"))) inline __m128i WidenFour(__m128i bytes) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  return _mm_shuffle_epi8(bytes, spread);
}

// Sixteen pixels a step from three 16-byte loads; the rest pixel by pixel.
__attribute__((target("ssse3"))) void WidenRowSsse3(const std::uint8_t* src, std::uint32_t* dst,
                                                    int count) {
  int x = 0;
  for (; x + 16 <= count; x += 16, src += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    __m128i* out = reinterpret_cast<__m128i*>(dst + x);
    _mm_storeu_si128(out, WidenFour(a));
    _mm_storeu_si128(out + 1, WidenFour(_mm_alignr_epi8(b, a, 12)));
    _mm_storeu_si128(out + 2, WidenFour(_mm_alignr_epi8(c, b, 8)));
    _mm_storeu_si128(out + 3, WidenFour(_mm_srli_si128(c, 4)));
  }
  WidenRowScalar(src, dst + x, count - x);
}

// The first 24 bytes of `bytes` (eight pixels) into eight texels: spread over the two 128-bit
// halves, four pixels each, and shuffled there.
__attribute__((target("avx2"))) inline void StoreEight(std::uint32_t* dst, __m256i bytes) {
  const __m256i halves = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                          1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                      _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, halves), spread));
}

// Eight pixels a step from a 32-byte load, which reads 8 bytes past them; the last steps of the
// row read their 24 bytes as 16 and 8, and the last pixels, fewer than eight, go one by one.
__attribute__((target("avx2"))) void WidenRowAvx2(const std::uint8_t* src, std::uint32_t* dst,
                                                  int count) {
  int x = 0;
  for (; x + 11 <= count; x += 8, src += 24)
    StoreEight(dst + x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)));
  for (; x + 8 <= count; x += 8, src += 24) {
    StoreEight(dst + x,
               _mm256_inserti128_si256(
                   _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src))),
                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 16)), 1));
  }
  WidenRowScalar(src, dst + x, count - x);
}

}  // namespace

void CopyFrameArea(const FrameView& frame, const Rect& area, const XrgbTarget& target) {
  const Rect r = IntersectRects(IntersectRects(area, {0, 0, frame.width, frame.height}),
                                {0, 0, target.width, target.height});
  const auto widen = HasAvx2() ? WidenRowAvx2 : HasSsse3() ? WidenRowSsse3 : WidenRowScalar;
  const auto row = [&](int y) {
    widen(frame.pixels + frame.stride * y + 3 * r.left, target.Row(y) + r.left, r.Width());
  };
  // Rows in the order they lie in memory, which the processor reads ahead best.
  if (frame.stride < 0) {
    for (int y = r.bottom - 1; y >= r.top; --y) row(y);
  } else {
    for (int y = r.top; y < r.bottom; ++y) row(y);
  }
}

void FillXrgb(const XrgbTarget& target, const Rect& area, std::uint32_t rgb) {
  const Rect r = IntersectRects(area, {0, 0, target.width, target.height});
  for (int y = r.top; y < r.bottom; ++y)
    std::fill(target.Row(y) + r.left, target.Row(y) + r.right, rgb);
}

void FillAround(const XrgbTarget& target, const Rect& clip, const Rect& dest, std::uint32_t rgb) {
  FillXrgb(target, {clip.left, clip.top, clip.right, std::min(dest.top, clip.bottom)}, rgb);
  FillXrgb(target, {clip.left, std::max(dest.bottom, clip.top), clip.right, clip.bottom}, rgb);
  const int bandTop = std::max(dest.top, clip.top);
  const int bandBottom = std::min(dest.bottom, clip.bottom);
  FillXrgb(target, {clip.left, bandTop, std::min(dest.left, clip.right), bandBottom}, rgb);
  FillXrgb(target, {std::max(dest.right, clip.left), bandTop, clip.right, bandBottom}, rgb);
}

std::vector<std::uint8_t> ToBgrRows(const XrgbPicture& picture) {
  std::vector<std::uint8_t> bytes(3 * picture.texels.size());
  std::uint8_t* out = bytes.data();
  for (const std::uint32_t texel : picture.texels) {
    *out++ = texel & 0xFF;
    *out++ = texel >> 8 & 0xFF;
    *out++ = texel >> 16 & 0xFF;
  }
  return bytes;
}

void CopyXrgb(const XrgbPicture& picture, const Rect& source, const XrgbTarget& target, int x,
              int y, const Rect& clip) {
  const Rect src = IntersectRects(source, {0, 0, picture.width, picture.height});
  // Where the clipped source lands, cut to the target and the clip.
  const Rect placed{x + src.left - source.left, y + src.top - source.top, 0, 0};
  Rect dst{placed.left, placed.top, placed.left + src.Width(), placed.top + src.Height()};
  dst = IntersectRects(IntersectRects(dst, clip), {0, 0, target.width, target.height});
  const int dx = src.left - placed.left;
  const int dy = src.top - placed.top;
  for (int row = dst.top; row < dst.bottom; ++row) {
    std::memcpy(target.Row(row) + dst.left, picture.Row(row + dy) + dst.left + dx,
                sizeof(std::uint32_t) * dst.Width());
  }
}

namespace {

// Weights are fractions of 1 << kWeightBits; two passes of 12 bits keep every sum inside 32 bits.
constexpr int kWeightBits = 12;
constexpr std::uint32_t kWeightOne = 1u << kWeightBits;

struct Tap {
  int index;
  std::uint32_t weight;
};

// The source pixels each target pixel of one axis covers. Target pixel i covers [i*sw, (i+1)*sw) in
// units where source pixel j spans [j*dw, (j+1)*dw); weights are the overlaps over sw.
struct AxisTaps {
  std::vector<int> first;  // first tap of target pixel i, size dw + 1
  std::vector<Tap> taps;

  AxisTaps(int sourceStart, int sourceLength, int destLength, int sourceLimit) {
    first.reserve(destLength + 1);
    const std::int64_t sw = sourceLength;
    const std::int64_t dw = destLength;
    for (std::int64_t i = 0; i < dw; ++i) {
      first.push_back(static_cast<int>(taps.size()));
      const std::int64_t from = i * sw;
      const std::int64_t to = (i + 1) * sw;
      std::uint32_t given = 0;
      for (std::int64_t j = from / dw; j * dw < to; ++j) {
        const std::int64_t overlap = std::min((j + 1) * dw, to) - std::max(j * dw, from);
        const auto weight = static_cast<std::uint32_t>(overlap * kWeightOne / sw);
        const int index = std::clamp(static_cast<int>(sourceStart + j), 0, sourceLimit - 1);
        taps.push_back({index, weight});
        given += weight;
      }
      // The rounding remainder goes to the tap with the largest share.
      auto largest =
          std::max_element(taps.begin() + first.back(), taps.end(),
                           [](const Tap& a, const Tap& b) { return a.weight < b.weight; });
      largest->weight += kWeightOne - given;
    }
    first.push_back(static_cast<int>(taps.size()));
  }
};

}  // namespace

void StretchXrgb(const XrgbPicture& picture, const Rect& source, const XrgbTarget& target,
                 const Rect& dest, const Rect& clip) {
  if (IsEmptyRect(source) || IsEmptyRect(dest) || picture.width <= 0 || picture.height <= 0) return;
  const Rect out = IntersectRects(IntersectRects(dest, clip), {0, 0, target.width, target.height});
  if (IsEmptyRect(out)) return;
  const AxisTaps columns(source.left, source.Width(), dest.Width(), picture.width);
  const AxisTaps rows(source.top, source.Height(), dest.Height(), picture.height);

  // The source columns the written target columns read.
  const int colFrom = out.left - dest.left;
  const int colTo = out.right - dest.left;
  const int srcFirst = columns.taps[columns.first[colFrom]].index;
  const int srcLast = columns.taps[columns.first[colTo] - 1].index;
  std::vector<std::uint32_t> sums(3 * static_cast<std::size_t>(srcLast - srcFirst + 1));

  for (int y = out.top; y < out.bottom; ++y) {
    const int i = y - dest.top;
    std::fill(sums.begin(), sums.end(), 0);
    for (int t = rows.first[i]; t < rows.first[i + 1]; ++t) {
      const std::uint32_t* src = picture.Row(rows.taps[t].index);
      const std::uint32_t w = rows.taps[t].weight;
      for (int c = srcFirst; c <= srcLast; ++c) {
        std::uint32_t* sum = &sums[3 * static_cast<std::size_t>(c - srcFirst)];
        const std::uint32_t px = src[c];
        sum[0] += (px & 0xFF) * w;
        sum[1] += (px >> 8 & 0xFF) * w;
        sum[2] += (px >> 16 & 0xFF) * w;
      }
    }
    std::uint32_t* dst = target.Row(y);
    for (int x = out.left; x < out.right; ++x) {
      const int k = x - dest.left;
      std::uint32_t b = 0, g = 0, r = 0;
      for (int t = columns.first[k]; t < columns.first[k + 1]; ++t) {
        const std::uint32_t* sum =
            &sums[3 * static_cast<std::size_t>(columns.taps[t].index - srcFirst)];
        const std::uint32_t w = columns.taps[t].weight;
        b += sum[0] * w;
        g += sum[1] * w;
        r += sum[2] * w;
      }
      constexpr int shift = 2 * kWeightBits;
      constexpr std::uint32_t half = 1u << (shift - 1);
      dst[x] = std::min<std::uint32_t>((b + half) >> shift, 255) |
               std::min<std::uint32_t>((g + half) >> shift, 255) << 8 |
               std::min<std::uint32_t>((r + half) >> shift, 255) << 16;
    }
  }
}

namespace {

// Where one axis of the target samples the source: the two source pixels and the weight of the
// second in 1/256.
struct LinearTap {
  int first;
  int second;
  std::uint32_t weight;
};

// Target pixel i of `destLength` stretched from `sourceLength` pixels at `sourceStart`; the source
// pixels are held to [low, high].
LinearTap LinearTapAt(int i, int sourceStart, int sourceLength, int destLength, int low, int high) {
  // The centre of target pixel i, in source pixels from the centre of the first, as 16.16.
  const std::int64_t at = (2 * static_cast<std::int64_t>(i) + 1) * sourceLength * 65536 /
                              (2 * static_cast<std::int64_t>(destLength)) -
                          32768;
  const int whole = sourceStart + static_cast<int>(at >> 16);  // rounds down, also below zero
  return {std::clamp(whole, low, high), std::clamp(whole + 1, low, high),
          static_cast<std::uint32_t>(at & 0xFFFF) >> 8};
}

// a and b mixed, b weighing `weight` / 256; both channel pairs at once.
std::uint32_t MixXrgb(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t redBlue =
      ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight + 0x800080) >> 8 & 0xFF00FF;
  const std::uint32_t green = ((a & 0xFF00) * keep + (b & 0xFF00) * weight + 0x8000) >> 8 & 0xFF00;
  return redBlue | green;
}

}  // namespace

void StretchXrgbLinear(const XrgbPicture& picture, const Rect& source, const XrgbTarget& target,
                       const Rect& dest, const Rect& clip) {
  const Rect inside = IntersectRects(source, {0, 0, picture.width, picture.height});
  if (IsEmptyRect(inside) || IsEmptyRect(dest)) return;
  if (dest.Width() == source.Width() && dest.Height() == source.Height()) {
    CopyXrgb(picture, source, target, dest.left, dest.top, clip);
    return;
  }
  const Rect out = IntersectRects(IntersectRects(dest, clip), {0, 0, target.width, target.height});
  if (IsEmptyRect(out)) return;
  std::vector<LinearTap> columns;
  columns.reserve(out.Width());
  for (int x = out.left; x < out.right; ++x) {
    columns.push_back(LinearTapAt(x - dest.left, source.left, source.Width(), dest.Width(),
                                  inside.left, inside.right - 1));
  }
  for (int y = out.top; y < out.bottom; ++y) {
    const LinearTap row = LinearTapAt(y - dest.top, source.top, source.Height(), dest.Height(),
                                      inside.top, inside.bottom - 1);
    const std::uint32_t* upper = picture.Row(row.first);
    const std::uint32_t* lower = picture.Row(row.second);
    std::uint32_t* to = target.Row(y) + out.left;
    for (const LinearTap& c : columns) {
      *to++ = MixXrgb(MixXrgb(upper[c.first], upper[c.second], c.weight),
                      MixXrgb(lower[c.first], lower[c.second], c.weight), row.weight);
    }
  }
}

}  // namespace ruvo::platform
