// Fuzzes the scenario assembler with the input as source text: any text gives either errors or a
// scenario file whose header is sound.
#include "common/script_assembler.h"

#include <cstdint>
#include <string_view>

#include "script/scenario_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ruvo::tools::AssemblerOptions options;
  options.keyCode = "KEY";
  const auto result = ruvo::tools::AssembleScenario(
      std::string_view(reinterpret_cast<const char*>(data), size), options);
  if (result.Ok() == result.file.empty()) __builtin_trap();
  if (result.Ok() && result.file.size() < ruvo::kScenarioHeaderSize) __builtin_trap();
  return 0;
}
