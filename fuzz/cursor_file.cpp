// Cursor files (.cur, .ico, animated .ani) with the input as the whole file: a decoded cursor has
// the pixels its size needs, a size a cursor can have and its hotspot inside it.
#include "platform/cursor_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto cursor = ruvo::platform::DecodeCursor(std::span(data, size));
  if (!cursor) return 0;
  if (cursor->width < 1 || cursor->height < 1 || cursor->width > 256 || cursor->height > 256 ||
      cursor->rgba.size() != static_cast<std::size_t>(cursor->width) * cursor->height * 4 ||
      cursor->hotspot.x < 0 || cursor->hotspot.y < 0 || cursor->hotspot.x >= cursor->width ||
      cursor->hotspot.y >= cursor->height) {
    __builtin_trap();
  }
  return 0;
}
