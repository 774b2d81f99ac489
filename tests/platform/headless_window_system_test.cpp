/*
 * Checks a window system that needs no screen and plays a parsed control file as if a player sat
 * at it. The fixture builds one with a log callback; a test then calls it directly, from worker
 * threads or through scripted actions, and compares the log lines and the events turned to
 * strings. The test's own thread is the user-interface thread and has to run the message loop
 * itself. A loop ends by a posted quit, which comes from the test, a worker, a Close event or a
 * chosen log line, so a test that runs one needs one of these.
 */
#include "platform/headless/headless_window_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/time.h"
#include "platform/codepage.h"
#include "platform/headless_log.h"
#include "support/headless_events.h"
#include "support/png_read.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace ruvo::platform {
namespace {

using ruvo::testing::ReadHeadlessEvents;
using ruvo::testing::ScopedEnv;
using ruvo::testing::TempFolder;

// The styles matter here for the frame they give: the cases of HeadlessFrameTest expect sides of 8
// and a top of 31 for this one, 3 and 26 for the next, and no frame for the last.
constexpr std::uint32_t kWindowedStyle = 0x02CF0000;
constexpr std::uint32_t kFixedStyle = 0x02CA0000;
constexpr std::uint32_t kFullScreenStyle = 0x82080000;

// Starts a control file line; the trailing blank lets the command be appended directly.
std::string At(int ms) { return "at " + std::to_string(ms) + " "; }

// Gives an event as one short string, so that a whole run can be compared as a list and a mismatch
// reads well in the test output. It names just the fields that matter for the kind; a key pressed
// as a system key gets the suffix " system".
std::string Describe(const WindowEvent& event) {
  const std::string at = " " + std::to_string(event.pos.x) + "," + std::to_string(event.pos.y);
  const std::string key = " " + std::to_string(event.key) + (event.systemKey ? " system" : "");
  switch (event.kind) {
    case EventKind::KeyDown:
      return "KeyDown" + key;
    case EventKind::KeyUp:
      return "KeyUp" + key;
    case EventKind::MouseDown:
      return "MouseDown " + std::to_string(event.key) + at;
    case EventKind::MouseUp:
      return "MouseUp " + std::to_string(event.key) + at;
    case EventKind::MouseMove:
      return "MouseMove" + at;
    case EventKind::Wheel:
      return "Wheel " + std::to_string(event.delta) + at;
    case EventKind::Activate:
      return event.byClick ? "Activate by click" : "Activate";
    case EventKind::Deactivate:
      return "Deactivate";
    case EventKind::Close:
      return "Close";
    case EventKind::Minimized:
      return "Minimized";
    case EventKind::Maximized:
      return "Maximized";
    case EventKind::Restored:
      return "Restored";
    case EventKind::Resized:
      return "Resized " + std::to_string(event.size.x) + "x" + std::to_string(event.size.y);
    case EventKind::Paint:
      return "Paint";
    case EventKind::DisplayChanged:
      return "DisplayChanged " + std::to_string(event.size.x) + "x" + std::to_string(event.size.y);
    case EventKind::MenuOpened:
      return "MenuOpened";
    case EventKind::MenuClosed:
      return "MenuClosed";
    case EventKind::MenuCommand:
      return "MenuCommand " + std::to_string(event.id);
    case EventKind::NonClientPress:
      return "NonClientPress";
    case EventKind::TitleBar:
      return "TitleBar " + std::to_string(event.id);
  }
  return "?";
}

class HeadlessWindowTest : public ::testing::Test {
 protected:
  // A window system playing `controlFile`; its log lines are collected, with the thread that wrote
  // them. A log line containing `quitOn` ends the message loop.
  void Start(std::string_view controlFile, std::string quitOn = "") {
    // The callback reaches `windows` through `this`, and that pointer is set only when the
    // creation has returned. `quitOn` must therefore not match a line that is logged during the
    // creation itself.
    windows = CreateHeadlessWindowSystem(
        ParseHeadlessScript(controlFile), [this, quitOn](std::string_view line) {
          {
            std::lock_guard lock(logMutex);
            log.emplace_back(line);
            logThreads.push_back(std::this_thread::get_id());
          }
          // Done after the lock's scope has closed: the mutex is not recursive, so a log line
          // written from inside PostQuit would otherwise block on it.
          if (!quitOn.empty() && line.find(quitOn) != std::string_view::npos) windows->PostQuit(0);
        });
  }

