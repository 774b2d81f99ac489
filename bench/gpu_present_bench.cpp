// Upload and present of the accelerated presenter: a whole 1280x720 frame, and the message-window
// rectangle of one, each followed by the scaled draw and the present. Needs a display (an X or
// Wayland desktop, or xvfb-run); without one SDL would draw into an offscreen or dummy window
// and the figures would mean nothing, so it reports that there is no display and measures nothing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_presenters.h"

namespace ruvo::bench {
namespace {

using platform::Rect;

// The benchmark's own thread plays the user-interface thread.
class ThisThread final : public platform::UiThreadRunner {
 public:
  bool OnUiThread() const override { return true; }
  bool CallOnUiThread(std::function<void()> call) override {
    call();
    return true;
  }
  void PostToUi(std::function<void()> call) override { call(); }
};

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Window {
  std::string missing;  // why nothing can be measured, when that is so
  SDL_Window* window = nullptr;
  std::unique_ptr<platform::GpuPresenter> gpu;
  std::vector<std::uint8_t> frame =
      std::vector<std::uint8_t>(std::size_t(kWidth) * 3 * kHeight, 0x5A);

  Window() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      missing = std::string("no display: ") + SDL_GetError();
      return;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
      missing = "no display (SDL chose its " + driver + " video driver; set DISPLAY, or run it " +
                "under xvfb-run)";
      return;
    }
    window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    if (window != nullptr) {
      gpu = platform::CreateSdlGpuPresenter([this] { return window; },
                                            std::make_shared<platform::PresentOverlay>(),
                                            std::make_shared<ThisThread>());
      if (gpu != nullptr && !gpu->CreateTexture(kWidth, kHeight)) gpu.reset();
    }
    if (gpu == nullptr) missing = "no accelerated renderer on the " + driver + " display";
  }
  platform::FrameView View() const { return {frame.data(), kWidth, kHeight, 3 * kWidth}; }
};

Window& TheWindow() {
  static Window window;
  return window;
}

void Run(benchmark::State& state, const Rect& area) {
  Window& w = TheWindow();
  if (w.gpu == nullptr) {
    state.SkipWithError(w.missing.c_str());
    return;
  }
  const platform::GpuDraw draw{{0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, true};
  for (auto _ : state) {
    w.frame[0]++;  // a changed frame every time
    w.gpu->UploadArea(w.View(), area);
    w.gpu->Present(draw);
  }
}

void WholeFrame(benchmark::State& state) { Run(state, {0, 0, kWidth, kHeight}); }
void MessageWindowRect(benchmark::State& state) { Run(state, {40, 450, 1240, 700}); }

BENCHMARK(WholeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(MessageWindowRect)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ruvo::bench

BENCHMARK_MAIN();
