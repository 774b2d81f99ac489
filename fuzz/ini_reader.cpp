// Ini files with the input as the file's bytes: sections listed, and a value written and read back
// with every entry of its section (the file's own lines among them). What was written reads back:
// the first entry of its key in the first section of its name holds it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/case_fold.h"
#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ruvo::platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ListIniSectionsInText(text);

  const std::string written = WriteIniStringInText(text, "Debug", "RUVoLog", "1");
  for (const auto& [key, value] : ReadIniSectionInText(written, "Debug")) {
    if (!EqualIgnoringCase(key, "RUVoLog")) continue;
    if (value != "1") __builtin_trap();
    return 0;
  }
  __builtin_trap();  // the entry was lost
}
