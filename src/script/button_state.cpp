#include "script/button_state.h"

namespace ruvo {

std::atomic<std::int32_t> buttonChainCount{0};
std::atomic<std::int32_t> hoveredButton{-1};
std::atomic<bool> mouseOverButton{false};
std::atomic<std::int32_t> lastHitTestX{kNoHitTestPosition};
std::atomic<std::int32_t> lastHitTestY{kNoHitTestPosition};
std::atomic<bool> buttonInputOneLock{false};

}  // namespace ruvo