  void StartWithWindow(std::string_view controlFile, std::string quitOn = "") {
    Start(controlFile, std::move(quitOn));
    ASSERT_TRUE(windows->CreateMainWindow("title", 640, 480, kWindowedStyle));
  }

  // Hands every event to `events`; a Close ends the loop.
  void RecordEvents() {
    // Events delivered before the handler is set are not recorded, so a test calls this before
    // Show if it wants the first Paint and Activate.
    windows->SetEventHandler([this](const WindowEvent& event) {
      events.push_back(Describe(event));
      if (event.kind == EventKind::Close) windows->PostQuit(0);
    });
  }

  // Returns a copy made under the lock, so the caller can walk it while other threads go on
  // logging. The caller must not hold `logMutex` itself.
  std::vector<std::string> LogLines() {
    std::lock_guard lock(logMutex);
    return log;
  }

  std::vector<std::string> LogLinesStartingWith(std::string_view prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : LogLines()) {
      if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
  }

  std::unique_ptr<WindowSystem> windows;
  std::vector<std::string> events;
  std::mutex logMutex;
  std::vector<std::string> log;
  // Entry i is the thread that wrote `log[i]`; both grow under the same lock, which keeps the
  // indexes in step.
  std::vector<std::thread::id> logThreads;
};

// The worker asks while this thread runs the loop, so both boxes have to cross over to it. The
// first takes the queued No although its default is Yes; the second finds the queue empty and
// takes its default, Retry.
TEST_F(HeadlessWindowTest, BoxFromAWorkerIsShownOnTheUiThreadAnsweredAndLogged) {
  StartWithWindow("answer No\n");
  MessageBoxAnswer first{}, second{};
  std::thread worker([&] {
    // "テスト" and "確認" in Shift-JIS.
    first = windows->ShowMessageBox("\x83\x65\x83\x58\x83\x67\r\n2", "\x8A\x6D\x94\x46",
                                    MessageBoxButtons::YesNo, MessageBoxAnswer::Yes);
    second = windows->ShowMessageBox("again", "", MessageBoxButtons::RetryCancel,
                                     MessageBoxAnswer::Retry);
    // Posted after both boxes have returned, so the loop is still there to serve them.
    windows->PostQuit(0);
  });
  windows->RunMessageLoop();
  worker.join();
  // Reading the answers without a lock is sound because the join comes first.
  EXPECT_EQ(first, MessageBoxAnswer::No);
  EXPECT_EQ(second, MessageBoxAnswer::Retry);
  // The boxes receive Shift-JIS bytes, but the log holds UTF-8 and keeps the CR LF inside the
  // text.
  EXPECT_EQ(LogLinesStartingWith("messagebox"),
            (std::vector<std::string>{"messagebox 確認 | テスト\r\n2 | Yes/No -> No",
                                      "messagebox  | again | Retry/Cancel -> Retry"}));
  // Taken after LogLinesStartingWith, which locks the same mutex and would deadlock if this thread
  // already held it.
  std::lock_guard lock(logMutex);
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].starts_with("messagebox")) {
      EXPECT_EQ(logThreads[i], std::this_thread::get_id());
    }
  }
}

// One control file and two equal boxes asked in turn. Each box uses up one queued answer if there
// is one: with `answer Yes` and a default of No, the first gives Yes and the second No.
struct AnswerCase {
  const char* controlFile;
  MessageBoxButtons buttons;
  MessageBoxAnswer defaultAnswer;
  std::vector<MessageBoxAnswer> answers;  // of two boxes in a row
};

