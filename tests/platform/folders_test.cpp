/*
 * Checks how the standard folders follow from environment variables and the user-dirs.dirs file,
 * and how folders are judged writable or part of the system. The lookup tests first pin the
 * variables they depend on with ScopedEnv objects, which have to stay alive while the functions
 * are called, so the settings of the machine do not leak into the results.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace ruvo::platform {
namespace {

using ruvo::testing::ScopedEnv;

TEST(DocumentsFolder, FollowsTheXdgUserDirs) {
  ruvo::testing::TempFolder temp;
  const ScopedEnv home("HOME", temp.path().string());
  const ScopedEnv config("XDG_CONFIG_HOME", (temp / "config").string());
  const ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
  std::filesystem::create_directories(temp / "config");
  struct Case {
    const char* userDirs;  // nullptr: no user-dirs.dirs
    Path expected;
  };
  // $HOME inside the file is replaced by the variable's value. A relative entry is ignored, and
  // like a missing file it leads back to the home folder.
  for (const Case& c :
       {Case{"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",
             temp / "Docs"},
        Case{"XDG_DOCUMENTS_DIR=\"/srv/papers\"\n", "/srv/papers"},
        Case{"XDG_DOCUMENTS_DIR=\"$HOME\"\n", temp.path()},
        Case{"XDG_DOCUMENTS_DIR=\"relative\"\n", temp.path()}, Case{nullptr, temp.path()}}) {
    // Clears the file of the previous case, so that the nullptr case really has none; removing a
    // missing file is no error.
    std::filesystem::remove(temp / "config/user-dirs.dirs");
    if (c.userDirs != nullptr) std::ofstream(temp / "config/user-dirs.dirs") << c.userDirs;
    EXPECT_EQ(DocumentsFolder(), c.expected) << (c.userDirs ? c.userDirs : "no file");
  }
  // The last case left no file, so this answer can come only from the variable.
  const ScopedEnv direct("XDG_DOCUMENTS_DIR", "/data/documents");
  EXPECT_EQ(DocumentsFolder(), "/data/documents");
}

TEST(Folders, FallBackWhenTheVariablesAreMissing) {
  const ScopedEnv home("HOME", "/home/player");
  const ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
  const ScopedEnv tmp("TMPDIR", nullptr);
  // An empty value is treated like a missing one.
  const ScopedEnv runtime("XDG_RUNTIME_DIR", "");
  EXPECT_EQ(DataHomeFolder(), "/home/player/.local/share");
  EXPECT_EQ(platform::TempFolder(), "/tmp");
  EXPECT_EQ(RuntimeFolder(), "/tmp");
  const ScopedEnv otherTmp("TMPDIR", "/var/tmp");
  // The runtime folder falls back on TMPDIR before /tmp.
  EXPECT_EQ(RuntimeFolder(), "/var/tmp");
  const ScopedEnv otherRuntime("XDG_RUNTIME_DIR", "/run/user/1000");
  EXPECT_EQ(RuntimeFolder(), "/run/user/1000");
}

TEST(IsFolderWritable, ProbesAndLeavesNothingBehind) {
  ruvo::testing::TempFolder temp;
  std::ofstream(temp / "file") << "x";
  EXPECT_TRUE(IsFolderWritable(temp.path()));
  // The one entry is the file made above, so the probe has removed its own.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
  EXPECT_FALSE(IsFolderWritable(temp / "missing"));
  EXPECT_FALSE(IsFolderWritable(temp / "file"));
}

TEST(IsInProgramFilesFolder, SystemFoldersAndUnwritableFolders) {
  ruvo::testing::TempFolder temp;
  EXPECT_FALSE(IsInProgramFilesFolder(temp.path()));
  EXPECT_TRUE(IsInProgramFilesFolder("/usr/share/games/demo"));
  // This is /opt/demo2, which is still below /opt.
  EXPECT_TRUE(IsInProgramFilesFolder("/opt/demo/../demo2"));
  EXPECT_TRUE(IsInProgramFilesFolder(temp / "missing"));  // nothing can be written there
}

}  // namespace
}  // namespace ruvo::platform
