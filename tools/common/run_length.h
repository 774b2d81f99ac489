// The run-length coding of picture, mask and transition-mask streams: runs of elements (3-byte
// pixels or 1-byte values), each led by a u16 code. Bit 15 set: (code & 0x7FFF) literal elements
// follow; clear: one element follows, repeated `code` times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ruvo::tools {

constexpr std::size_t kMaxRunLength = 0x7FFF;

// Appends the runs coding `elements` (a whole number of `elementSize`-byte elements).
void AppendRuns(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> elements,
                std::size_t elementSize);

}  // namespace ruvo::tools
