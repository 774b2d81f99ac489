// Fuzzes the global save reader: the input is a global save file of the sample game, applied to
// it as a global load applies a file.
#include "script/save/global_save.h"

#include <cstdint>
#include <span>

#include "common/sample_save.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  ruvo::tools::SampleSaveGame game;
  ruvo::ApplyGlobalSave(game.vm, std::span(bytes, size));
  return 0;
}
