/*
 * Checks that logged events reach the file whole, one per line, even when the process is killed or
 * several threads write at once. The fixture names a log file in its own temporary folder through
 * an environment variable, and ReadHeadlessEvents reads the lines back.
 */
#include "platform/headless_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "support/headless_events.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace ruvo::platform {
namespace {

using ruvo::testing::ReadHeadlessEvents;
using ruvo::testing::ScopedEnv;
using ruvo::testing::TempFolder;

class HeadlessLogTest : public ::testing::Test {
 protected:
  TempFolder temp;
  // The order of the members matters: the path needs temp, and the variable below needs the path.
  std::filesystem::path log = temp / "events.log";
  ScopedEnv logVariable{"RUVO_HEADLESS_LOG", log.string()};
};

TEST_F(HeadlessLogTest, WritesOneLinePerEvent) {
  WriteHeadlessLog("messagebox 多重起動");
  // The line break is written as a backslash and an n, so the event stays on one line.
  WriteHeadlessLog("two\r\nlines");
  EXPECT_EQ(ReadHeadlessEvents(log),
            (std::vector<std::string>{"messagebox 多重起動", "two\\nlines"}));
}

TEST_F(HeadlessLogTest, LinesSurviveAKilledProcess) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WriteHeadlessLog("before kill");
    // SIGKILL leaves no chance to flush buffers, so the line must have left the process before the
    // call returned.
    kill(getpid(), SIGKILL);
  }
  waitpid(child, nullptr, 0);
  EXPECT_EQ(ReadHeadlessEvents(log), std::vector<std::string>{"before kill"});
}

TEST_F(HeadlessLogTest, LinesFromManyThreadsStayWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) WriteHeadlessLog(std::string(200, 'x'));
    });
  }
  for (std::thread& thread : threads) thread.join();
  const auto events = ReadHeadlessEvents(log);
  // Four threads write 50 lines each.
  EXPECT_EQ(events.size(), 200u);
  for (const std::string& event : events) ASSERT_EQ(event, std::string(200, 'x'));
}

}  // namespace
}  // namespace ruvo::platform
