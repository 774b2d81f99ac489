/*
 * Defines the stop flag and the count the workers share.
 */
#include "shell/worker_protocol.h"

namespace ruvo {

std::atomic<bool> stopWorkers{false};
std::atomic<std::int32_t> liveWorkerCount{0};

}  // namespace ruvo
