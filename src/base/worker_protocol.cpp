#include "base/worker_protocol.h"

#include <algorithm>

namespace ruvo {

void Workers::Stop() {
  stopWorkers_.store(true, std::memory_order_release);
  const std::lock_guard hold(signalsMutex_);
  for (WakeSignal* signal : stopSignals_) signal->Notify();
}

StopWake::StopWake(Workers& workers, WakeSignal& signal) : workers_(workers), signal_(signal) {
  const std::lock_guard hold(workers_.signalsMutex_);
  workers_.stopSignals_.push_back(&signal_);
}

StopWake::~StopWake() {
  const std::lock_guard hold(workers_.signalsMutex_);
  std::erase(workers_.stopSignals_, &signal_);
}

}  // namespace ruvo
