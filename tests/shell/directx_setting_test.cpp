/*
 * Checks the small settings file whose first byte holds the DirectX choice and whose next eight
 * hold the frame interval and the effect step. Reading returns the first byte and fills
 * PresentationSettings, with built-in values for what is absent. Writing changes that byte and
 * must keep all that follows it, as the same file can carry other data.
 */
#include "shell/directx_setting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using ruvo::testing::ReadText;
using ruvo::testing::TempFolder;
using ruvo::testing::WriteText;

// Low byte first: 33 becomes 21 00 00 00 in hex. The braces build the string from single
// characters, so its zero bytes are kept.
std::string U32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

struct SettingCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: no file
  std::uint8_t useDirectX;
  std::uint32_t frameInterval;
  std::uint32_t effectStep;
};

// A number counts only when all four of its bytes are there and it is not zero; otherwise 16 or 3
// stays. A leading zero byte is written as std::string(1, '\0') because a literal would end there
// and give an empty string.
const std::vector<SettingCase> kSettingCases = {
    {"missing file", std::nullopt, 1, 16, 3},
    {"empty file", "", 1, 16, 3},
    {"one byte holding 0", std::string(1, '\0'), 0, 16, 3},
    {"one byte holding 2", "\x02", 2, 16, 3},
    {"byte and frame interval", "\x01" + U32(33), 1, 33, 3},
    {"effect step cut short", "\x01" + U32(33) + "\x07\x00", 1, 33, 3},
    {"all nine bytes", std::string(1, '\0') + U32(20) + U32(35), 0, 20, 35},
    {"zero interval and step keep the built-in values", "\x01" + U32(0) + U32(0), 1, 16, 3},
    {"a longer file shared with the global save", "\x02" + U32(25) + U32(4) + std::string(40, 'x'),
     2, 25, 4},
};

TEST(DirectXSetting, ReadsWhatTheFileHoldsInFull) {
  for (const SettingCase& c : kSettingCases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    PresentationSettings settings;
    if (c.file) WriteText(temp / "dx.dat", *c.file);
    EXPECT_EQ(ReadDirectXSetting(settings, temp / "dx.dat"), c.useDirectX);
    EXPECT_EQ(settings.minFrameIntervalMs.load(), c.frameInterval);
    EXPECT_EQ(settings.effectStepMs.load(), c.effectStep);
  }
}

TEST(DirectXSetting, WriteChangesTheFirstByteOnly) {
  TempFolder temp;
  WriteText(temp / "dx.dat", "\x01" + U32(20) + U32(35));
  EXPECT_TRUE(WriteDirectXSetting(temp / "dx.dat", 0));
  EXPECT_EQ(ReadText(temp / "dx.dat"), std::string(1, '\0') + U32(20) + U32(35));
  // A missing file is created with the one byte alone, but a missing folder is not created and the
  // write fails.
  EXPECT_TRUE(WriteDirectXSetting(temp / "new.dat", 2));
  EXPECT_EQ(ReadText(temp / "new.dat"), "\x02");
  EXPECT_FALSE(WriteDirectXSetting(temp / "no" / "such" / "folder.dat", 1));
}

// The file is written whole and renamed over the old one (a new file in its place, nothing left
// beside it); what cannot be read as a file is left alone, without waiting on a pipe.
TEST(DirectXSetting, WriteReplacesTheFileWholeAndLeavesOtherThingsAlone) {
  TempFolder temp;
  WriteText(temp / "dx.dat", "\x01" + U32(20) + U32(35) + "rest of a global save");
  struct stat old {};
  ASSERT_EQ(stat((temp / "dx.dat").c_str(), &old), 0);
  EXPECT_TRUE(WriteDirectXSetting(temp / "dx.dat", 2));
  struct stat now {};
  ASSERT_EQ(stat((temp / "dx.dat").c_str(), &now), 0);
  // The old file still exists while its replacement is written, so the two cannot share an inode
  // number.
  EXPECT_NE(now.st_ino, old.st_ino) << "written in place";
  EXPECT_EQ(ReadText(temp / "dx.dat"), "\x02" + U32(20) + U32(35) + "rest of a global save");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()),
                          std::filesystem::directory_iterator()),
            1);

  std::filesystem::create_directory(temp / "folder.dat");
  EXPECT_FALSE(WriteDirectXSetting(temp / "folder.dat", 1));
  ASSERT_EQ(mkfifo((temp / "pipe.dat").c_str(), 0600), 0);
  // Opening a pipe that has no other end can block for good, so the write runs in a child. If it
  // hangs, the alarm kills the child after ten seconds and WIFEXITED is false. Exit code 0 means
  // that the write returned false, as it should.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);
    _exit(WriteDirectXSetting(temp / "pipe.dat", 1) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the write waited on the pipe";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(std::filesystem::status(temp / "pipe.dat").type(), std::filesystem::file_type::fifo);
}

}  // namespace
}  // namespace ruvo
