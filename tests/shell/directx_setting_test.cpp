#include "shell/directx_setting.h"

#include <gtest/gtest.h>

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
  EXPECT_TRUE(WriteDirectXSetting(temp / "new.dat", 2));
  EXPECT_EQ(ReadText(temp / "new.dat"), "\x02");
  EXPECT_FALSE(WriteDirectXSetting(temp / "no" / "such" / "folder.dat", 1));
}

}  // namespace
}  // namespace ruvo
