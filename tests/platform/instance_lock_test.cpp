/*
 * Checks a lock on a name that several holders can have at once: each one holds it, and existed()
 * tells whether another holder was there before. The tests take the name from forked children,
 * from several objects in one process and after a holder was killed, then look at the files left
 * behind. Lock files go below XDG_RUNTIME_DIR, which the tests redirect so that locks of running
 * games play no part.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace ruvo::platform {
namespace {

using ruvo::testing::ScopedEnv;
using ruvo::testing::TempFolder;

class InstanceLockTest : public ::testing::Test {
 protected:
  TempFolder temp;
  // Needs `temp` to exist first. Being declared later, it is also destroyed earlier, so the
  // variable is put back before the folder goes.
  ScopedEnv runtime{"XDG_RUNTIME_DIR", temp.path().string()};
};

// Runs `body` in a child process and gives its exit code.
template <typename Body>
int ExitCodeOfChild(Body body) {
  const pid_t child = fork();
  // _exit keeps the child from returning into the test as a second runner, and skips exit handlers
  // and the output buffers copied from the parent. Objects the child inherited, such as a lock of
  // the parent, are not destroyed in it either.
  if (child == 0) _exit(body());
  int status = 0;
  // -1 stands for a failed fork or wait and for death by a signal. It cannot be mistaken for an
  // exit code, which lies between 0 and 255.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(InstanceLockTest, AnotherProcessSeesTheNameHeld) {
  const InstanceLock first("RUVo");
  ASSERT_TRUE(first.held());
  EXPECT_FALSE(first.existed());
  EXPECT_EQ(ExitCodeOfChild([] {
              const InstanceLock second("RUVo");
              return second.held() && second.existed() ? 0 : 1;
            }),
            0);
  EXPECT_EQ(ExitCodeOfChild([] { return InstanceLock("other").existed() ? 1 : 0; }), 0);
}

TEST_F(InstanceLockTest, NameIsFreedWhenItsHolderDies) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const InstanceLock lock("\x83\x51\x81\x5B\x83\x80");  // a game title in Shift-JIS
    const char held = lock.held() ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(1);
    // Keeps the lock held until the signal comes. SIGKILL runs no destructor, so the name has to
    // come free without help from the holder.
    pause();
    _exit(0);
  }
  char held = 0;
  // Blocks until the child has tried to take the lock, so the next check cannot run too early.
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_TRUE(InstanceLock("\x83\x51\x81\x5B\x83\x80").existed());
  kill(child, SIGKILL);
  // kill only sends the signal; waiting makes sure the child is gone before the name is tried
  // again.
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_FALSE(InstanceLock("\x83\x51\x81\x5B\x83\x80").existed());
}

TEST_F(InstanceLockTest, HoldersInOneProcessCountAsOthers) {
  InstanceLock first("RUVo");
  const InstanceLock second("RUVo");
  EXPECT_TRUE(second.existed());
  EXPECT_FALSE(InstanceLock("ruvo").existed());  // names are exact bytes
  // The move hands the hold over without letting go in between, and the source is left holding
  // nothing.
  InstanceLock moved = std::move(first);
  EXPECT_FALSE(first.held());
  EXPECT_TRUE(moved.held());
  moved.Release();
  EXPECT_FALSE(moved.held());
  EXPECT_TRUE(InstanceLock("RUVo").existed());  // `second` still holds it
}

std::vector<std::string> LockFiles(const std::filesystem::path& runtime) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime, error))
    names.push_back(entry.path().lexically_relative(runtime).string());
  // Directory iteration has no fixed order, so the names are sorted to be comparable with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// Lock files live in one folder of the user's, one stable file a name, and go with their last
// holder: starting and ending games leaves nothing to pile up.
TEST_F(InstanceLockTest, LockFilesStayInOneFolderAndGoWithTheirLastHolder) {
  const std::string folder = "ruvo-locks-" + std::to_string(getuid());
  for (int run = 0; run < 3; ++run) {
    InstanceLock first("RUVo");
    InstanceLock second("RUVo");
    const InstanceLock other("title");
    EXPECT_EQ(LockFiles(temp.path()).size(), 4u) << "the folder, its guard and two names";
    first.Release();
    EXPECT_EQ(LockFiles(temp.path()).size(), 4u) << "the second holder keeps the name";
    // The temporary lock is a holder too, but existed() reports only the others, here `second`.
    EXPECT_TRUE(InstanceLock("RUVo").existed());
    second.Release();
    EXPECT_FALSE(InstanceLock("RUVo").existed());
  }
  // The folder and its guard outlast the locks; only the files of the names are removed.
  EXPECT_EQ(LockFiles(temp.path()), (std::vector<std::string>{folder, folder + "/guard"}));
  // A holder that died leaves its one file, which the name's next holder takes over and removes.
  EXPECT_EQ(ExitCodeOfChild([] {
              const InstanceLock lock("RUVo");
              _exit(lock.held() ? 0 : 1);  // ends without letting go
              return 1;
            }),
            0);
  // _exit skipped the destructor of the child's lock, so its file is still there beside the folder
  // and the guard.
  EXPECT_EQ(LockFiles(temp.path()).size(), 3u);
  { const InstanceLock again("RUVo"); }
  EXPECT_EQ(LockFiles(temp.path()).size(), 2u);
}

TEST_F(InstanceLockTest, AFolderOthersMayWriteIntoIsNotUsed) {
  const std::filesystem::path folder = temp / ("ruvo-locks-" + std::to_string(getuid()));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  // The mode of a newly created folder is cut by the umask, so write access for others is set
  // explicitly.
  chmod(folder.c_str(), 0777);
  EXPECT_FALSE(InstanceLock("RUVo").held());
  std::filesystem::remove(folder);
  std::filesystem::create_symlink(temp.path(), folder);
  EXPECT_FALSE(InstanceLock("RUVo").held()) << "a link in the folder's place";
}

TEST(InstanceLock, UnusableFolderGivesNoLock) {
  const ScopedEnv runtime("XDG_RUNTIME_DIR", "/nonexistent-ruvo-folder");
  const InstanceLock lock("RUVo");
  EXPECT_FALSE(lock.held());
  // A failure to lock is not reported as another holder.
  EXPECT_FALSE(lock.existed());
}

}  // namespace
}  // namespace ruvo::platform
