// The sample game run by the program on the SDL backend, on a virtual X display of its own: the
// picture it composes reaches the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/png_read.h"
#include "support/programs.h"
#include "support/scoped_env.h"
#include "support/sdl_demo.h"
#include "support/temp_folder.h"
#include "support/x_windows.h"
#include "support/xvfb_server.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;
using testing::ProgramInstalled;
using testing::RunProgram;
using testing::ScopedEnv;

// Milliseconds. It bounds the search for the window and, at 100 ms a pause, gives the capture loop
// 300 attempts; the time the captures take comes on top.
constexpr int kWaitMs = 30'000;

class SdlDemoWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"Xvfb", "xwininfo", "import"}) {
      // The skip returns from SetUp and the test body does not run, but TearDown still does, with
      // program at -1.
      if (!ProgramInstalled(program)) GTEST_SKIP() << program << " is not installed";
    }
    xvfb = std::make_unique<testing::XvfbServer>();
    ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
    // Set before the demo starts, because a child process takes its environment from this one.
    display = std::make_unique<ScopedEnv>("DISPLAY", xvfb->display());
  }

  void TearDown() override {
    // The check matters: kill with -1 would signal every process this user may signal, and with 0
    // the test's own process group.
    if (program <= 0) return;
    kill(program, SIGKILL);
    // Reaps the killed game before the members, its folder and display among them, are destroyed.
    waitpid(program, nullptr, 0);
  }

  void StartDemo() {
    program = testing::StartSdlDemo(temp.path());
    ASSERT_GT(program, 0);
  }

  // Members go in reverse order: DISPLAY is restored first, then the server object goes, and the
  // folder last.
  testing::TempFolder temp;
  std::unique_ptr<testing::XvfbServer> xvfb;
  std::unique_ptr<ScopedEnv> display;
  pid_t program = -1;
};

TEST_F(SdlDemoWindowTest, WindowShowsTheComposedPicture) {
  StartDemo();
  const std::string window = testing::FindWindowTitled("ruvo デモ", kWaitMs);
  ASSERT_FALSE(window.empty()) << "the game window never appeared";

  // The background covers the whole picture; black stays only where nothing was presented.
  const fs::path screenshot = temp / "window.png";
  testing::PngPixels shot;
  std::ptrdiff_t black = 0;
  for (int attempt = 0; attempt < kWaitMs / 100; ++attempt) {
    if (RunProgram({"import", "-window", window, screenshot.string()}).exitCode == 0) {
      shot = testing::ReadPng(screenshot);
      black = std::count(shot.rgb.begin(), shot.rgb.end(), 0u);
      // Under a tenth may be black: of 640 x 480 = 307200 pixels, at most 30719.
      if (!shot.rgb.empty() && black * 10 < static_cast<std::ptrdiff_t>(shot.rgb.size())) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(shot.width, 640) << "the window could not be captured: it is not shown";
  ASSERT_EQ(shot.height, 480);
  EXPECT_LT(black * 10, static_cast<std::ptrdiff_t>(shot.rgb.size())) << black << " black pixels";
}

}  // namespace
}  // namespace ruvo
