// A small game for the save files' seeds and fuzzing: an engine without a window with a fixed small
// configuration (a 32 x 24 scene of 4 objects, 2 CG buffers and 1 mask slot, a few variables of
// each kind, two voice characters, two scenario files with read flags, the game id "sample") and
// process 0 called from the game's frame, so that it can be saved.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/engine.h"
#include "script/script_vm.h"

namespace ruvo::tools {

struct SampleSaveGame {
  SampleSaveGame();
  ~SampleSaveGame();
  SampleSaveGame(const SampleSaveGame&) = delete;
  SampleSaveGame& operator=(const SampleSaveGame&) = delete;

  Engine engine;
  ScriptVm vm{engine};
};

// The game's local save with a few variables set and a picture of its own in object 1.
std::vector<std::uint8_t> SampleLocalSave(SampleSaveGame& game);
// Its global save, with a global variable, a voice volume and read flags set.
std::vector<std::uint8_t> SampleGlobalSave(SampleSaveGame& game);

}  // namespace ruvo::tools
