#include "shell/worker_threads.h"

#include <system_error>

#include "platform/time.h"
#include "shell/worker_protocol.h"

namespace ruvo {
namespace {

// A worker whose work is not built yet: it follows the protocol and does nothing else.
void IdleCountedWorker(std::uint32_t stepMs) {
  CountedWorker counted;
  while (!WorkersStopping()) platform::SleepMs(stepMs);
}

}  // namespace

void ButtonHitTestThread() { IdleCountedWorker(1); }

bool WorkerThreads::Start(void (*body)()) {
  try {
    threads_.emplace_back(body);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void WorkerThreads::JoinAll() {
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
  threads_.clear();
}

}  // namespace ruvo
