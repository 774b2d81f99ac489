// Assembled scenario files through the runtime's own reading: the key field matches the key code as
// the runtime adjusts it, and labels resolve to the instructions written after them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/script_assembler.h"
#include "script/scenario_format.h"
#include "script/system_config.h"

namespace ruvo::tools::test {
namespace {

std::string AdjustedKeyCode(const char* gameId, const char* keyCode) {
  SystemConfig config{};
  std::strcpy(config.gameId, gameId);
  std::strcpy(config.seenKeyCode, keyCode);
  AdjustSeenKeyCode(config);
  return config.seenKeyCode;
}

TEST(ScenarioRoundTrip, LabelsResolveToTheirInstructions) {
  AssemblerOptions options;
  options.keyCode = "KEY-0042";
  options.gameId = "round-trip";
  const AssemblyResult result = AssembleScenario(
      "start:\n  Wait 1\nloop: 開く:\n  while{ DI[0] < 2\n  inner:\n    DI[0] = DI[0] + 1\n  "
      "}\nend:\n",
      options);
  ASSERT_TRUE(result.Ok());

  const auto header = CheckScenarioFile(result.file, AdjustedKeyCode("round-trip", "KEY-0042"));
  ASSERT_TRUE(header.has_value());
  EXPECT_FALSE(
      CheckScenarioFile(result.file, AdjustedKeyCode("round-trip", "KEY-0043")).has_value());
  // The adjustment depends on the length of the game id.
  EXPECT_FALSE(CheckScenarioFile(result.file, AdjustedKeyCode("game", "KEY-0042")).has_value());

  const std::uint32_t code = header->codeOffset;
  struct Expected {
    std::string name;
    std::uint32_t target;
  };
  // Wait: 7 bytes; while{ with a two-term condition: 20; the "Num + Num" assignment: 17; block
  // end: 8.
  for (const Expected& label :
       {Expected{"start", 0}, Expected{"loop", 7}, Expected{"\x8A\x4A\x82\xAD", 7},
        Expected{"inner", 27}, Expected{"end", 52}}) {
    EXPECT_EQ(FindLabelTarget(result.file, *header, label.name), code + label.target) << label.name;
  }
  EXPECT_FALSE(FindLabelTarget(result.file, *header, "Start").has_value());
  EXPECT_EQ(code + 52, result.file.size());
}

}  // namespace
}  // namespace ruvo::tools::test
