// The presentation settings and the DirectX setting file that keeps them in the save folder: the
// use-DirectX byte, then the minimum frame interval and the effect step (u32 little-endian each).
// The global save file starts with the same nine bytes.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/presentation_settings.h"
#include "platform/files.h"

namespace ruvo {

// The use-DirectX byte of the file: 1 when the file is missing or empty. The frame interval and the
// effect step are taken when the file holds them in full and they are not 0.
std::uint8_t ReadDirectXSetting(PresentationSettings& settings, const platform::Path& file);
// Writes the use-DirectX byte in place, creating the file when missing and keeping its other bytes.
bool WriteDirectXSetting(const platform::Path& file, std::uint8_t value);

}  // namespace ruvo
