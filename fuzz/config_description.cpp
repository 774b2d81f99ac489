// ruvo-mkconfig's configuration description with the input as its text: any text gives either
// errors naming their lines or a whole system.dat.
#include "common/config_description.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/system_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const ruvo::tools::Bytes file = ruvo::tools::BuildSystemDat(text, "desc.txt");
    if (file.size() != ruvo::kSystemDatSize) __builtin_trap();
  } catch (const ruvo::tools::ToolError& error) {
    if (std::string_view(error.what()).find("desc.txt") == std::string_view::npos) __builtin_trap();
  }
  return 0;
}
