// The sample game as the build makes it: its scenario files pass the key check against its own
// configuration, and its film is a video the runtime plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/video_file.h"
#include "script/scenario_format.h"
#include "script/system_config.h"
#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

TEST(DemoGame, ScenarioFilesMatchTheConfiguration) {
  const std::filesystem::path demo = std::filesystem::path(RUVO_BINARY_DIR) / "demo";
  const Bytes configBytes = ReadBytes(demo / "system.dat");
  ASSERT_FALSE(configBytes.empty());
  auto config = std::make_unique<SystemConfig>();
  auto msgWnds = std::make_unique<std::array<MsgWndTemplate, kWindowTemplateCount>>();
  auto selWnds = std::make_unique<std::array<SelWndTemplate, kWindowTemplateCount>>();
  DecodeSystemDat(configBytes, *config, *msgWnds, *selWnds);
  // Needs the decoded configuration, and has to run before the loop hands seenKeyCode to
  // CheckScenarioFile.
  AdjustSeenKeyCode(*config);

  // Counted because a loop over an empty folder would check nothing and still pass.
  int scenarios = 0;
  // Looks only at the folder's direct entries, and each one has to pass, so a stray file of
  // another kind there fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(demo / config->seenFolder)) {
    EXPECT_TRUE(CheckScenarioFile(ReadBytes(entry.path()), config->seenKeyCode).has_value())
        << entry.path();
    ++scenarios;
  }
  EXPECT_GT(scenarios, 0);
}

TEST(DemoGame, TheFilmIsTwoSecondsOfPictureAndSound) {
  const std::filesystem::path film =
      std::filesystem::path(RUVO_BINARY_DIR) / "demo" / "video" / "closing.mpg";
  std::string error;
  const std::unique_ptr<platform::VideoFile> video = platform::VideoFile::Open(film, 44'100, error);
  // Stops here when the film does not open, since the lines below dereference the pointer; Open's
  // error text goes into the failure message.
  ASSERT_NE(video, nullptr) << error;
  EXPECT_EQ(video->Info().width, 320);
  EXPECT_EQ(video->Info().height, 240);
  EXPECT_TRUE(video->Info().hasSound);
  // A tenth of a second either way is accepted, so 1.9 to 2.1 passes.
  EXPECT_NEAR(video->Info().durationSeconds, 2.0, 0.1);
}

}  // namespace
}  // namespace ruvo::tools::test
