// The presentation settings and the DirectX setting file that keeps them in the save folder: the
// use-DirectX byte, then the minimum frame interval and the effect step (u32 little-endian each).
// The global save file starts with the same nine bytes.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/files.h"

namespace ruvo {

// 0 software painting, 1 accelerated, 2 accelerated with the drawing optimisation off.
extern std::atomic<std::uint8_t> useDirectX;
constexpr std::uint32_t kDefaultMinFrameIntervalMs = 16;
constexpr std::uint32_t kDefaultEffectStepMs = 3;
extern std::atomic<std::uint32_t> minFrameIntervalMs;
extern std::atomic<std::uint32_t> effectStepMs;

// The use-DirectX byte of the file: 1 when the file is missing or empty. The frame interval and the
// effect step are taken when the file holds them in full and they are not 0.
std::uint8_t ReadDirectXSetting(const platform::Path& file);
// Writes the use-DirectX byte in place, creating the file when missing and keeping its other bytes.
bool WriteDirectXSetting(const platform::Path& file, std::uint8_t value);

}  // namespace ruvo
