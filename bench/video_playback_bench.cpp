// Plays a 1280x720 video of 30 pictures a second in real time, as the video window does: decoding
// on the player's thread, the sound into the mixer (pulled in 10-ms blocks as a sound card would),
// each picture handed on when its time comes. Reported per run: the share of one core the whole
// process used (cpu_percent), the pictures shown and those dropped. The pictures go to a sink that
// only keeps them (the decoding and conversion alone) and, when an X display is there (run it
// under xvfb-run), to the accelerated presenter of a window. The clips are MPEG-1 (the coder the
// media libraries always have) and H.264 when its encoder is installed, with a fine moving grain so
// that the coder has as much to do as with a film.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "common/video_writer.h"
#include "platform/gpu_presenter.h"
#include "platform/sdl/sdl_presenters.h"
#include "platform/sound_mixer.h"
#include "platform/video_player.h"

namespace ruvo::bench {
namespace {

namespace fs = std::filesystem;
using platform::Point;
using platform::Rect;
using platform::XrgbPicture;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kSeconds = 6;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The clip of one coder, written once into the temp folder; empty when the coder is missing.
fs::path Clip(const std::string& videoCodec) {
  static std::map<std::string, fs::path> made;
  if (const auto found = made.find(videoCodec); found != made.end()) return found->second;
  fs::path& path = made[videoCodec];
  if (!tools::HasVideoEncoder(videoCodec)) return path;
  tools::TestVideoSpec spec;
  spec.width = kWidth;
  spec.height = kHeight;
  spec.seconds = kSeconds;
  spec.busy = true;
  spec.videoCodec = videoCodec;
  if (videoCodec == "libx264") {
    spec.container = "mp4";
    spec.soundCodec = "aac";
  }
  const tools::Bytes bytes = tools::EncodeTestVideo(spec);
  path = fs::temp_directory_path() / ("ruvo-bench-" + videoCodec + "." + spec.container);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Takes the mix every 10 ms, as the sound card's callback would.
class MixPuller {
 public:
  explicit MixPuller(platform::SoundMixer& mixer) : mixer_(mixer), thread_([this] { Run(); }) {}
  ~MixPuller() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    std::vector<std::int16_t> block(2 * mixer_.OutputRate() / 100);
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
      mixer_.Mix(block);
      next += std::chrono::milliseconds(10);
      std::this_thread::sleep_until(next);
    }
  }

  platform::SoundMixer& mixer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class KeepingSink final : public platform::VideoSink {
 public:
  Point PictureSize(Point native) override { return native; }
  void ShowPicture(std::shared_ptr<const XrgbPicture> picture) override {
    kept_ = std::move(picture);
  }

 private:
  std::shared_ptr<const XrgbPicture> kept_;
};

// A thread of its own that owns an SDL window and pumps its events, standing in for the program's
// user-interface thread.
class WindowThread final : public platform::UiThreadRunner {
 public:
  WindowThread() : thread_([this] { Run(); }) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return ready_; });
  }
  ~WindowThread() override {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  SDL_Window* Window() const { return window_; }

  bool OnUiThread() const override { return std::this_thread::get_id() == thread_.get_id(); }
  bool CallOnUiThread(std::function<void()> call) override {
    if (OnUiThread()) {
      call();
      return true;
    }
    std::promise<void> done;
    PostToUi([&] {
      call();
      done.set_value();
    });
    done.get_future().wait();
    return true;
  }
  void PostToUi(std::function<void()> call) override {
    {
      const std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
    }
    wake_.notify_all();
  }

 private:
  void Run() {
    if (SDL_Init(SDL_INIT_VIDEO) == 0)
      window_ = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    {
      const std::lock_guard lock(mutex_);
      ready_ = true;
    }
    wake_.notify_all();
    for (;;) {
      std::deque<std::function<void()>> calls;
      {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(5),
                       [this] { return stop_ || !calls_.empty(); });
        if (stop_) break;
        calls.swap(calls_);
      }
      for (auto& call : calls) call();
      SDL_PumpEvents();
    }
    if (window_ != nullptr) SDL_DestroyWindow(window_);
  }

  std::mutex mutex_;  // guards the four below
  std::condition_variable wake_;
  std::deque<std::function<void()>> calls_;
  bool ready_ = false;
  bool stop_ = false;
  SDL_Window* window_ = nullptr;
  std::thread thread_;
};

// The pictures drawn by the accelerated presenter over the whole window.
class RendererSink final : public platform::VideoSink {
 public:
  explicit RendererSink(platform::GpuPresenter& gpu) : gpu_(gpu) {}
  Point PictureSize(Point native) override { return native; }
  void ShowPicture(std::shared_ptr<const XrgbPicture> picture) override {
    gpu_.ShowVideo(std::move(picture), {0, 0, kWidth, kHeight});
  }

 private:
  platform::GpuPresenter& gpu_;
};

void Play(benchmark::State& state, const std::string& videoCodec, platform::VideoSink& sink) {
  const fs::path clip = Clip(videoCodec);
  if (clip.empty()) {
    state.SkipWithError(("no " + videoCodec + " encoder").c_str());
    return;
  }
  platform::SoundMixer mixer;
  MixPuller puller(mixer);
  platform::VideoStats stats;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    std::string error;
    const std::unique_ptr<platform::VideoPlayer> player =
        platform::VideoPlayer::Open(clip, &mixer, sink, error);
    if (player == nullptr) {
      state.SkipWithError(error.c_str());
      return;
    }
    const double cpuStart = ProcessCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    player->Play();
    player->WaitUntilStopped(static_cast<std::uint32_t>(kSeconds * 3000));
    cpu += ProcessCpuSeconds() - cpuStart;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    stats = player->Stats();
  }
  state.counters["cpu_percent"] = 100 * cpu / wall;
  state.counters["shown"] = static_cast<double>(stats.shown);
  state.counters["dropped"] = static_cast<double>(stats.dropped);
}

void Decoding(benchmark::State& state, const std::string& videoCodec) {
  KeepingSink sink;
  Play(state, videoCodec, sink);
}

void ThroughTheRenderer(benchmark::State& state, const std::string& videoCodec) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  auto ui = std::make_shared<WindowThread>();
  std::unique_ptr<platform::GpuPresenter> gpu = platform::CreateSdlGpuPresenter(
      [ui] { return ui->Window(); }, std::make_shared<platform::PresentOverlay>(), ui);
  if (gpu == nullptr || !gpu->CreateTexture(kWidth, kHeight)) {
    state.SkipWithError("no accelerated renderer");
    return;
  }
  const std::vector<std::uint8_t> black(std::size_t{3} * kWidth * kHeight, 0);
  gpu->UploadWhole({black.data(), kWidth, kHeight, 3 * kWidth});
  gpu->Present({{0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, true});
  RendererSink sink(*gpu);
  Play(state, videoCodec, sink);
  gpu.reset();
}

BENCHMARK_CAPTURE(Decoding, Mpeg1_720p30, std::string("mpeg1video"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Decoding, H264_720p30, std::string("libx264"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ThroughTheRenderer, Mpeg1_720p30, std::string("mpeg1video"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ThroughTheRenderer, H264_720p30, std::string("libx264"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ruvo::bench

BENCHMARK_MAIN();
