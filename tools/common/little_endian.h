// Little-endian integers into byte buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ruvo::tools {

// Writes the low `size` bytes of `value` at the start of `at`, least significant first.
inline void StoreLittleEndian(std::span<std::uint8_t> at, std::uint64_t value, std::size_t size) {
  for (std::size_t b = 0; b < size; ++b) at[b] = static_cast<std::uint8_t>(value >> (8 * b));
}

inline void AppendLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value,
                               std::size_t size) {
  out.resize(out.size() + size);
  StoreLittleEndian(std::span(out).last(size), value, size);
}

inline void AppendU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  AppendLittleEndian(out, value, 2);
}
inline void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  AppendLittleEndian(out, value, 4);
}

inline void AppendBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
inline void AppendChars(std::vector<std::uint8_t>& out, std::string_view chars) {
  out.insert(out.end(), chars.begin(), chars.end());
}

}  // namespace ruvo::tools