// Joins the parameter interface to the existing fixture, so the cases can use Start and the log
// helpers.
class HeadlessAnswerTest : public HeadlessWindowTest,
                           public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HeadlessAnswerTest, ComesFromTheQueueOrTheDefault) {
  // No window is created: a box can be answered without one, and on the user-interface thread it
  // needs no running loop either.
  Start(GetParam().controlFile);
  std::vector<MessageBoxAnswer> answers;
  for (int box = 0; box < 2; ++box) {
    answers.push_back(
        windows->ShowMessageBox("text", "caption", GetParam().buttons, GetParam().defaultAnswer));
  }
  EXPECT_EQ(answers, GetParam().answers);
}

using A = MessageBoxAnswer;
using B = MessageBoxButtons;
INSTANTIATE_TEST_SUITE_P(
    MessageBoxes, HeadlessAnswerTest,
    ::testing::Values(AnswerCase{"", B::Ok, A::Ok, {A::Ok, A::Ok}},
                      AnswerCase{"", B::YesNo, A::No, {A::No, A::No}},
                      AnswerCase{"answer Yes\n", B::YesNo, A::No, {A::Yes, A::No}},
                      AnswerCase{"answer No\nanswer Yes\n", B::YesNo, A::Yes, {A::No, A::Yes}},
                      AnswerCase{
                          "answer Cancel\n", B::RetryCancel, A::Retry, {A::Cancel, A::Retry}},
                      // An answer the box has no button for is used up; the box takes its default.
                      AnswerCase{"answer Yes\nanswer OK\n", B::Ok, A::Ok, {A::Ok, A::Ok}},
                      AnswerCase{"answer Retry\nanswer No\n", B::YesNo, A::Yes, {A::Yes, A::No}},
                      // A default that is not a button means the first button.
                      AnswerCase{"", B::YesNo, A::Cancel, {A::Yes, A::Yes}},
                      AnswerCase{"", B::RetryCancel, A::Ok, {A::Retry, A::Retry}}));

// Two Yes answers are queued while the default is No, so each result shows where it came from. The
// first box takes a Yes; after the window is destroyed the answer is No, from this thread and from
// a worker alike, and the single log line shows that those boxes were not displayed.
TEST_F(HeadlessWindowTest, BoxAnswersItsDefaultAtOnceWhenItCannotBeShown) {
  Start("answer Yes\nanswer Yes\n");
  auto ask = [&] {
    return windows->ShowMessageBox("q", "c", MessageBoxButtons::YesNo, MessageBoxAnswer::No);
  };
  // Before the window exists the box stands alone.
  EXPECT_EQ(ask(), MessageBoxAnswer::Yes);
  ASSERT_TRUE(windows->CreateMainWindow("t", 64, 48, kWindowedStyle));
  windows->DestroyMainWindow();
  EXPECT_EQ(ask(), MessageBoxAnswer::No);
  MessageBoxAnswer fromWorker{};
  // No loop runs here, so the join returns only if the worker's box gives its answer without
  // waiting for this thread.
  std::thread([&] { fromWorker = ask(); }).join();
  EXPECT_EQ(fromWorker, MessageBoxAnswer::No);
  EXPECT_EQ(LogLinesStartingWith("messagebox").size(), 1u);
}

// The queued Yes again tells the two sources apart: No must be the default, first between
// BeginShutdown and the loop, then from a worker once the loop is over. Neither box may leave a
// log line.
TEST_F(HeadlessWindowTest, BoxDuringShutdownOrAfterTheLoopAnswersItsDefault) {
  StartWithWindow("answer Yes\n");
  auto ask = [&] {
    return windows->ShowMessageBox("q", "c", MessageBoxButtons::YesNo, MessageBoxAnswer::No);
  };
  windows->BeginShutdown();
  EXPECT_EQ(ask(), MessageBoxAnswer::No);
  windows->PostQuit(0);
  windows->RunMessageLoop();
  MessageBoxAnswer fromWorker{};
  std::thread([&] { fromWorker = ask(); }).join();
  EXPECT_EQ(fromWorker, MessageBoxAnswer::No);
  EXPECT_TRUE(LogLinesStartingWith("messagebox").empty());
}

