#include "platform/headless/headless_sound_output.h"

#include <atomic>
#include <thread>

namespace ruvo::platform {
namespace {

constexpr std::uint32_t kStepMs = 10;

class HeadlessSoundOutput final : public SoundOutput {
 public:
  explicit HeadlessSoundOutput(SoundMixer& mixer) : mixer_(mixer) {
    mixer_.KeepTime(kStepMs);
    thread_ = std::thread([this] { Run(); });
  }
  ~HeadlessSoundOutput() override {
    stop_ = true;
    mixer_.VoiceStarted().Notify();
    thread_.join();
    mixer_.KeepTime(0);
  }
  HeadlessSoundOutput(const HeadlessSoundOutput&) = delete;
  HeadlessSoundOutput& operator=(const HeadlessSoundOutput&) = delete;

 private:
  // Sleeps until the next step that changes something by itself, or until a voice starts (which
  // may end sooner).
  void Run() {
    for (;;) {
      const std::uint64_t seen = mixer_.VoiceStarted().Generation();
      if (stop_) return;
      mixer_.VoiceStarted().WaitUntil(seen, mixer_.MoveOnToNow());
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
