// `system.dat` with the input as the whole file: the three blocks decoded, then the bounds check
// and the key adjustment the start-up applies. A configuration the check accepts stays within every
// bound it names.
#include <cstddef>
#include <cstdint>
#include <span>

#include "script/system_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ruvo::SystemConfig config;
  std::array<ruvo::MsgWndTemplate, ruvo::kWindowTemplateCount> msgWnds;
  std::array<ruvo::SelWndTemplate, ruvo::kWindowTemplateCount> selWnds;
  ruvo::DecodeSystemDat(std::span(data, size), config, msgWnds, selWnds);
  if (ruvo::CheckSystemConfig(config).empty()) {
    using namespace ruvo::config_limits;
    if (config.screenWidth > kMaxScreenSide || config.siCount > kMaxStrCells ||
        config.objCount > kMaxSceneItems || config.bakLogCount > kMaxBacklogEntries) {
      __builtin_trap();
    }
  }
  ruvo::AdjustSeenKeyCode(config);
  if (config.seenKeyCode[ruvo::kNameFieldSize - 1] != '\0') __builtin_trap();
  return 0;
}
