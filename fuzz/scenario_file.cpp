// Fuzzes the scenario file check and the label search with the input as a whole scenario file.
#include <cstdint>
#include <span>

#include "script/scenario_format.h"

namespace {

std::uint32_t U32At(std::span<const std::uint8_t> data, std::size_t pos) {
  if (data.size() < pos + 4) return 0;
  return data[pos] | data[pos + 1] << 8 | data[pos + 2] << 16 |
         static_cast<std::uint32_t>(data[pos + 3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::span<const std::uint8_t> data(bytes, size);
  if (const auto header = ruvo::CheckScenarioFile(data, "KEY")) {
    if (header->codeOffset > size || header->pageCount > size || header->choiceCount > size) {
      __builtin_trap();
    }
    if (const auto ip = ruvo::FindLabelTarget(data, *header, "start"); ip && *ip > size)
      __builtin_trap();
  }
  // The label search on its own, with whatever the header says.
  const ruvo::ScenarioHeader raw{U32At(data, 0), U32At(data, 4), U32At(data, 8), U32At(data, 12),
                                 U32At(data, 16)};
  ruvo::FindLabelTarget(data, raw, "start");
  ruvo::FindLabelTarget(data, raw, "");
  return 0;
}
