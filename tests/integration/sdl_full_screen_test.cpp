// The sample game's window on a desktop of 1920 x 1080 pixels, used as a player uses it: full
// screen from the system menu, the title bar at the top edge, back to the window by the title
// bar and by the menu's Restore. Each case runs on a virtual X display of its own, once without a
// window manager (nothing carries out a request for full screen then but the program itself) and
// once under openbox.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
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

constexpr int kWaitMs = 30'000;
constexpr int kDisplayWidth = 1920;
constexpr int kDisplayHeight = 1080;
// The 640 x 480 picture over the display: 1440 x 1080, centred.
constexpr int kPictureLeft = 240;
constexpr double kPictureScale = 2.25;

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool shown = false;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

// True once `done` holds; false when it still does not after kWaitMs.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  }
  return true;
}

class DesktopWindowTest : public ::testing::TestWithParam<bool> {
 protected:
  bool WithWindowManager() const { return GetParam(); }

  void SetUp() override {
    for (const char* program : {"Xvfb", "xdotool", "xwininfo", "xprop", "import"}) {
      if (!ProgramInstalled(program)) GTEST_SKIP() << program << " is not installed";
    }
    if (WithWindowManager() && !ProgramInstalled("openbox"))
      GTEST_SKIP() << "openbox is not installed";
    xvfb = std::make_unique<testing::XvfbServer>("1920x1080x24");
    ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
    display = std::make_unique<ScopedEnv>("DISPLAY", xvfb->display());
    if (WithWindowManager()) StartWindowManager();
    program = testing::StartSdlDemo(temp.path());
    ASSERT_GT(program, 0);
    ASSERT_FALSE(testing::FindWindowTitled("ruvo デモ", kWaitMs).empty())
        << "the game window never appeared";
    // Looked up again until it is shown: the hidden window found first may be one that the
    // renderer replaces with a window of its own.
    ASSERT_TRUE(WaitFor([&] {
      window = testing::FindWindowTitled("ruvo デモ", 100);
      const Geometry g = Window();
      return g.shown && g.width == 640 && g.height == 480;
    })) << Window();
    ASSERT_TRUE(Focus());
    windowed = SettledWindowShot();
    ASSERT_EQ(windowed.width, 640);
  }

  void TearDown() override {
    for (pid_t* pid : {&program, &windowManager}) {
      if (*pid <= 0) continue;
      kill(*pid, SIGKILL);
      waitpid(*pid, nullptr, 0);
    }
  }

