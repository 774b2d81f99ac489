#include "graphics/frame_cycle.h"

namespace ruvo {

std::atomic<bool> drawPending{false};
std::atomic<bool> frameRequested{false};
std::atomic<bool> drawChangePending{false};

}  // namespace ruvo
