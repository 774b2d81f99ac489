/*
 * Stops workers by setting a flag and then notifying each linked signal. A signal linked after
 * that pass is not notified, but its worker finds the flag set at its next test.
 */
#include "base/worker_protocol.h"

#include <algorithm>

namespace ruvo {

void Workers::Stop() {
  stopWorkers_.store(true, std::memory_order_release);
  const std::lock_guard hold(signalsMutex_);
  for (WakeSignal* signal : stopSignals_) signal->Notify();
}

bool Workers::SleepUnlessStopping(std::uint32_t ms) {
  WakeSignal stopped;
  const StopWake wake(*this, stopped);
  const std::int64_t deadline = DeadlineAfterMs(ms);
  while (!Stopping()) {
    // Read before the second flag test, so a Stop that follows the test changes the generation and
    // ends the wait.
    const std::uint64_t seen = stopped.Generation();
    if (Stopping()) break;
    if (!stopped.WaitUntil(seen, deadline)) return true;
  }
  return false;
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
