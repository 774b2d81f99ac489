/*
 * Checks the presenters that draw frames into an SDL window by reading back the pixels they leave.
 * InChild forks, RunBody sets up SDL, a window and a queue that plays the UI thread, and the
 * test's body then drives a presenter against them. GPU pictures are mostly read through the
 * overlay, a callback that gets the renderer before the picture is shown; the others are read from
 * the window surface. Frames presented from a second thread wait in the queue until RunQueued,
 * while those presented on the owner thread are drawn at once.
 */
#include "platform/sdl/sdl_presenters.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "support/bgr_frame.h"
#include "support/sanitizers.h"
#include "support/scoped_env.h"
#include "support/xvfb_server.h"

namespace ruvo::platform {
namespace {

using testing::BgrFrame;

// The test's own thread plays the user-interface thread: calls from others wait in a queue until
// the test runs them.
class QueuedUiThread final : public UiThreadRunner {
 public:
  bool OnUiThread() const override { return std::this_thread::get_id() == owner_; }
  bool CallOnUiThread(std::function<void()> call) override {
    // This flag lives on the caller's stack and is captured by reference, which works because the
    // caller stays here until the queued call has set it. Use this from another thread, with the
    // owner going on to RunQueued, which is what empties the queue.
    bool done = false;
    PostToUi([&] {
      call();
      // Set under the mutex the waiter checks the flag with, so the notification cannot fall
      // between its check and its sleep.
      std::lock_guard hold(mutex_);
      done = true;
      ran_.notify_all();
    });
    std::unique_lock hold(mutex_);
    ran_.wait(hold, [&] { return done; });
    return true;
  }
  void PostToUi(std::function<void()> call) override {
    std::lock_guard hold(mutex_);
    queue_.push_back(std::move(call));
  }
  // Runs what is queued; returns how many calls ran.
  int RunQueued() {
    int count = 0;
    for (;;) {
      std::function<void()> call;
      {
        std::lock_guard hold(mutex_);
        if (queue_.empty()) return count;
        call = std::move(queue_.front());
        queue_.pop_front();
      }
      // Runs with the mutex released: a call from CallOnUiThread locks it again to set its flag,
      // and a call may post another. Either would deadlock if the mutex were held here.
      call();
      ++count;
    }
  }

 private:
  std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable ran_;
  std::deque<std::function<void()>> queue_;
};

// Each test runs SDL in a child process of its own on a virtual display: the libraries behind SDL
// keep allocations for the life of a process, which the parent's leak check must not see.
class SdlPresenters : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::kThreadSanitizer) GTEST_SKIP() << testing::kForkUnderThreadSanitizer;
    if (xvfb_.display().empty()) GTEST_SKIP() << "Xvfb cannot be started here";
    display_.emplace("DISPLAY", xvfb_.display());
  }

  // Runs the body in a forked child and turns the exit code into a result here. Whatever the body
  // changes, fixture members included, stays in the child's copy of memory, so expectations about
  // it belong inside the body.
  void InChild(const std::function<void()>& body) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit skips exit handlers and static destructors, so the child neither returns into the
    // parent's test run nor sets off a leak check at exit.
    if (child == 0) _exit(RunBody(body));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's failures are above";
  }

  // Returns the child's exit code: 0 for success, 1 for failed expectations, 2 when SDL does not
  // start, 3 when there is no window.
  int RunBody(const std::function<void()>& body) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    window_ = SDL_CreateWindow("presenter", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
    if (window_ == nullptr) return 3;
    ui_ = std::make_shared<QueuedUiThread>();
    body();
    // Overlays set by a body capture its locals by reference, and those are gone once it returns.
    overlay_->Set(nullptr);
    return HasFailure() ? 1 : 0;
  }

  testing::XvfbServer xvfb_;
  std::optional<testing::ScopedEnv> display_;
  testing::ScopedEnv driver_{"SDL_VIDEODRIVER", "x11"};
  SDL_Window* window_ = nullptr;
  std::shared_ptr<QueuedUiThread> ui_;
  std::shared_ptr<PresentOverlay> overlay_ = std::make_shared<PresentOverlay>();
};

