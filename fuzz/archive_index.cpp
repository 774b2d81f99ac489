// Fuzzes the archive index reader with the input as a whole archive file.
#include "script/archive_index.h"

#include <cstdint>
#include <cstring>

// The index must describe ranges inside the input, so a break of that promise traps and the fuzzer
// reports it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto entries = ruvo::ReadArchiveIndex(
      size, [&](std::uint64_t offset, std::size_t length) -> std::optional<ruvo::platform::Bytes> {
        // Subtracting instead of adding keeps huge values from wrapping: size 100, offset 90,
        // length 20 fails because 20 > 10.
        if (offset > size || length > size - offset) return std::nullopt;
        return ruvo::platform::Bytes(data + offset, data + offset + length);
      });
  if (!entries) return 0;
  for (const ruvo::ArchiveEntry& entry : *entries) {
    if (entry.offset > size || entry.size > size - entry.offset) __builtin_trap();
    if (entry.name.size() > ruvo::kArchiveNameField) __builtin_trap();
  }
  return 0;
}
