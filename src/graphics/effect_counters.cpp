/*
 * Defines the shared effect counters, all starting idle: false and zero.
 */
#include "graphics/effect_counters.h"

namespace ruvo {

std::atomic<bool> screenEffectRunning{false};
std::array<std::atomic<std::int32_t>, kProcessCount> procEffectCount{};

}  // namespace ruvo
