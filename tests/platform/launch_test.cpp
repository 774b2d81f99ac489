/*
 * Checks that a target is handed to the system's opener unchanged, without a shell reading it. One
 * test puts its own xdg-open first in PATH and reads back the arguments it received; the headless
 * test looks at the event log instead, where no program is started.
 */
#include "platform/launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/headless_log.h"
#include "support/headless_events.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace ruvo::platform {
namespace {

using ruvo::testing::ScopedEnv;
using ruvo::testing::TempFolder;

std::string ReadAll(int fd) {
  std::string text;
  char buffer[256];
  // Ends at 0, once the writers have closed the pipe, or at -1 on an error.
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  return text;
}

TEST(LaunchOpen, PassesTheTargetAsOneArgumentWithoutAShell) {
  TempFolder temp;
  const std::filesystem::path fifo = temp / "arguments";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A stand-in opener that reports its arguments through the pipe.
  std::ofstream(temp / "xdg-open")
      << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << fifo.string() << "\"\n";
  // The unnamed stream closed at the end of its statement, so the script is complete on disk. It
  // still needs the execute right before it can be started.
  std::filesystem::permissions(temp / "xdg-open", std::filesystem::perms::owner_all);
  const ScopedEnv platform("RUVO_PLATFORM", nullptr);
  const ScopedEnv path("PATH", (temp.path().string() + ":/usr/bin:/bin").c_str());

  // The blanks, `;`, `$(...)` and quotes would each be acted on by a shell.
  const std::string target = "a b; touch x $(id) 'q'";
  ASSERT_TRUE(LaunchOpen(target));
  const int fd = open(fifo.c_str(), O_RDONLY);  // returns once the opener writes
  ASSERT_GE(fd, 0);
  // The first line is the argument count: 1 shows that the target was not split at its blanks.
  EXPECT_EQ(ReadAll(fd), "1\n" + target + "\n");
  close(fd);
}

TEST(LaunchOpen, HeadlessLaunchSpawnsNothingAndLogs) {
  TempFolder temp;
  const ScopedEnv platform("RUVO_PLATFORM", "headless");
  const ScopedEnv log("RUVO_HEADLESS_LOG", (temp / "events.log").string());
  const ScopedEnv path("PATH", "/nonexistent");  // no opener could be started
  EXPECT_TRUE(LaunchOpen("https://example.com/?a=1&b=$(x)"));
  EXPECT_TRUE(LaunchOpen("-n"));  // never an option of the opener
  EXPECT_FALSE(LaunchOpen(""));
  // The empty target is refused and leaves no line. "-n" is logged with "./" in front, which makes
  // it a path.
  EXPECT_EQ(ruvo::testing::ReadHeadlessEvents(temp / "events.log"),
            (std::vector<std::string>{"launch https://example.com/?a=1&b=$(x)", "launch ./-n"}));
}

TEST(LaunchOpen, MissingOpenerIsAFailure) {
  const ScopedEnv platform("RUVO_PLATFORM", nullptr);
  const ScopedEnv path("PATH", "/nonexistent");
  EXPECT_FALSE(LaunchOpen("https://example.com/"));
}

}  // namespace
}  // namespace ruvo::platform
