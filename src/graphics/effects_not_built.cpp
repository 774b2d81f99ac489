// Not built yet: the effect workers and program effects; none ever runs.
#include "graphics/effects.h"

namespace ruvo {

bool IsScreenEffectRunning() { return false; }
std::int32_t ProgEffectOnCount() { return 0; }
std::int32_t ProcEffectCount(std::uint16_t) { return 0; }
void StopAllProcessEffects() {}
void ClearProcessEffects(std::uint16_t) {}

}  // namespace ruvo