TEST_F(HeadlessWindowTest, CallsFromSeveralWorkersAtOnceAllRunOnTheUiThread) {
  Start("");
  constexpr int kWorkers = 8;
  constexpr int kCallsEach = 50;
  const std::thread::id uiThread = std::this_thread::get_id();
  // A plain int is enough because the increments run on one thread; it is read after the joins.
  // With 8 workers making 50 calls each it must reach 400, so a lost or doubled call shows.
  int callsRun = 0;  // touched by the user-interface thread only
  int callsElsewhere = 0;
  std::atomic<int> working{kWorkers};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (int c = 0; c < kCallsEach; ++c) {
        EXPECT_TRUE(windows->CallOnUiThread([&] {
          ++callsRun;
          if (std::this_thread::get_id() != uiThread || !windows->OnUiThread()) ++callsElsewhere;
        }));
      }
      // The atomic decrement gives 0 to exactly one worker, the last to finish, so the quit cannot
      // come before the others' calls have returned.
      if (--working == 0) windows->PostQuit(0);
    });
  }
  windows->RunMessageLoop();
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(callsRun, kWorkers * kCallsEach);
  EXPECT_EQ(callsElsewhere, 0);
}

// Covers a thread that waits without a message loop. Each worker lowers `liveWorkers` only after
// its request has returned, so if ServeUiCalls did not run the requests, the wait would never end.
TEST_F(HeadlessWindowTest, RequestsAreServedWhileTheUiThreadWaitsForItsWorkers) {
  StartWithWindow("");
  constexpr int kWorkers = 4;
  std::atomic<int> liveWorkers{kWorkers};
  // Not atomic: the requests change it from ServeUiCalls on this thread, one after another.
  int captures = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      EXPECT_TRUE(windows->SendRequest("REQ_CAPTURE_MOUSE", [&] { ++captures; }));
      --liveWorkers;
    });
  }
  // The close wait: the workers end only because their requests are served meanwhile.
  while (liveWorkers > 0) {
    windows->ServeUiCalls();
    // Gives the workers time to run instead of spinning at full speed.
    SleepMs(1);
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(captures, kWorkers);
  EXPECT_EQ(LogLinesStartingWith("request"),
            std::vector<std::string>(kWorkers, "request REQ_CAPTURE_MOUSE"));
}