// Each accelerated test runs over the renderer chosen for the window (on a virtual display, SDL's
// software renderer over the window surface) and over the accelerated renderer kept as it is.
class SdlGpuPresenters : public SdlPresenters, public ::testing::WithParamInterface<GpuBacking> {
 protected:
  std::unique_ptr<GpuPresenter> MakeGpu() {
    return CreateSdlGpuPresenter([this] { return window_; }, overlay_, ui_, GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(Backings, SdlGpuPresenters,
                         ::testing::Values(GpuBacking::kCheapest, GpuBacking::kAccelerated),
                         [](const ::testing::TestParamInfo<GpuBacking>& info) {
                           return info.param == GpuBacking::kCheapest ? "Cheapest" : "Accelerated";
                         });

// Reads the client area as the renderer drew it, just before it is shown.
std::vector<std::uint32_t> ReadBeforePresent(SDL_Renderer* renderer) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  // SDL's RGB888 takes four bytes a pixel, hence the pitch of 4 * w. The mask below clears the
  // unused top byte, so a colour compares as plain 0xRRGGBB.
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), 4 * w);
  for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

TEST_P(SdlGpuPresenters, GpuFramesFromAnotherThreadReachTheWindowOnTheUiThread) {
  InChild([&] {
    auto gpu = MakeGpu();
    ASSERT_NE(gpu, nullptr);
    EXPECT_FALSE(gpu->CreateTexture(gpu->MaxTextureSize() + 1, 1));
    ASSERT_TRUE(gpu->CreateTexture(32, 32));
    std::vector<std::uint32_t> seen;
    overlay_->Set([&](SDL_Renderer* renderer) { seen = ReadBeforePresent(renderer); });

    BgrFrame frame(16, 8, 0x336699);
    frame.Set(0, 0, 0xFF0000);
    // The second Present arrives while the first is still queued, so it must share the waiting
    // draw rather than post another.
    std::thread paint([&] {
      gpu->UploadWhole(frame.View());
      EXPECT_TRUE(gpu->Present({{0, 0, 16, 8}, {10, 20, 26, 28}, true}));
      EXPECT_TRUE(gpu->Present({{0, 0, 16, 8}, {10, 20, 26, 28}, true}));
    });
    paint.join();  // the paint thread never waited for the UI thread
    EXPECT_EQ(ui_->RunQueued(), 1) << "frames waiting for the UI thread are drawn once";
    ASSERT_EQ(seen.size(), 64u * 48u);
    // Rectangles are left, top, right, bottom, with the last two exclusive: {10, 20, 26, 28}
    // covers columns 10 to 25 and rows 20 to 27. The red texel lands at (10, 20), the last one at
    // (25, 27), and (26, 28) is just outside.
    EXPECT_EQ(seen[20 * 64 + 10], 0xFF0000u);
    EXPECT_EQ(seen[27 * 64 + 25], 0x336699u);
    EXPECT_EQ(seen[19 * 64 + 10], 0u) << "black around the picture";
    EXPECT_EQ(seen[28 * 64 + 26], 0u);
    EXPECT_EQ(gpu->OutputSize(), (Point{64, 48}));
  });
}

TEST_P(SdlGpuPresenters, GpuPartialUploadKeepsTheRestAndResetClearsTheTexture) {
  InChild([&] {
    auto gpu = MakeGpu();
    ASSERT_NE(gpu, nullptr);
    ASSERT_TRUE(gpu->CreateTexture(4, 4));
    std::vector<std::uint32_t> seen;
    overlay_->Set([&](SDL_Renderer* renderer) { seen = ReadBeforePresent(renderer); });
    gpu->UploadWhole(BgrFrame(4, 4, 0x0000FF).View());
    // On the owner thread Present draws before it returns, overlay included, so the pixels are
    // current without a RunQueued.
    gpu->Present({{0, 0, 4, 4}, {0, 0, 4, 4}, true});
    gpu->UploadArea(BgrFrame(4, 4, 0x00FF00).View(), {2, 2, 4, 4});
    gpu->Present({{0, 0, 4, 4}, {0, 0, 4, 4}, true});
    EXPECT_EQ(seen[0], 0x0000FFu);
    EXPECT_EQ(seen[3 * 64 + 3], 0x00FF00u);

    ASSERT_TRUE(gpu->Reset());
    EXPECT_FALSE(gpu->DeviceLost());
    gpu->Present({{0, 0, 4, 4}, {0, 0, 4, 4}, true});
    EXPECT_EQ(seen[0], 0u);
  });
}

TEST_P(SdlGpuPresenters, GpuLosesTheDeviceOnARendererReset) {
  InChild([&] {
    auto gpu = MakeGpu();
    ASSERT_NE(gpu, nullptr);
    ASSERT_TRUE(gpu->CreateTexture(4, 4));
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    // No message loop runs in this test, so DeviceLost has to notice the queued event by itself.
    SDL_PushEvent(&reset);
    EXPECT_TRUE(gpu->DeviceLost());
    EXPECT_FALSE(gpu->Present({{0, 0, 4, 4}, {0, 0, 4, 4}, true}));
    EXPECT_TRUE(gpu->Reset());
    EXPECT_TRUE(gpu->Present({{0, 0, 4, 4}, {0, 0, 4, 4}, true}));
  });
}

TEST_P(SdlGpuPresenters, GpuStretchesThePictureOverBlack) {
  InChild([&] {
    auto gpu = MakeGpu();
    ASSERT_NE(gpu, nullptr);
    ASSERT_TRUE(gpu->CreateTexture(2, 1));
    std::vector<std::uint32_t> seen;
    overlay_->Set([&](SDL_Renderer* renderer) { seen = ReadBeforePresent(renderer); });
    BgrFrame frame(2, 1, 0x0000FF);
    frame.Set(0, 0, 0xFF0000);
    gpu->UploadWhole(frame.View());
    // Two texels over 32 columns make 16 columns each, with centres at 16 and 32. Column 24 lies
    // about halfway between them and mixes red and blue, while columns 8 and 39 are beyond the
    // outer centres and keep a pure colour.
    gpu->Present({{0, 0, 2, 1}, {8, 4, 40, 20}, true});
    ASSERT_EQ(seen.size(), 64u * 48u);
    EXPECT_EQ(seen[4 * 64 + 8], 0xFF0000u);
    EXPECT_EQ(seen[19 * 64 + 39], 0x0000FFu);
    const std::uint32_t middle = seen[12 * 64 + 24];
    EXPECT_GT(middle >> 16, 0u) << "filtered between the two texels";
    EXPECT_GT(middle & 0xFF, 0u);
    EXPECT_EQ(seen[3 * 64 + 8], 0u) << "black around the picture";
    EXPECT_EQ(seen[20 * 64 + 40], 0u);
  });
}

// The window's pixels as the window surface holds them.
std::vector<std::uint32_t> ReadWindowSurface(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return {};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(surface->w) * surface->h);
  SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                    surface->pitch, SDL_PIXELFORMAT_RGB888, pixels.data(), 4 * surface->w);
  for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

