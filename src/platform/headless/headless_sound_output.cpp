#include "platform/headless/headless_sound_output.h"

#include <atomic>
#include <thread>

#include "base/time.h"

namespace ruvo::platform {
namespace {

constexpr std::uint32_t kStepMs = 10;

class HeadlessSoundOutput final : public SoundOutput {
 public:
  explicit HeadlessSoundOutput(SoundMixer& mixer) : mixer_(mixer), thread_([this] { Run(); }) {}
  ~HeadlessSoundOutput() override {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    const std::int64_t start = PerformanceCounter();
    std::int64_t framesDone = 0;
    while (!stop_) {
      SleepMs(kStepMs);
      const std::int64_t elapsed = PerformanceCounter() - start;
      const std::int64_t framesDue = elapsed * mixer_.OutputRate() / kPerformanceFrequency;
      mixer_.Advance(static_cast<std::size_t>(framesDue - framesDone));
      framesDone = framesDue;
    }
  }

  SoundMixer& mixer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SoundOutput> OpenHeadlessSoundOutput(SoundMixer& mixer) {
  return std::make_unique<HeadlessSoundOutput>(mixer);
}

}  // namespace ruvo::platform
