/*
 * Parses the index through the caller's range reader, which fetches the size field and the whole
 * records but none of the files' data. The index size is checked against the file before anything
 * is read or allocated by it.
 */
#include "script/archive_index.h"

#include <algorithm>

#include "base/little_endian.h"

namespace ruvo {
std::optional<std::vector<ArchiveEntry>> ReadArchiveIndex(std::uint64_t fileSize,
                                                          const ArchiveRangeReader& read) {
  if (fileSize < 4) return std::nullopt;
  const auto head = read(0, 4);
  if (!head || head->size() != 4) return std::nullopt;
  const std::uint64_t indexSize = ReadLe32(head->data());
  if (indexSize > fileSize - 4) return std::nullopt;

  // A trailing partial record is ignored, but the data area still begins after the full index:
  // with L = 600 there are 2 records, 536 bytes are read and the data starts at 604.
  const std::size_t count = indexSize / kArchiveEntrySize;
  const auto index = read(4, count * kArchiveEntrySize);
  if (!index || index->size() != count * kArchiveEntrySize) return std::nullopt;

  const std::uint64_t dataStart = 4 + indexSize;
  std::vector<ArchiveEntry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* record = index->data() + i * kArchiveEntrySize;
    const std::uint64_t offset = dataStart + ReadLe32(record + kArchiveNameField);
    const std::uint32_t size = ReadLe32(record + kArchiveNameField + 4);
    // Testing the offset first keeps the subtraction from wrapping.
    if (offset > fileSize || size > fileSize - offset) continue;
    const auto* name = reinterpret_cast<const char*>(record);
    const std::size_t nameLength = std::find(name, name + kArchiveNameField, '\0') - name;
    entries.push_back({std::string(name, nameLength), offset, size});
  }
  return entries;
}

}  // namespace ruvo
