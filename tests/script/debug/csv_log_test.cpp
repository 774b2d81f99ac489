#include "script/debug/csv_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using ruvo::testing::ReadText;
using ruvo::testing::TempFolder;
using ruvo::testing::WriteText;

namespace fs = std::filesystem;

TEST(CsvLog, StartsAnEmptyLogAndWritesItsLines) {
  TempFolder temp;
  WriteText(temp / kCurrentLogName, "old lines\n");
  CsvLog log;
  ASSERT_TRUE(log.Create(temp.path()));
  log.Append("a,b\n");
  log.Close();
  EXPECT_EQ(ReadText(temp / kCurrentLogName), "a,b\n");
}

// The debug folder comes with the game: what stands in the log's place is neither written through,
// nor emptied, nor waited on. Each case runs in a child process, so that a wait fails it.
TEST(CsvLog, WritesNothingThroughLinksPipesOrDevices) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& log)> make;
  };
  const Case cases[] = {
      {"a link out of the folder",
       [](const fs::path& folder, const fs::path& log) {
         fs::create_symlink(folder.parent_path() / "outside.txt", log);
       }},
      {"a named pipe", [](const fs::path&, const fs::path& log) { mkfifo(log.c_str(), 0600); }},
      {"a device",
       [](const fs::path&, const fs::path& log) { fs::create_symlink("/dev/null", log); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    WriteText(temp / "outside.txt", "keep me");
    fs::create_directory(temp / "debug");
    c.make(temp / "debug", temp / "debug" / kCurrentLogName);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(10);
      CsvLog log;
      _exit(log.Create(temp / "debug") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the log waited";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the log was opened";
    EXPECT_EQ(ReadText(temp / "outside.txt"), "keep me");
  }
}

}  // namespace
}  // namespace ruvo
