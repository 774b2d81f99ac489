// The index of a resource archive: a u32 index size L, then L / 268 entries of a 260-byte name, a
// u32 offset from the start of the data area (which begins at 4 + L) and a u32 size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"

namespace ruvo {

constexpr std::size_t kArchiveEntrySize = 268;
constexpr std::size_t kArchiveNameField = 260;

struct ArchiveEntry {
  std::string name;          // byte-exact, cut at its terminator or at the end of its field
  std::uint64_t offset = 0;  // absolute: 4 + L + the stored offset
  std::uint32_t size = 0;
};

// Reads `size` bytes of the archive at `offset`; nullopt when they cannot be read.
using ArchiveRangeReader =
    std::function<std::optional<platform::Bytes>(std::uint64_t offset, std::size_t size)>;

// The entries of an archive of `fileSize` bytes, in stored order. An entry whose data does not lie
// inside the file is left out; nullopt when the index itself cannot be read or runs past the end.
std::optional<std::vector<ArchiveEntry>> ReadArchiveIndex(std::uint64_t fileSize,
                                                          const ArchiveRangeReader& read);

}  // namespace ruvo
