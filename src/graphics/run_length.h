// The run-length streams of the picture and mask files. Every run begins with a u16 code c: with
// bit 15 set, c & 0x7FFF literal elements follow; with it clear, one element follows and is
// repeated c times. Elements are 3-byte pixels or single bytes, written in memory order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ruvo {

// Fills `height` rows of `width` pixels, `stride` bytes apart from `out` on; the bytes between the
// rows are not touched. A run that passes the last pixel is cut there (its bytes are still
// consumed). Returns the stream bytes consumed, or nullopt when the stream ends too early.
std::optional<std::size_t> DecodePixelRuns(std::span<const std::uint8_t> stream, std::uint8_t* out,
                                           std::size_t width, std::size_t height,
                                           std::size_t stride);

// Fills `count` bytes from `out` on, with the same rules.
std::optional<std::size_t> DecodeByteRuns(std::span<const std::uint8_t> stream, std::uint8_t* out,
                                          std::size_t count);

// The fewest stream bytes that can describe `count` elements of `elementSize` bytes: a stream
// shorter than this cannot be complete.
constexpr std::uint64_t MinRunStreamSize(std::uint64_t count, std::uint64_t elementSize) {
  return (count + 0x7FFE) / 0x7FFF * (2 + elementSize);
}

}  // namespace ruvo
