/*
 * Expands run-length streams into memory the caller provides, as pixel rows or as plain bytes.
 * Both decoders read a code, check that the run's data is all there before using it, and write
 * until the output is full. The pixel decoder also splits runs at row ends.
 */
#include "graphics/run_length.h"

#include <algorithm>
#include <cstring>

namespace ruvo {
namespace {

struct RunCode {
  bool literal;
  std::size_t count;
};

// Low byte first: 05 80 is 0x8005, five literals, and 05 00 is one element repeated five times.
// The caller has checked that two bytes remain.
RunCode ReadCode(const std::uint8_t* p) {
  const unsigned code = p[0] | (p[1] << 8);
  return {(code & 0x8000) != 0, code & 0x7FFFu};
}

// Long runs are copied in blocks of 16 pixels: 20 pixels are 60 bytes, one block of 48 and a tail
// of 12. As 48 is a multiple of 3, the tail starts on a whole pixel.
void FillPixels(std::uint8_t* out, const std::uint8_t* pixel, std::size_t count) {
  if (count < 16) {
    for (std::size_t i = 0; i < count; ++i, out += 3) {
      out[0] = pixel[0];
      out[1] = pixel[1];
      out[2] = pixel[2];
    }
    return;
  }
  std::uint8_t pattern[48];
  for (std::size_t i = 0; i < 48; i += 3) std::memcpy(pattern + i, pixel, 3);
  const std::size_t bytes = 3 * count;
  std::size_t done = 0;
  for (; done + 48 <= bytes; done += 48) std::memcpy(out + done, pattern, 48);
  std::memcpy(out + done, pattern, bytes - done);
}

}  // namespace

std::optional<std::size_t> DecodePixelRuns(std::span<const std::uint8_t> stream, std::uint8_t* out,
                                           std::size_t width, std::size_t height,
                                           std::size_t stride) {
  const std::uint8_t* const data = stream.data();
  const std::size_t size = stream.size();
  std::size_t pos = 0;
  std::size_t rowsLeft = height;
  std::size_t rowLeft = width;
  std::uint8_t* row = out;
  std::uint8_t* dst = out;
  while (rowsLeft > 0 && width > 0) {
    // pos never passes size, so this subtraction cannot wrap.
    if (size - pos < 2) return std::nullopt;
    const RunCode run = ReadCode(data + pos);
    pos += 2;
    const std::size_t runBytes = run.literal ? 3 * run.count : 3;
    if (size - pos < runBytes) return std::nullopt;
    const std::uint8_t* src = data + pos;
    pos += runBytes;
    std::size_t left = run.count;
    // A run may cross rows: at width 4, a run of 10 from a row's start is written as 4, 4 and 2.
    // After the last row the rest is dropped, though pos already counts it.
    while (left > 0 && rowsLeft > 0) {
      const std::size_t n = std::min(left, rowLeft);
      if (run.literal) {
        std::memcpy(dst, src, 3 * n);
        src += 3 * n;
      } else {
        FillPixels(dst, src, n);
      }
      dst += 3 * n;
      left -= n;
      rowLeft -= n;
      if (rowLeft == 0) {
        row += stride;
        dst = row;
        rowLeft = width;
        --rowsLeft;
      }
    }
  }
  return pos;
}

std::optional<std::size_t> DecodeByteRuns(std::span<const std::uint8_t> stream, std::uint8_t* out,
                                          std::size_t count) {
  const std::uint8_t* const data = stream.data();
  const std::size_t size = stream.size();
  std::size_t pos = 0;
  std::size_t written = 0;
  while (written < count) {
    if (size - pos < 2) return std::nullopt;
    const RunCode run = ReadCode(data + pos);
    pos += 2;
    const std::size_t runBytes = run.literal ? run.count : 1;
    if (size - pos < runBytes) return std::nullopt;
    // With 8 of 10 bytes written, a run of 5 writes 2, yet pos moves past the whole run.
    const std::size_t n = std::min(run.count, count - written);
    if (run.literal) {
      std::memcpy(out + written, data + pos, n);
    } else {
      std::memset(out + written, data[pos], n);
    }
    pos += runBytes;
    written += n;
  }
  return pos;
}

}  // namespace ruvo
