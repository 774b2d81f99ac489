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
    mixer_.VoiceStarted().Notify();
    thread_.join();
  }

 private:
  // While nothing plays the clock rests; it goes on from the moment a voice starts.
  void Run() {
    std::int64_t start = PerformanceCounter();
    std::int64_t framesDone = 0;
    for (;;) {
      const std::uint64_t seen = mixer_.VoiceStarted().Generation();
      if (stop_) return;
      if (!mixer_.AnyVoicePlaying()) {
        mixer_.VoiceStarted().WaitUntil(seen, kNoDeadline);
        start = PerformanceCounter();
        framesDone = 0;
        continue;
      }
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
