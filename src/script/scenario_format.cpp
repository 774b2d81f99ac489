/*
 * Checks a scenario file's layout and key, and looks up labels in its table. InspectScenarioFile
 * bounds the header values, walks the label table and compares the key field last;
 * CheckScenarioFile drops the reason for a refusal. FindLabelTarget walks the same table through
 * WalkLabels and expects a header that has already been accepted for the same data.
 */
#include "script/scenario_format.h"

#include <algorithm>

#include "base/little_endian.h"
#include "base/project_keys.h"

namespace ruvo {
namespace {

// Calls visit(encoded name, target) for each label entry until it returns true. False when an
// entry runs past the end of the data.
template <typename Visit>
bool WalkLabels(std::span<const std::uint8_t> data, const ScenarioHeader& header, Visit visit) {
  std::size_t pos = kScenarioHeaderSize;
  for (std::uint32_t i = 0; i < header.labelCount; ++i) {
    if (pos > data.size()) return false;
    // Names are stored XORed with the string key, so the terminating zero appears as the key byte
    // itself.
    const auto nameEnd = std::find(data.begin() + pos, data.end(), keys::kStringKey);
    if (nameEnd == data.end()) return false;
    const auto terminator = static_cast<std::size_t>(nameEnd - data.begin());
    // Five bytes are the terminator and the 32-bit target: a 3-byte name at 20 ends at 23, its
    // target fills 24 to 27 and the next entry starts at 28.
    if (data.size() - terminator < 5) return false;
    if (visit(data.subspan(pos, terminator - pos), ReadLe32(data.data() + terminator + 1)))
      return true;
    pos = terminator + 5;
  }
  return true;
}

// The key field starts inside the file (the caller checked); one that runs past its end holds
// another key code than the one looked for.
bool KeyFieldMatches(std::span<const std::uint8_t> data, std::uint32_t offset,
                     std::string_view keyCode) {
  if (data.size() - offset < keyCode.size() + 1) return false;
  for (std::size_t i = 0; i <= keyCode.size(); ++i) {
    const auto decoded = static_cast<std::uint8_t>(data[offset + i] ^ keys::KeyFieldMask(i));
    // The terminator is compared too, so a longer stored code that merely begins with `keyCode`
    // does not match.
    const auto expected = i < keyCode.size() ? static_cast<std::uint8_t>(keyCode[i]) : 0;
    if (decoded != expected) return false;
  }
  return true;
}

}  // namespace

ScenarioCheck InspectScenarioFile(std::span<const std::uint8_t> data, std::string_view keyCode) {
  if (data.size() < kScenarioHeaderSize) return {std::nullopt, ScenarioFault::Damaged};
  const ScenarioHeader header{ReadLe32(data.data()), ReadLe32(data.data() + 4),
                              ReadLe32(data.data() + 8), ReadLe32(data.data() + 12),
                              ReadLe32(data.data() + 16)};
  const std::uint64_t size = data.size();
  if (header.codeOffset > size || header.pageCount > size || header.choiceCount > size ||
      header.keyFieldOffset > size) {
    return {std::nullopt, ScenarioFault::Damaged};
  }
  bool targetsInside = true;
  const bool tableInside = WalkLabels(data, header, [&](auto, std::uint32_t target) {
    // The sum is made in 64 bits; in 32 bits, 0x100 + 0xFFFFFFFF would wrap to 0xFF and pass.
    targetsInside = std::uint64_t{header.codeOffset} + target <= size;
    // Stopping early makes WalkLabels return true, so a bad target is reported through the flag
    // instead.
    return !targetsInside;
  });
  if (!tableInside || !targetsInside) return {std::nullopt, ScenarioFault::Damaged};
  // Tested after the layout, so a damaged file is reported as damaged even if its key differs as
  // well.
  if (!KeyFieldMatches(data, header.keyFieldOffset, keyCode))
    return {std::nullopt, ScenarioFault::KeyMismatch};
  return {header, ScenarioFault::None};
}

std::optional<ScenarioHeader> CheckScenarioFile(std::span<const std::uint8_t> data,
                                                std::string_view keyCode) {
  return InspectScenarioFile(data, keyCode).header;
}

std::optional<std::uint32_t> FindLabelTarget(std::span<const std::uint8_t> data,
                                             const ScenarioHeader& header, std::string_view name) {
  std::optional<std::uint32_t> found;
  WalkLabels(data, header, [&](std::span<const std::uint8_t> encoded, std::uint32_t target) {
    if (encoded.size() >= kLabelNameCapacity || encoded.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if ((encoded[i] ^ keys::kStringKey) != static_cast<std::uint8_t>(name[i])) return false;
    }
    // The sum is not checked here; the earlier inspection established that it lies inside the
    // file.
    found = header.codeOffset + target;
    return true;
  });
  return found;
}

}  // namespace ruvo
