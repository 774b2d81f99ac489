// The sample game as the build makes it: its scenario files pass the key check against its own
// configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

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
  AdjustSeenKeyCode(*config);

  int scenarios = 0;
  for (const auto& entry : std::filesystem::directory_iterator(demo / config->seenFolder)) {
    EXPECT_TRUE(CheckScenarioFile(ReadBytes(entry.path()), config->seenKeyCode).has_value())
        << entry.path();
    ++scenarios;
  }
  EXPECT_GT(scenarios, 0);
}

}  // namespace
}  // namespace ruvo::tools::test
