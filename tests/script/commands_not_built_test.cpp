// The commands of the table that have no handler yet, as a list: building a command takes its line
// out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "script/command_registry.h"
#include "script/command_table.h"
#include "script/commands/command_families.h"

namespace ruvo {
namespace {

using F = CommandFamily;

// The commands without a handler, by family in the order of CommandFamily, each under the name
// scripts use (with its opcode where its family holds the name more than once).
std::string CommandsWithoutHandler(const CommandRegistry& r) {
  const std::span<const CommandInfo> table = CommandTable();
  std::string text;
  for (int f = 0; f <= static_cast<int>(F::Core); ++f) {
    const auto family = static_cast<F>(f);
    std::string names;
    for (const CommandInfo& command : table) {
      if (command.family != family || r.HandlerOf(command.opcode) != nullptr) continue;
      names += "  " + std::string(command.SourceName());
      const auto sameName = [&](const CommandInfo& other) {
        return other.family == family && other.SourceName() == command.SourceName();
      };
      if (std::count_if(table.begin(), table.end(), sameName) > 1) {
        char opcode[8];
        std::snprintf(opcode, sizeof opcode, " 0x%04X", static_cast<unsigned>(command.opcode));
        names += opcode;
      }
      names += "\n";
    }
    if (!names.empty()) text += std::string(CommandFamilyName(family)) + "\n" + names;
  }
  return text;
}

// What is not built yet. A command that gets its handler leaves this list (and README's "What it
// does not do yet" says the same in words).
constexpr std::string_view kNotBuilt = R"(
Button
  SetButtonOrgData
  SetButtonRect
  SetButtonOBJ
  SetButtonChain
  ReleaseButtonChain
  SelectButton
  ReleaseButton
  ReleaseButtonAll
  StopButton
  ButtonPush
  ButtonPop
  ReleaseButtonStack
  SetButtonUpDown
  ButtonInputOneLock
  StopButtonNoReset
  ReleaseButtonNoReset
  ReleaseButtonAllNoReset
Mouse
  MouseOnOff
  MousePos
  SetMouseCursor
  StartAutoMode
  StopAutoMode
  GetKey
  GetMouseWheel
  GetMouseWheelEx
  ResetWheelCount
  GetMouseInputDT
  GetMouseDT
  GetMousePushDT
  ClearMousePushDT
  SetDispFPS
  MouseHide
  MouseCheckBarrage
  MouseCheckBarrageReset
  MouseCheckDistance
  MouseCapture
  MouseCheckMovePoint
  MouseCheckClickCount
  MouseCheckClickCountReset
  AutoModeVoiceWait
  SetTextAllShow
  ClearKeyPushDT
)";

TEST(CommandsNotBuilt, AreTheCommandsWithoutAHandler) {
  EXPECT_EQ(CommandsWithoutHandler(ProgramCommands()), kNotBuilt.substr(1));
}

}  // namespace
}  // namespace ruvo
