// Writes scenario files ("seen????.sdt"): the 20-byte header, the label table with scrambled names,
// the key field and the bytecode, in this order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/scenario_format.h"

namespace ruvo::tools {

// Longest label name and longest string the runtime's 260-byte buffers hold with their terminator.
constexpr std::size_t kMaxScenarioStringBytes = kLabelNameCapacity - 1;

struct ScenarioLabel {
  std::string name;      // game code page
  std::uint32_t target;  // relative to the code origin
};

struct ScenarioParts {
  std::vector<ScenarioLabel> labels;
  std::string keyCode;  // the configured seenKeyCode, game code page
  std::size_t gameIdLength = 0;
  std::uint32_t pageCount = 0;
  std::uint32_t choiceCount = 0;
  std::vector<std::uint8_t> code;
};

// Appends `text` with every byte XOR-ed with the string key, then the key itself (the terminator).
void AppendScrambled(std::vector<std::uint8_t>& out, std::string_view text);

// Offset inside the label table of each label's target field: the label operand of GOTO and Call.
std::vector<std::uint32_t> LabelTargetFieldOffsets(std::span<const ScenarioLabel> labels);

// The key field of a key code: the start-up adjustment of the key code (it depends on the length of
// the game id), then the key-field mask, terminator included.
std::vector<std::uint8_t> EncodeKeyField(std::string_view keyCode, std::size_t gameIdLength);

std::vector<std::uint8_t> BuildScenarioFile(const ScenarioParts& parts);

}  // namespace ruvo::tools