TEST_F(HeadlessWindowTest, CallsOnceTheLoopHasEndedReturnFalseWithoutRunning) {
  Start("");
  std::atomic<bool> askedToCall{false};
  std::atomic<bool> workerCallRan{false};
  // Starts as true, so the later check fails unless the call really returned false.
  bool workerCallAccepted = true;
  std::thread worker;
  // Runs inside the loop and keeps this thread busy until the worker is about to call. The
  // worker's call may be queued just before the quit or arrive just after it; either way it has to
  // return false, and its function must not run.
  windows->PostToUi([&] {
    worker = std::thread([&] {
      askedToCall = true;
      workerCallAccepted = windows->CallOnUiThread([&] { workerCallRan = true; });
    });
    while (!askedToCall) std::this_thread::yield();
    windows->PostQuit(7);
  });
  EXPECT_EQ(windows->RunMessageLoop(), 7);
  worker.join();
  EXPECT_FALSE(workerCallAccepted);
  EXPECT_FALSE(workerCallRan);
  bool ran = false;
  // The same holds on the user-interface thread itself: once the loop has ended, a direct call is
  // refused too.
  EXPECT_FALSE(windows->CallOnUiThread([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST_F(HeadlessWindowTest, PlayerInputReachesTheWindowInTimeOrder) {
  // The script's times interleave on purpose. Key 65 goes down at 1 and up at 31, after key 18
  // went down at 2, so its release counts as a system key although its press did not. The right
  // click at 40 is released at 70, which puts the wheel of 41 between press and release, at the
  // pointer's last place.
  StartWithWindow(At(0) + "keydown 16\n" + At(1) + "key 65\n" + At(2) + "keydown 18\n" + At(3) +
                  "key 32\n" + At(35) + "keyup 18\n" + At(40) + "click 100 200 right\n" + At(41) +
                  "wheel -1\n" + At(80) + "menu 1003\n" + At(81) + "menu 1007\n" + At(82) +
                  "deactivate\n" + At(83) + "keydown 13\n" + At(84) + "click 1 2\n" + At(120) +
                  "close\n");
  // The two items differ in what a choice does: both open and close the menu, but the greyed 1007
  // sends no command and is logged as ignored.
  windows->SetSystemMenu(
      {{.id = 1003, .text = "reset"}, {.id = 1007, .text = "full", .greyed = true}});
  RecordEvents();
  windows->Show();
  windows->RunMessageLoop();
  EXPECT_EQ(events, (std::vector<std::string>{"Paint",
                                              "Activate",
                                              "KeyDown 16",
                                              "KeyDown 65",
                                              "KeyDown 18 system",
                                              "KeyDown 32 system",
                                              "KeyUp 65 system",
                                              "KeyUp 32 system",
                                              "KeyUp 18 system",
                                              "MouseMove 100,200",
                                              "MouseDown 2 100,200",
                                              "Wheel -1 100,200",
                                              "MouseUp 2 100,200",
                                              "MenuOpened",
                                              "MenuClosed",
                                              "MenuCommand 1003",
                                              "MenuOpened",
                                              "MenuClosed",
                                              "Deactivate",
                                              "MouseMove 1,2",
                                              "Activate by click",
                                              "MouseDown 1 1,2",
                                              "MouseUp 1 1,2",
                                              "Close"}));
  // Key 16 was never released. Key 13 counts as down as well, although its press came while the
  // window was inactive and was never handed to it: the key state follows the player, not the
  // events.
  EXPECT_TRUE(windows->IsKeyDown(16));
  EXPECT_TRUE(windows->IsKeyDown(13));
  EXPECT_FALSE(windows->IsKeyDown(65));
  EXPECT_EQ(windows->PointerPos(), (Point{1, 2}));
  EXPECT_EQ(LogLinesStartingWith("ignored"),
            (std::vector<std::string>{"ignored menu 1007: no such item enabled",
                                      "ignored keydown 13: the window is not active"}));
}

TEST_F(HeadlessWindowTest, CaptureWritesTheLastPresentedFrame) {
  TempFolder temp;
  const auto file = temp / "frame.png";
  // The log line of the capture ends the loop, since this script has no close.
  StartWithWindow(At(0) + "capture " + file.string() + "\n", "capture");
  // A bottom-up picture of 2x2 blue, green, red pixels: its top row is the second in memory.
  const std::vector<std::uint8_t> bottomUp = {
      0,   0, 255, 0,  255, 0,  0, 0,   // bottom row: red, green, row padding
      255, 0, 0,   10, 20,  30, 0, 0};  // top row: blue, (30, 20, 10)
  // Points at the top row, 8 bytes in, with a stride of -8 that leads back to the bottom row. A
  // row is 2 pixels of 3 bytes, padded from 6 to 8. The frame is handed over before the loop
  // because the capture is due at 0.
  windows->FramePresented({bottomUp.data() + 8, 2, 2, -8});
  windows->RunMessageLoop();
  const ruvo::testing::PngPixels png = ruvo::testing::ReadPng(file);
  // The picture's bytes run blue, green, red, so 10, 20, 30 becomes 0x1E140A, and the top row
  // comes first.
  EXPECT_EQ(png.rgb, (std::vector<std::uint32_t>{0x0000FF, 0x1E140A, 0xFF0000, 0x00FF00}));
  EXPECT_EQ(png.width, 2);
  EXPECT_EQ(png.height, 2);
  EXPECT_EQ(LogLinesStartingWith("capture"), std::vector<std::string>{"capture " + file.string()});
}

TEST_F(HeadlessWindowTest, CaptureBeforeAnyFrameWritesNothing) {
  TempFolder temp;
  const auto file = temp / "frame.png";
  StartWithWindow(At(0) + "capture " + file.string() + "\n", "capture");
  // The failure line contains "capture" too, so it ends the loop just as a success would.
  windows->RunMessageLoop();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(LogLinesStartingWith("capture"),
            std::vector<std::string>{"capture " + file.string() + " failed: no frame presented"});
}

TEST(HeadlessKill, EndsTheProcessAtOnceWithItsLogWritten) {
  TempFolder temp;
  const auto log = temp / "events.log";
  // The scripted kill ends the whole process, so it is played in a child and the parent looks at
  // how the child died.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Set in the child after the fork, which leaves the environment of the other tests alone.
    setenv("RUVO_HEADLESS_LOG", log.c_str(), 1);
    auto windows =
        CreateHeadlessWindowSystem(ParseHeadlessScript(At(0) + "kill\n"), WriteHeadlessLog);
    windows->CreateMainWindow("t", 64, 48, kWindowedStyle);
    windows->RunMessageLoop();
    // Reached only if the kill did not work; the parent then sees a normal exit and fails. _exit
    // skips the exit handlers and stream buffers the child inherited from the test program.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // SIGKILL gives a process no chance to flush, so each line, "kill" included, has to be in the
  // file before the signal is raised.
  EXPECT_EQ(ReadHeadlessEvents(log),
            (std::vector<std::string>{"window created 64 48", "window title t", "kill"}));
}

// `frame` is no place on the desktop: its four numbers are the widths of the left, top, right and
// bottom borders.
struct FrameCase {
  std::uint32_t style;
  Rect frame;
  Rect maximizedClient;  // in desktop coordinates
};

class HeadlessFrameTest : public HeadlessWindowTest,
                          public ::testing::WithParamInterface<FrameCase> {};

TEST_P(HeadlessFrameTest, FrameAndMaximisedPlaceFollowTheStyle) {
  StartWithWindow("");
  windows->SetStyle(GetParam().style);
  EXPECT_EQ(windows->FrameFor(GetParam().style), GetParam().frame);
  windows->SetWindowRect({100, 50, 740, 530});
  const Rect client = windows->ClientRect();
  // For the first style the window of 640x480 leaves a client area of 640 - 16 = 624 by 480 - 39 =
  // 441, whose corner lies at 108,81 on the desktop.
  EXPECT_EQ(client.Width(), 640 - GetParam().frame.left - GetParam().frame.right);
  EXPECT_EQ(client.Height(), 480 - GetParam().frame.top - GetParam().frame.bottom);
  EXPECT_EQ(windows->ClientToDesktop({0, 0}),
            (Point{100 + GetParam().frame.left, 50 + GetParam().frame.top}));
  // A maximised framed window hangs its side borders over the desktop's edges: with a top of 31
  // and sides of 8 the client area starts at 31 - 8 = 23, and with 26 and 3 at 23 as well. It ends
  // at 1040, the usable height, while the frameless style covers the full 1080.
  windows->Maximize();
  const Point origin = windows->ClientToDesktop({0, 0});
  const Rect maximized = windows->ClientRect();
  EXPECT_EQ((Rect{origin.x, origin.y, origin.x + maximized.Width(), origin.y + maximized.Height()}),
            GetParam().maximizedClient);
  windows->Restore();
  EXPECT_EQ(windows->WindowRect(), (Rect{100, 50, 740, 530}));
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, HeadlessFrameTest,
    ::testing::Values(FrameCase{kWindowedStyle, {8, 31, 8, 8}, {0, 23, 1920, 1040}},
                      FrameCase{kFixedStyle, {3, 26, 3, 3}, {0, 23, 1920, 1040}},
                      FrameCase{kFullScreenStyle, {0, 0, 0, 0}, {0, 0, 1920, 1080}}));

TEST_F(HeadlessWindowTest, WindowChangesAreLoggedAndReported) {
  StartWithWindow("");
  RecordEvents();
  windows->SetTitle("\x83\x65\x83\x58\x83\x67");
  windows->Show();
  // The outer size of 816x639 less borders of 16 and 39 gives the 800x600 that is logged and
  // reported: sizes are those of the client area, while the logged position is the outer corner.
  windows->SetWindowRect({10, 20, 10 + 816, 20 + 639});
  windows->Minimize();
  EXPECT_EQ(windows->ClientRect(), Rect{});
  windows->Restore();
  windows->Hide();
  // Posted ahead, because the empty script would never end the loop.
  windows->PostQuit(0);
  windows->RunMessageLoop();
  // Restoring logs the place and size again although neither changed, but the events below hold no
  // second Resized.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "window created 640 480", "window title title", "window title テスト",
                            "window shown", "window moved 10 20", "window resized 800 600",
                            "window minimized", "window restored", "window moved 10 20",
                            "window resized 800 600", "window hidden"}));
  EXPECT_EQ(events, (std::vector<std::string>{"Paint", "Activate", "Resized 800x600", "Paint",
                                              "Minimized", "Deactivate", "Restored", "Paint",
                                              "Activate", "Deactivate"}));
}

TEST_F(HeadlessWindowTest, DesktopAndDisplayModes) {
  StartWithWindow("");
  RecordEvents();
  EXPECT_EQ(windows->DisplayBounds(), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(windows->UsableBounds(), (Rect{0, 0, 1920, 1040}));
  // A size the desktop does not offer is refused without a trace: the lists at the end hold no
  // entry for it.
  EXPECT_FALSE(windows->ChangeDisplayMode({1234, 567}));
  EXPECT_TRUE(windows->ChangeDisplayMode({1280, 720}));
  EXPECT_EQ(windows->DisplayBounds(), (Rect{0, 0, 1280, 720}));
  // The usable area stays 40 short of the display's height in either mode: 1040 of 1080, 680 of
  // 720.
  EXPECT_EQ(windows->UsableBounds(), (Rect{0, 0, 1280, 680}));
  EXPECT_EQ(windows->CurrentDisplayMode(), (DisplayMode{1280, 720, 32, 60}));
  windows->RestoreDisplayMode();
  // The second call finds nothing to restore and must add neither an event nor a log line.
  windows->RestoreDisplayMode();
  EXPECT_EQ(windows->DisplayBounds(), (Rect{0, 0, 1920, 1080}));
  windows->PostQuit(0);
  windows->RunMessageLoop();
  EXPECT_EQ(events,
            (std::vector<std::string>{"DisplayChanged 1280x720", "DisplayChanged 1920x1080"}));
  EXPECT_EQ(LogLinesStartingWith("display"),
            (std::vector<std::string>{"display mode 1280 720", "display mode 1920 1080"}));
}

TEST_F(HeadlessWindowTest, CursorClipboardAndCaptureAreLogged) {
  StartWithWindow("");
  // The calls move a counter that starts at 0, and the result is its new value. The log follows
  // the visible state only: going from 0 to -1 hides the cursor, the steps to -2 and back are
  // silent, and reaching 0 shows it.
  EXPECT_EQ(windows->ShowCursor(false), -1);
  EXPECT_EQ(windows->ShowCursor(false), -2);
  EXPECT_EQ(windows->ShowCursor(true), -1);
  EXPECT_EQ(windows->ShowCursor(true), 0);
  EXPECT_TRUE(windows->SetClipboardText("\x83\x65\r\nx"));
  EXPECT_FALSE(windows->SetCursorFromFile("/nonexistent/hand.cur"));
  // An empty path chooses the arrow and succeeds, whereas an unreadable file is logged by its name
  // without the folder.
  EXPECT_TRUE(windows->SetCursorFromFile({}));
  windows->CaptureMouse(true);
  windows->CaptureMouse(false);
  EXPECT_EQ(LogLinesStartingWith("c"),
            (std::vector<std::string>{"cursor hidden", "cursor shown", "clipboard テ\r\nx",
                                      "cursor hand.cur unreadable", "cursor arrow"}));
  EXPECT_EQ(LogLinesStartingWith("mouse"),
            (std::vector<std::string>{"mouse captured", "mouse released"}));
}

// The text boxes: what the player types goes to the box that has the keyboard (the one opened
// last, or the one clicked), one character after another; a TAB and characters the code page lacks
// are not typed, and an edit the owner refuses leaves the box as it was. The actions fall due at
// once (but for the click's release, 30 ms later, and the last type): each takes effect in its
// turn.
TEST_F(HeadlessWindowTest, TypingGoesToTheBoxWithTheKeyboard) {
  // The loop ends on the log line of the last type, which is ignored; its time of 100 leaves room
  // for the click's release at 30.
  StartWithWindow(
      "at 0 type ab\tc한!d\nat 0 keydown 8\nat 0 keyup 8\nat 0 click 5 5\n"
      "at 0 type 名前xy\nat 0 click 300 300\nat 100 type x\n",
      "ignored type x");
  RecordEvents();
  windows->Show();
  std::vector<std::string> edits[2];
  for (int id : {0, 1}) {
    TextEntryBox box;
    // Box 0 covers heights 0 to 20 and box 1 heights 30 to 50, so the click at 5,5 hits box 0 and
    // the one at 300,300 hits neither.
    box.rect = {0, id * 30, 100, id * 30 + 20};
    box.text = id == 1 ? "=" : "";
    box.characterLimit = id == 1 ? 5 : 3;
    // The owner sees the text as it would become and refuses it by returning false. It records the
    // text first, which is why "=abc!" is among the edits although the next one starts from "=abc"
    // again.
    windows->OpenTextEntry(id, box, [&edits, id](std::string_view text) {
      edits[id].push_back(ToUtf8(text));
      return text.find('!') == std::string_view::npos;
    });
  }
  windows->RunMessageLoop();
  EXPECT_EQ(edits[1], (std::vector<std::string>{"=a", "=ab", "=abc", "=abc!", "=abcd", "=abc"}));
  // The limit of 3 counts characters, not bytes: 名 and 前 take two bytes each but count once, and
  // the y that would be the fourth never reaches the owner.
  EXPECT_EQ(edits[0], (std::vector<std::string>{"名", "名前", "名前x"}));
  // The log has one line for each action that changed a box, with its final text, while the owner
  // is asked at every character.
  EXPECT_EQ(LogLinesStartingWith("text box text"),
            (std::vector<std::string>{"text box text 1 =abcd", "text box text 1 =abc",
                                      "text box text 0 名前x"}));
  // The box took the press and the click; the release and the click beside the boxes reached the
  // window.
  std::vector<std::string> input;
  for (const std::string& event : events) {
    if (event.starts_with("Key") || event.starts_with("Mouse")) input.push_back(event);
  }
  EXPECT_EQ(input, (std::vector<std::string>{"KeyUp 8", "MouseMove 300,300", "MouseDown 1 300,300",
                                             "MouseUp 1 300,300"}));
  windows->CloseTextEntry(0);
  windows->CloseTextEntry(0);
  EXPECT_EQ(LogLinesStartingWith("text box closed"),
            (std::vector<std::string>{"text box closed 0"}));
}

TEST_F(HeadlessWindowTest, TheListBoxReportsTheEntryThePlayerSelects) {
  // Entries count from 0, so with two of them `select 2` is out of range: the owner is not called,
  // and the "ignored" line ends the loop.
  StartWithWindow("at 0 select 1\nat 10 select 2\n", "ignored select");
  std::vector<int> selected;
  windows->OpenListBox({.rect = {10, 10, 200, 100}, .entries = {"a", "\x82\xA0"}, .selected = 0},
                       [&selected](int entry) { selected.push_back(entry); });
  windows->RunMessageLoop();
  EXPECT_EQ(selected, std::vector<int>{1});
  EXPECT_EQ(LogLinesStartingWith("list box"),
            (std::vector<std::string>{"list box opened 10 10 200 100 0: a | あ",
                                      "list box selected 1 あ"}));
  windows->CloseListBox();
  // A second close does nothing, as the single log line shows.
  windows->CloseListBox();
  EXPECT_EQ(LogLinesStartingWith("list box closed").size(), 1u);
}

}  // namespace
}  // namespace ruvo::platform