TEST_F(SdlPresenters, WindowSurfaceShowsAChangedPartAsAWholePresentWould) {
  InChild([&] {
    auto gpu =
        CreateSdlGpuPresenter([this] { return window_; }, overlay_, ui_, GpuBacking::kCheapest);
    ASSERT_NE(gpu, nullptr);
    SDL_RendererInfo info;
    // Under SDL's software renderer the picture ends up in the window surface, which is what this
    // test reads. With another renderer the comparison would mean nothing.
    SDL_Renderer* renderer = SDL_GetRenderer(window_);
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 ||
        std::string_view(info.name) != "software") {
      GTEST_SKIP() << "this display's OpenGL runs on a graphics processor";
    }
    ASSERT_TRUE(gpu->CreateTexture(8, 6));
    BgrFrame frame(8, 6);
    XrgbPicture picture(8, 6);  // what the frame holds
    const auto put = [&](int x, int y, std::uint32_t rgb) {
      frame.Set(x, y, rgb);
      picture.Row(y)[x] = rgb;
    };
    // The factor is odd, so the 48 products stay distinct in 24 bits: texel (0, 0) is 0, (1, 0) is
    // 0x1F0B05. A misplaced texel shows up as a difference.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) put(x, y, (0x1F0B05u * (x + 8 * y)) & 0xFFFFFF);
    const GpuDraw draw{{0, 0, 8, 6}, {3, 2, 50, 40}, true};
    gpu->UploadWhole(frame.View());
    gpu->Present(draw);
    put(4, 3, 0xFFFFFF);
    put(5, 3, 0x00FF00);
    // Two texels change, but 8 by 6 texels spread over 47 by 38 pixels with filtering, so the
    // change also reaches pixels that belong to neighbouring texels. Repainting just the area's
    // own rectangle would leave those stale.
    gpu->UploadArea(frame.View(), {4, 3, 6, 4});
    gpu->Present(draw);

    XrgbPicture expected(64, 48);
    StretchXrgbLinear(picture, draw.source, XrgbTarget::Of(expected), draw.dest, {0, 0, 64, 48});
    EXPECT_EQ(ReadWindowSurface(window_), expected.texels);
  });
}

TEST(SdlPresenterChoice, NamesSoftwareRasteriserKnowsTheProcessorRenderers) {
  // The telling name may sit inside a longer one and in either case, as in the zink and LLVMPIPE
  // rows. LLVM alone proves nothing, since a driver for a graphics processor can mention it too.
  // An empty name counts as no software renderer.
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa X11 swrast", true},
      {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true},
      {"Google SwiftShader", true},
      {"D3D12 (Microsoft Basic Render Driver)", true},
      {"LLVMPIPE", true},
      {"AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3080/PCIe/SSE2", false},
      {"virgl (Intel(R) UHD Graphics 620 (KBL GT2))", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NamesSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

TEST_F(SdlPresenters, SoftwarePaintFillsTheWindowSurface) {
  InChild([&] {
    auto soft = CreateSdlSoftwarePresenter([this] { return window_; }, overlay_, ui_);
    ASSERT_NE(soft, nullptr);
    BgrFrame frame(8, 8, 0x204060);
    std::thread paint([&] {
      EXPECT_TRUE(soft->Paint(frame.View(), {0, 0, 8, 8},
                              {{0, 0, 8, 8}, {4, 4, 20, 20}, {0, 0, 64, 48}, 0x00FF00}));
    });
    paint.join();
    EXPECT_EQ(ui_->RunQueued(), 1);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    ASSERT_NE(surface, nullptr);
    std::vector<std::uint32_t> pixels(64 * 48);
    SDL_ConvertPixels(64, 48, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_RGB888, pixels.data(), 4 * 64);
    // The 8 by 8 frame doubles into columns and rows 4 to 19, so (0, 0) and (20, 20) fall outside
    // it and take the border colour.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixels[10 * 64 + 10] & 0xFFFFFF, 0x204060u) << "stretched twice over";
    EXPECT_EQ(pixels[20 * 64 + 20] & 0xFFFFFF, 0x00FF00u);
  });
}

}  // namespace
}  // namespace ruvo::platform
