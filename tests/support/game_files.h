// Helpers for tests that build game files byte by byte: text as bytes, a stored field overwritten
// in place, bytes written to a file (creating its folders).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/little_endian_writer.h"
#include "file_text.h"

namespace ruvo::testing {

using FileBytes = std::vector<std::uint8_t>;

inline FileBytes BytesOf(std::string_view text) { return FileBytes(text.begin(), text.end()); }

inline void PatchU32(FileBytes& bytes, std::size_t at, std::uint32_t value) {
  tools::LittleEndianWriter(bytes).PatchU32(at, value);
}

inline void WriteBytes(const std::filesystem::path& path, const FileBytes& bytes) {
  WriteText(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace ruvo::testing
