/*
 * Checks how a close of the main window is handled and how the program waits for its workers.
 * HandleClose either keeps the window, as a rule with a request left in pendingInterrupt, or
 * destroys it and tells the workers to stop. StopWorkersAndWait has to serve calls from workers to
 * the user interface thread while it waits, and gives up on a worker that does not end. The test's
 * own thread plays the user interface thread.
 */
#include "shell/shutdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/worker_protocol.h"
#include "platform/headless/headless_window_system.h"
#include "script/system_config.h"
#include "shell/runtime.h"

namespace ruvo {
namespace {

std::unique_ptr<platform::WindowSystem> QuietWindowSystem() {
  return platform::CreateHeadlessWindowSystem({}, [](std::string_view) {});
}

// The defaults are a player's close of a running game with nothing pending; a row names only what
// differs from that, and expects a kept window and zeros unless it says otherwise.
struct CloseCase {
  const char* name;
  std::uint8_t exitMode = kExitByPlayer;
  std::uint8_t pending = 0;
  std::uint8_t gameEndModeBefore = 0;
  bool builtInPrompt = false;
  bool dispWaiting = false;
  bool quitAtStart = false;
  bool startupOk = true;
  bool minimized = false;
  // What follows the close:
  bool destroyed = false;
  std::uint8_t pendingAfter = 0;
  std::uint8_t gameEndModeAfter = 0;
};

// A request already in the mailbox turns the next close into the end of the game, and the request
// itself stays there. gameEndMode becomes 1 only when it was 0 and the window is kept; the rows
// that destroy the window leave it at 0.
const std::vector<CloseCase> kCloseCases = {
    {.name = "the player's close goes to the exit script",
     .pendingAfter = SYSREQ_EXIT_SCRIPT,
     .gameEndModeAfter = 1},
    {.name = "or to the built-in question",
     .builtInPrompt = true,
     .pendingAfter = SYSREQ_EXIT_PROMPT,
     .gameEndModeAfter = 1},
    {.name = "a minimised window comes back for it",
     .minimized = true,
     .pendingAfter = SYSREQ_EXIT_SCRIPT,
     .gameEndModeAfter = 1},
    {.name = "a reason already given stays",
     .gameEndModeBefore = 2,
     .pendingAfter = SYSREQ_EXIT_SCRIPT,
     .gameEndModeAfter = 2},
    {.name = "while DispWait waits the mailbox is left alone",
     .dispWaiting = true,
     .gameEndModeAfter = 1},
    {.name = "a second close while the request is pending",
     .pending = SYSREQ_EXIT_SCRIPT,
     .destroyed = true,
     .pendingAfter = SYSREQ_EXIT_SCRIPT},
    {.name = "a forced exit while the question is pending",
     .exitMode = kExitForced,
     .pending = SYSREQ_EXIT_PROMPT,
     .destroyed = true,
     .pendingAfter = SYSREQ_EXIT_PROMPT},
    {.name = "the script's GameEnd", .exitMode = kExitByGameEnd, .destroyed = true},
    {.name = "any other exit mode acts as GameEnd", .exitMode = 2, .destroyed = true},
    {.name = "an abandoned start", .quitAtStart = true, .destroyed = true},
    {.name = "a failed start", .startupOk = false, .destroyed = true},
};

TEST(HandleClose, FollowsTheTable) {
  for (const CloseCase& c : kCloseCases) {
    SCOPED_TRACE(c.name);
    Runtime rt;
    rt.exit.exitMode = c.exitMode;
    rt.input.pendingInterrupt = c.pending;
    rt.exit.gameEndMode = c.gameEndModeBefore;
    rt.config.systemConfig.exitScript.builtInExitPrompt = c.builtInPrompt ? 1 : 0;
    rt.sched.mainDispWaiting = c.dispWaiting;
    rt.instance.quitAtStart = c.quitAtStart;
    rt.instance.startupOk = c.startupOk;
    const auto window = QuietWindowSystem();
    ASSERT_TRUE(window->CreateMainWindow("game", 64, 48, 0));
    if (c.minimized) window->Minimize();
    HandleClose(rt, *window);
    EXPECT_EQ(window->HasMainWindow(), !c.destroyed);
    EXPECT_EQ(rt.workers.Stopping(), c.destroyed);
    EXPECT_EQ(rt.input.pendingInterrupt.load(), c.pendingAfter);
    EXPECT_EQ(rt.exit.gameEndMode.load(), c.gameEndModeAfter);
    if (!c.destroyed) {
      EXPECT_TRUE(window->IsVisible());
      EXPECT_FALSE(window->IsMinimized());
    }
  }
}

TEST(CloseWait, AWorkerWaitingOnTheUserInterfaceThreadIsServedAndCountedOut) {
  Runtime rt;
  const auto window = QuietWindowSystem();
  std::atomic<bool> started = false;
  std::atomic<int> served = 0;
  std::thread worker([&] {
    // Counted before started is set, so the wait below cannot find a count of 0 just because the
    // worker had not begun.
    CountedWorker counted(rt.workers);
    started = true;
    // Blocks until the user interface thread serves the call. That thread goes into
    // StopWorkersAndWait, so a wait that served no calls would leave both sides waiting for each
    // other.
    window->CallOnUiThread([&] { ++served; });
    while (!rt.workers.Stopping()) std::this_thread::yield();
  });
  while (!started) std::this_thread::yield();
  StopWorkersAndWait(rt, *window);
  EXPECT_EQ(rt.workers.liveWorkerCount.load(), 0);
  EXPECT_EQ(served.load(), 1);
  window->ServeUiCalls();  // a worker left waiting would otherwise never end
  worker.join();
}

TEST(CloseWait, AWorkerThatDoesNotEndIsGivenUpOnAfterTheWaitWithTheWindowRetitled) {
  Runtime rt;
  // Declared before the window system, whose callback writes to it, so that it is destroyed later.
  std::vector<std::string> log;
  const auto window = platform::CreateHeadlessWindowSystem(
      {}, [&](std::string_view line) { log.emplace_back(line); });
  ASSERT_TRUE(window->CreateMainWindow("game", 64, 48, 0));
  std::atomic<bool> release = false;
  std::atomic<bool> started = false;
  std::thread stuck([&] {
    CountedWorker counted(rt.workers);
    started = true;
    while (!release) std::this_thread::yield();
  });
  while (!started) std::this_thread::yield();
  StopWorkersAndWait(rt, *window);
  // The worker does not look at Stopping, so it is still counted when the wait gives up.
  EXPECT_EQ(rt.workers.liveWorkerCount.load(), 1);
  // Must come before join, which would otherwise wait for good.
  release = true;
  stuck.join();
  EXPECT_EQ(log.back(), "window title システム終了中しばらくお待ちください...");
}

}  // namespace
}  // namespace ruvo
