// Fuzzes the local save reader: the input is a local save file of the sample game (its
// configuration gives the counts); a file the reader accepts is applied to the game as a load
// applies it (without the settling sleep, which only paces real workers).
#include "script/save/local_save.h"

#include <cstdint>
#include <span>

#include "common/sample_save.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  ruvo::tools::SampleSaveGame game;
  ruvo::ParsedLocalSave parsed;
  if (ruvo::ParseLocalSave(game.vm, std::span(bytes, size), parsed)) {
    ruvo::ApplyLocalSave(game.vm, parsed, 0);
  }
  return 0;
}