  void StartWindowManager() {
    char* argv[] = {const_cast<char*>("openbox"), nullptr};
    ASSERT_EQ(posix_spawnp(&windowManager, "openbox", nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(WaitFor([] {
      return RunProgram({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") !=
             std::string::npos;
    })) << "openbox did not start";
  }

  // The client area on the screen, as the X server has it.
  Geometry Window() const {
    if (window.empty()) return {};  // xwininfo would wait for a click on a window
    std::istringstream info(RunProgram({"xwininfo", "-id", window}).output);
    Geometry g;
    for (std::string line; std::getline(info, line);) {
      const auto value = [&](const char* key, int& into) {
        const std::size_t at = line.find(key);
        if (at != std::string::npos) into = std::atoi(line.c_str() + at + std::strlen(key));
      };
      value("Absolute upper-left X:", g.x);
      value("Absolute upper-left Y:", g.y);
      value("Width:", g.width);
      value("Height:", g.height);
      if (line.find("Map State: IsViewable") != std::string::npos) g.shown = true;
    }
    return g;
  }

  bool Focus() const {
    const char* how = WithWindowManager() ? "windowactivate" : "windowfocus";
    return WaitFor([&] { return RunProgram({"xdotool", how, "--sync", window}).exitCode == 0; });
  }

  testing::PngPixels Shot(const std::string& what) const {
    const fs::path file = temp / "shot.png";
    if (RunProgram({"import", "-window", what, file.string()}).exitCode != 0) return {};
    return testing::ReadPng(file);
  }
  testing::PngPixels Screen() const { return Shot("root"); }

  // The window's picture once two captures in a row agree.
  testing::PngPixels SettledWindowShot() const {
    testing::PngPixels last;
    testing::PngPixels settled;
    WaitFor([&] {
      testing::PngPixels shot = Shot(window);
      if (!shot.rgb.empty() && shot.rgb == last.rgb) settled = std::move(shot);
      last = std::move(shot);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      return !settled.rgb.empty();
    });
    return settled;
  }

  static std::uint32_t At(const testing::PngPixels& shot, int x, int y) {
    return shot.rgb[static_cast<std::size_t>(y) * shot.width + x];
  }

  void Keys(std::initializer_list<const char*> keys) const {
    std::vector<std::string> command{"xdotool", "key", "--delay", "60"};
    command.insert(command.end(), keys.begin(), keys.end());
    ASSERT_EQ(RunProgram(command).exitCode, 0);
  }
  void MovePointer(int x, int y) const {
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}).exitCode,
              0);
  }

  // The menu's items from the top: Restore (greyed while the window is neither maximised nor
  // full screen), Minimize, Maximize, the size reset, Full Screen. Home goes to the first item that
  // is not greyed; the arrow keys go over greyed items.
  void ChooseFullScreen() {
    Keys({"Menu"});
    Keys({"Home", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(WaitFor([&] {
      const Geometry g = Window();
      return g.x == 0 && g.y == 0 && g.width == kDisplayWidth && g.height == kDisplayHeight;
    })) << "the window does not cover the display: "
        << Window();
  }

  bool ShowsWindowSized() const {
    const Geometry g = Window();
    return g.width == 640 && g.height == 480 && g.x > 0 && g.y > 0;
  }

  testing::TempFolder temp;
  std::unique_ptr<testing::XvfbServer> xvfb;
  std::unique_ptr<ScopedEnv> display;
  pid_t windowManager = -1;
  pid_t program = -1;
  std::string window;
  testing::PngPixels windowed;  // the settled picture in the window of the game size
};

// The picture is laid out for the size the window really has: the whole game picture, scaled to
// the display's height and centred, not a cut-out of a larger one.
TEST_P(DesktopWindowTest, FullScreenShowsTheWholePictureOverTheDisplay) {
  ChooseFullScreen();
  MovePointer(kDisplayWidth / 2, kDisplayHeight / 2);
  int matching = 0;
  int compared = 0;
  ASSERT_TRUE(WaitFor([&] {
    const testing::PngPixels screen = Screen();
    if (screen.width != kDisplayWidth) return false;
    matching = compared = 0;
    for (int y = 16; y < 480; y += 32) {
      for (int x = 16; x < 640; x += 32) {
        const int sx = kPictureLeft + static_cast<int>(x * kPictureScale);
        const int sy = static_cast<int>(y * kPictureScale);
        matching += Near(At(screen, sx, sy), At(windowed, x, y), 40) ? 1 : 0;
        ++compared;
      }
    }
    return matching * 10 >= compared * 9 && At(screen, 100, 540) == 0 &&
           At(screen, kDisplayWidth - 100, 540) == 0;
  })) << matching
      << " of " << compared << " points match the windowed picture";
}

TEST_P(DesktopWindowTest, TheTitleBarAppearsAtTheTopEdgeAndItsButtonBringsBackTheWindow) {
  ChooseFullScreen();
  MovePointer(kDisplayWidth / 2, kDisplayHeight / 2);
  ASSERT_TRUE(WaitFor([&] { return At(Screen(), 100, 10) == 0; }))
      << "the band left of the picture";
  MovePointer(kDisplayWidth / 2, 5);
  ASSERT_TRUE(WaitFor([&] { return At(Screen(), 100, 10) != 0; })) << "no title bar";
  // Its buttons sit at the right end: minimise, windowed, close.
  MovePointer(kDisplayWidth - 77, 12);
  ASSERT_EQ(RunProgram({"xdotool", "click", "1"}).exitCode, 0);
  EXPECT_TRUE(WaitFor([&] { return ShowsWindowSized(); }))
      << "the client area is not the game size: " << Window();
}

// Restore in the menu leaves full screen as the title bar does: afterwards the window has no title
// bar of the game's drawn into it, and the full-screen item works again.
TEST_P(DesktopWindowTest, RestoreInTheMenuLeavesFullScreen) {
  ChooseFullScreen();
  MovePointer(kDisplayWidth / 2, kDisplayHeight / 2);
  Keys({"Menu"});
  Keys({"Home", "Return"});  // Restore, the first item
  ASSERT_TRUE(WaitFor([&] { return ShowsWindowSized(); })) << Window();
  const Geometry g = Window();
  MovePointer(g.x + 320, g.y + 5);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const testing::PngPixels shot = Shot(window);
  ASSERT_EQ(shot.width, 640);
  EXPECT_TRUE(Near(At(shot, 5, 5), At(windowed, 5, 5), 8)) << "a title bar is drawn inside";
  ChooseFullScreen();
}

INSTANTIATE_TEST_SUITE_P(Each, DesktopWindowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("UnderOpenbox")
                                             : std::string("WithoutWindowManager");
                         });

}  // namespace
}  // namespace ruvo
