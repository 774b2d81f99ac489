// How frames reach the window: through the accelerated presenter or painted in software, how often
// at most, and how long effect workers sleep between steps. Start-up fills them from the DirectX
// setting file; the system menu changes them. Atomic: the paint thread and the workers read them.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

constexpr std::uint32_t kDefaultMinFrameIntervalMs = 16;
constexpr std::uint32_t kDefaultEffectStepMs = 3;

// `useDirectX`: painted in software, accelerated, accelerated without the drawing optimisation.
constexpr std::uint8_t kDirectXOff = 0;
constexpr std::uint8_t kDirectXOn = 1;
constexpr std::uint8_t kDirectXUnoptimized = 2;

struct PresentationSettings {
  std::atomic<std::uint8_t> useDirectX{kDirectXOn};
  std::atomic<std::uint32_t> minFrameIntervalMs{kDefaultMinFrameIntervalMs};
  std::atomic<std::uint32_t> effectStepMs{kDefaultEffectStepMs};
};

}  // namespace ruvo
