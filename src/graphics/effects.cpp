#include "graphics/effects.h"

namespace ruvo {

std::atomic<std::uint8_t> goFlag{0};
std::atomic<std::uint32_t> effectStartMs{0};
std::atomic<std::int32_t> armedWorkerCount{0};
std::atomic<std::int32_t> runningEffectCount{0};
std::atomic<std::uint8_t> screenEffectComplete{0};

}  // namespace ruvo
