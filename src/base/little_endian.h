// Little-endian integers read from bytes: every stored record and file format here is
// little-endian.
#pragma once

#include <cstdint>

namespace ruvo {

constexpr std::uint16_t ReadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
constexpr std::uint32_t ReadLe32(const std::uint8_t* p) {
  return ReadLe16(p) | static_cast<std::uint32_t>(ReadLe16(p + 2)) << 16;
}
constexpr std::uint64_t ReadLe64(const std::uint8_t* p) {
  return ReadLe32(p) | static_cast<std::uint64_t>(ReadLe32(p + 4)) << 32;
}

}  // namespace ruvo
