// Cursor files as the system loads them: .cur (and .ico) with DIB or PNG images, and the first
// frame of an animated .ani cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/files.h"
#include "platform/window.h"

namespace ruvo::platform {

struct CursorImage {
  int width = 0;
  int height = 0;
  Point hotspot;
  std::vector<std::uint8_t> rgba;  // top-down rows, red, green, blue, alpha
};

// The image nearest to 32x32 pixels (the deepest colour among equals); nullopt for a malformed
// file.
std::optional<CursorImage> DecodeCursor(std::span<const std::uint8_t> bytes);
std::optional<CursorImage> ReadCursorFile(const Path& file);

}  // namespace ruvo::platform
