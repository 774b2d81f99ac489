// The SDL window system on a virtual X display of its own. Each test runs the window system in a
// child process (SDL keeps process-wide state) and looks at the display from outside.
#include "platform/sdl/sdl_window_system.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/gpu_presenter.h"
#include "platform/virtual_keys.h"
#include "support/png_read.h"
#include "support/programs.h"
#include "support/sanitizers.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/x_windows.h"
#include "support/xvfb_server.h"

namespace ruvo::platform {
namespace {

using ruvo::testing::FindWindowTitled;
using ruvo::testing::ProgramInstalled;
using ruvo::testing::RunProgram;
using ruvo::testing::ScopedEnv;
using ruvo::testing::TempFolder;
using ruvo::testing::XvfbServer;

// Limit for a single wait. The polling loops split it into steps of 100 ms, so they try up to 300
// times.
constexpr int kWaitMs = 30'000;

// A test starts its child with StartChild and follows it through the lines it reports and the
// windows it puts on the display. It then either collects the exit code with ChildExitCode or
// leaves a child that never quits to TearDown.
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::kThreadSanitizer) GTEST_SKIP() << testing::kForkUnderThreadSanitizer;
    for (const char* program : {"Xvfb", "xdotool", "xwininfo", "import"}) {
      if (!ProgramInstalled(program)) GTEST_SKIP() << program << " is not installed";
    }
    // A missing tool skips the test, but an installed server that fails to start is an error.
    // DISPLAY is set before the fork, so the child and the tools run from here inherit the same
    // display.
    xvfb = std::make_unique<XvfbServer>();
    ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
    display = std::make_unique<ScopedEnv>("DISPLAY", xvfb->display());
  }

  void TearDown() override {
    if (reportPipe[0] >= 0) close(reportPipe[0]);
    // Some tests never make the child quit its message loop, so one that is still running is
    // killed here, then waited for so that it leaves no zombie.
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }

  // Runs `body` in a child process that ends with its result; `body` may write to `report`.
  template <typename Body>
  void StartChild(Body body) {
    ASSERT_EQ(pipe(reportPipe), 0);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(reportPipe[0]);
      // The child ends here and must not return into the test framework, where it would go on as a
      // second copy of the test.
      _exit(body(reportPipe[1]));
    }
    // With the parent's copy closed, the child holds the last writing end, so a read gives end of
    // file as soon as the child dies instead of waiting out kWaitMs.
    close(reportPipe[1]);
  }

  // The first line the child reports, empty when it reports none in time.
  std::string ReadReportLine() {
    std::string line;
    char c = 0;
    // Reads byte by byte so that nothing after the newline is lost to the next call. The time
    // limit applies to each byte, and a child that dies halfway through leaves a partial line.
    pollfd wait{reportPipe[0], POLLIN, 0};
    while (poll(&wait, 1, kWaitMs) > 0 && read(reportPipe[0], &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  int ChildExitCode() {
    int status = 0;
    const bool exited = waitpid(child, &status, 0) == child;
    // Forgets the reaped process, as TearDown would otherwise signal an id that may belong to
    // another process by then. A child ended by a signal gives -1.
    child = -1;
    return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::unique_ptr<XvfbServer> xvfb;
  std::unique_ptr<ScopedEnv> display;
  pid_t child = -1;
  int reportPipe[2] = {-1, -1};
};

// Gives the window the keyboard focus; it can take it once it is mapped.
bool FocusWindow(const std::string& window) {
  for (int attempt = 0; attempt < kWaitMs / 100; ++attempt) {
    // Fails as long as the window is not mapped, which is what the retries are for; --sync makes
    // xdotool wait until the focus has really moved.
    if (RunProgram({"xdotool", "windowfocus", "--sync", window}).exitCode == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Runs in the child. The exit codes from 90 up tell which step failed: 90 a report, 91 the main
// window, 92 its surface, 93 the presenter or its texture.
void Report(int fd, const std::string& text) {
  if (write(fd, text.data(), text.size()) < 0) _exit(90);
}

TEST_F(SdlWindowTest, ShowsAWindowOfAKnownColour) {
  StartChild([](int report) {
    const auto windows = CreateSdlWindowSystem();
    if (!windows->CreateMainWindow("colour", 200, 100, 0x82080000)) return 91;
    windows->SetWindowRect({50, 60, 250, 160});
    bool reported = false;
    // A Paint fills the client area again whenever it comes, but one report is enough. It is sent
    // after the surface has been updated, so the parent takes its screenshot after the drawing.
    windows->SetEventHandler([&](const WindowEvent& event) {
      if (event.kind != EventKind::Paint) return;
      SDL_Surface* surface = SDL_GetWindowSurface(windows->NativeWindow());
      if (surface == nullptr) _exit(92);
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x33, 0x66, 0xCC));
      SDL_UpdateWindowSurface(windows->NativeWindow());
      if (reported) return;
      reported = true;
      const Point origin = windows->ClientToDesktop({0, 0});
      Report(report, std::to_string(origin.x) + " " + std::to_string(origin.y) + "\n");
    });
    windows->Show();
    return windows->RunMessageLoop();
  });
  int x = -1, y = -1;
  const std::string ready = ReadReportLine();
  ASSERT_EQ(std::sscanf(ready.c_str(), "%d %d", &x, &y), 2) << "the window never painted";
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);

  TempFolder temp;
  const auto screenshot = temp / "screen.png";
  ASSERT_EQ(RunProgram({"import", "-window", "root", screenshot.string()}).exitCode, 0);
  const ruvo::testing::PngPixels screen = ruvo::testing::ReadPng(screenshot);
  ASSERT_GT(screen.width, x + 200);
  ASSERT_GT(screen.height, y + 100);
  auto pixelAt = [&](int px, int py) { return screen.rgb[py * screen.width + px]; };
  const std::uint32_t blue = 0x3366CC;
  // The client area is 200 by 100 at (50, 60), so its last pixel is (249, 159), while (49, 60) and
  // (250, 160) lie just outside. The size checks above keep that outer pixel within the
  // screenshot's array.
  EXPECT_EQ(pixelAt(x, y), blue);
  EXPECT_EQ(pixelAt(x + 199, y + 99), blue);
  EXPECT_NE(pixelAt(x - 1, y), blue);
  EXPECT_NE(pixelAt(x + 200, y + 100), blue);
}

// Restoring or maximising the hidden window shows it, as the first display setting relies on.
struct HiddenWindowCase {
  const char* name;
  void (WindowSystem::*change)();
};

void PrintTo(const HiddenWindowCase& change, std::ostream* out) { *out << change.name; }

class SdlHiddenWindowTest : public SdlWindowTest,
                            public ::testing::WithParamInterface<HiddenWindowCase> {};

TEST_P(SdlHiddenWindowTest, ShowsTheWindow) {
  // The process id sets the title apart from those of other runs. It is taken before the fork, so
  // parent and child use the same one.
  const std::string title = std::string("ruvo ") + GetParam().name + " " + std::to_string(getpid());
  StartChild([&title](int) {
    const auto windows = CreateSdlWindowSystem();
    // Show is never called here, so the window can become visible through the tested change alone.
    if (!windows->CreateMainWindow(title, 200, 100, 0x02CA0000)) return 91;
    (windows.get()->*GetParam().change)();
    return windows->RunMessageLoop();
  });
  const std::string window = FindWindowTitled(title, kWaitMs);
  ASSERT_FALSE(window.empty()) << "the window was never created";
  bool viewable = false;
  for (int attempt = 0; attempt < kWaitMs / 100 && !viewable; ++attempt) {
    // The title can be found before the window is mapped, so its map state is asked for again
    // until it turns viewable.
    viewable =
        RunProgram({"xwininfo", "-id", window}).output.find("IsViewable") != std::string::npos;
    if (!viewable) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(viewable) << "the window stayed hidden";
}

INSTANTIATE_TEST_SUITE_P(Changes, SdlHiddenWindowTest,
                         ::testing::Values(HiddenWindowCase{"Restore", &WindowSystem::Restore},
                                           HiddenWindowCase{"Maximize", &WindowSystem::Maximize}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlWindowTest, MessageBoxFromAWorkerTakesThePlayersKey) {
  const std::string caption = "ruvo box " + std::to_string(getpid());
  StartChild([&caption](int) {
    const auto windows = CreateSdlWindowSystem();
    // The worker's PostQuit ends the loop below, so the join after it meets a thread that is about
    // to finish. No main window is created: the box has to work without one.
    std::thread worker([&] {
      // "終了しますか？" in Shift-JIS; Retry is the default, so only a real Escape gives Cancel.
      const MessageBoxAnswer answer =
          windows->ShowMessageBox("\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48",
                                  caption, MessageBoxButtons::RetryCancel, MessageBoxAnswer::Retry);
      // The answer travels to the parent as the exit code; the offset of 10 keeps it from looking
      // like a plain exit with 0.
      windows->PostQuit(10 + static_cast<int>(answer));
    });
    const int exitCode = windows->RunMessageLoop();
    worker.join();
    return exitCode;
  });
  const std::string box = FindWindowTitled(caption, kWaitMs);
  ASSERT_FALSE(box.empty()) << "the box never appeared";
  // Focus and key go in one xdotool run, so that Escape is sent after the box has the focus.
  ASSERT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", box, "key", "Escape"}).exitCode, 0);
  EXPECT_EQ(ChildExitCode(), 10 + static_cast<int>(MessageBoxAnswer::Cancel));
}

// The menu's keys open the system menu over the window; the arrow keys and Enter choose an item,
// which reaches the window as its command. The Menu key and Shift+F10 work on every desktop;
// Alt+Space where the window manager leaves it to the window (none runs here).
class MenuKeys : public SdlWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuKeys, OpenTheSystemMenu) {
  const std::string title = "ruvo menu " + std::to_string(getpid());
  StartChild([&title](int report) {
    const auto windows = CreateSdlWindowSystem();
    if (!windows->CreateMainWindow(title, 200, 100, 0x02CA0000)) return 91;
    // The first item is greyed, so a single Down has to land on Seven; Return on another item
    // could not report command 7.
    windows->SetSystemMenu(
        {{.id = 0xF020, .text = "Minimize", .greyed = true}, {.id = 7, .text = "Seven"}});
    bool active = false;
    windows->SetEventHandler([&](const WindowEvent& event) {
      // Keys reach the window once it has the focus.
      if (event.kind == EventKind::Activate && !active) Report(report, "active\n");
      active = active || event.kind == EventKind::Activate;
      if (event.kind == EventKind::MenuOpened) Report(report, "opened\n");
      // If the Space of Alt+Space came through as a key press, this line would turn up where the
      // parent expects another and fail the test.
      if (event.kind == EventKind::KeyDown && event.key == vk::kSpace)
        Report(report, "space reached the game\n");
      if (event.kind != EventKind::MenuCommand) return;
      // The suffix lets the parent's comparison with "command 7" also prove that a choice made by
      // keyboard is not marked as a click.
      Report(report,
             "command " + std::to_string(event.id) + (event.byClick ? " by click" : "") + "\n");
      windows->PostQuit(0);
    });
    windows->Show();
    return windows->RunMessageLoop();
  });
  const std::string window = FindWindowTitled(title, kWaitMs);
  ASSERT_FALSE(window.empty()) << "the window never appeared";
  ASSERT_TRUE(FocusWindow(window));
  ASSERT_EQ(ReadReportLine(), "active");
  ASSERT_EQ(RunProgram({"xdotool", "key", GetParam()}).exitCode, 0);
  ASSERT_EQ(ReadReportLine(), "opened");
  ASSERT_EQ(RunProgram({"xdotool", "key", "Down", "Return"}).exitCode, 0);
  ASSERT_EQ(ReadReportLine(), "command 7");
  EXPECT_EQ(ChildExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Each, MenuKeys, ::testing::Values("alt+space", "Menu", "shift+F10"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // A test name takes letters, digits and underscores, so the plus is
                           // dropped: shift+F10 becomes shiftF10.
                           std::string name;
                           for (const char* c = info.param; *c != '\0'; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// The open menu is drawn over every picture the accelerated presenter puts on screen.
TEST_F(SdlWindowTest, OpenMenuIsDrawnOverThePicture) {
  const std::string title = "ruvo drawn menu " + std::to_string(getpid());
  StartChild([&title](int report) {
    const auto windows = CreateSdlWindowSystem();
    if (!windows->CreateMainWindow(title, 200, 100, 0x82080000)) return 91;
    windows->SetSystemMenu({{.id = 7, .text = "Seven"}});
    const auto presenter = CreateGpuPresenter(*windows);
    if (presenter == nullptr || !presenter->CreateTexture(200, 100)) return 93;
    // Equal bytes make the channel order irrelevant, as a pixel is 0xCCCCCC either way. A row
    // takes 200 * 3 = 600 bytes, the stride passed below.
    const std::vector<std::uint8_t> grey(200 * 100 * 3, 0xCC);
    presenter->UploadWhole({grey.data(), 200, 100, 600});
    bool opened = false;
    bool active = false;
    windows->SetEventHandler([&](const WindowEvent& event) {
      if (event.kind == EventKind::Activate && !active) Report(report, "active\n");
      active = active || event.kind == EventKind::Activate;
      if (event.kind == EventKind::MenuOpened) opened = true;
      if (event.kind != EventKind::Paint) return;
      presenter->Present({{0, 0, 200, 100}, {0, 0, 200, 100}});
      // Paints from before the menu are presented but not reported, so the line the parent reads
      // after "active" stems from a Paint with the menu open.
      if (!opened) return;
      const Point origin = windows->ClientToDesktop({0, 0});
      Report(report, std::to_string(origin.x) + " " + std::to_string(origin.y) + "\n");
    });
    windows->Show();
    return windows->RunMessageLoop();
  });
  const std::string window = FindWindowTitled(title, kWaitMs);
  ASSERT_FALSE(window.empty()) << "the window never appeared";
  ASSERT_TRUE(FocusWindow(window));
  ASSERT_EQ(ReadReportLine(), "active");
  ASSERT_EQ(RunProgram({"xdotool", "key", "alt+space"}).exitCode, 0);
  int x = -1, y = -1;
  const std::string shown = ReadReportLine();
  ASSERT_EQ(std::sscanf(shown.c_str(), "%d %d", &x, &y), 2) << "no picture with the menu";

  // The presenter hands its pictures to the window's thread: look until the picture is there.
  TempFolder temp;
  const auto screenshot = temp / "screen.png";
  const std::uint32_t picture = 0xCCCCCC;
  ruvo::testing::PngPixels screen;
  auto pixelAt = [&](int px, int py) { return screen.rgb[py * screen.width + px]; };
  for (int attempt = 0; attempt < kWaitMs / 100; ++attempt) {
    ASSERT_EQ(RunProgram({"import", "-window", "root", screenshot.string()}).exitCode, 0);
    screen = ruvo::testing::ReadPng(screenshot);
    ASSERT_GT(screen.width, x + 200);
    ASSERT_GT(screen.height, y + 100);
    // This point is far from the corner the menu covers, so it tells whether the picture has
    // arrived. The loop leaves that same screenshot in place, and the check at (5, 5) then sees
    // picture and menu at one moment.
    if (pixelAt(x + 190, y + 90) == picture) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(pixelAt(x + 190, y + 90), picture) << "the picture never showed";
  EXPECT_NE(pixelAt(x + 5, y + 5), picture) << "the menu covers the top-left corner";
}

}  // namespace
}  // namespace ruvo::platform
