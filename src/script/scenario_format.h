// The layout of a scenario file: a 20-byte header (code offset, page count, choice count, label
// count, key-field offset), the label table from offset 20, the key field and the bytecode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ruvo {

constexpr std::size_t kScenarioHeaderSize = 20;
// A label name holds at most 259 bytes and its terminator.
constexpr std::size_t kLabelNameCapacity = 260;

struct ScenarioHeader {
  std::uint32_t codeOffset = 0;
  std::uint32_t pageCount = 0;
  std::uint32_t choiceCount = 0;
  std::uint32_t labelCount = 0;
  std::uint32_t keyFieldOffset = 0;
};

// Why a scenario file cannot be used: its layout does not fit its size (it is damaged), or its key
// field holds another key code (it belongs to another game or build).
enum class ScenarioFault { None, Damaged, KeyMismatch };

struct ScenarioCheck {
  std::optional<ScenarioHeader> header;  // set when `fault` is None
  ScenarioFault fault = ScenarioFault::None;
};

// The header of a whole scenario file when the file is sound and its key field decodes to
// `keyCode`. Sound: the header is whole, the code offset, the key field's start, every label entry
// and target lie inside the file, and the page and choice counts are no larger than the file.
ScenarioCheck InspectScenarioFile(std::span<const std::uint8_t> data, std::string_view keyCode);
// The same, without saying why a file is refused.
std::optional<ScenarioHeader> CheckScenarioFile(std::span<const std::uint8_t> data,
                                                std::string_view keyCode);

// The instruction pointer (code offset + target) of the first label named `name`, compared byte
// for byte; a stored name longer than 259 bytes matches nothing. nullopt when no label matches or
// the table does not fit the data.
std::optional<std::uint32_t> FindLabelTarget(std::span<const std::uint8_t> data,
                                             const ScenarioHeader& header, std::string_view name);

}  // namespace ruvo
