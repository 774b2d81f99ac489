// The program's command line as a shell or a launcher meets it: the help and the version on
// standard output, a folder without a game named on standard error with a failing exit status.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/entry.h"
#include "support/file_text.h"
#include "support/headless_events.h"
#include "support/programs.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class CommandLineTest : public ::testing::Test {
 protected:
  // Runs build/ruvo headless with `arguments` in `folder` (the test's own when empty), both output
  // streams captured.
  Outcome Run(const std::vector<std::string>& arguments, const fs::path& folder = {}) {
    std::vector<std::string> env = {
        "RUVO_PLATFORM=headless",
        "RUVO_HEADLESS_LOG=" + (temp / "events.log").string(),
        "XDG_RUNTIME_DIR=" + temp.path().string(),
        "HOME=" + temp.path().string(),
    };
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = std::string(RUVO_BINARY_DIR) + "/ruvo";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    Outcome outcome;
    if (spawned == 0) {
      // Both streams are short: each fits its pipe, so reading one after the other cannot block.
      outcome.out = testing::ReadUntilEnd(out[0], 30'000);
      outcome.err = testing::ReadUntilEnd(err[0], 30'000);
      int status = 0;
      if (waitpid(child, &status, 0) == child && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    }
    close(out[0]);
    close(err[0]);
    return outcome;
  }

  testing::TempFolder temp;
};

TEST_F(CommandLineTest, HelpAndVersionAnswerOnStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    const Outcome run = Run({option});
    EXPECT_EQ(run.exitCode, 0) << option;
    EXPECT_TRUE(run.out.starts_with("usage: ruvo [GAME_FOLDER] [Debug/N]\n")) << run.out;
    EXPECT_EQ(run.err, "") << option;
  }
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.out.starts_with("ruvo ")) << version.out;
  EXPECT_EQ(version.out.back(), '\n');
  EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << "one line";
  EXPECT_FALSE(fs::exists(temp / "events.log")) << "no window system was started";
}

TEST_F(CommandLineTest, AnUnknownOptionIsRefused) {
  const Outcome run = Run({"--fullscreen"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ruvo: unknown option --fullscreen (ruvo --help lists the options)\n");
}

// A folder without a game: the box of the game's own, and a line on standard error that names the
// folder and what is missing; the exit status says that the start failed.
TEST_F(CommandLineTest, AFolderWithoutAGameIsNamedAndTheStartFails) {
  fs::create_directories(temp / "empty");
  testing::WriteText(temp / "file", "not a folder");
  fs::create_directories(temp / "odd" / "System.DAT");  // found, but no file to read
  const struct {
    fs::path folder;
    std::string line;
  } cases[] = {
      {temp / "missing", "ruvo: " + (temp / "missing").string() + ": no such folder\n"},
      {temp / "file", "ruvo: " + (temp / "file").string() + ": not a folder\n"},
      {temp / "empty",
       "ruvo: " + (temp / "empty").string() + ": no game here (system.dat is missing)\n"},
      {temp / "odd", "ruvo: " + (temp / "odd" / "System.DAT").string() + ": not a regular file\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Run({c.folder.string()});
    EXPECT_EQ(run.exitCode, kStartFailedExitCode) << c.folder;
    EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> events = testing::ReadHeadlessEvents(temp / "events.log");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "messagebox  | 初期化ファイルの読みこみに失敗しました | OK -> OK");
  }
}

// Without a folder argument a player who starts the program inside a game folder plays that game,
// wherever the program lies: here the game's system.dat is found in the current folder (and then
// refused as a folder), where the program's own folder has none.
TEST_F(CommandLineTest, WithoutAFolderTheCurrentFolderIsPlayedWhenItHoldsAGame) {
  fs::create_directories(temp / "game" / "System.DAT");
  const Outcome run = Run({}, temp / "game");
  EXPECT_EQ(run.exitCode, kStartFailedExitCode);
  EXPECT_EQ(run.err, "ruvo: " + (temp / "game" / "System.DAT").string() + ": not a regular file\n");
}

}  // namespace
}  // namespace ruvo
