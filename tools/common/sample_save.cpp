/*
 * Sets up a small game state and produces a local and a global save from it. The constructor sizes
 * the variables, read flags, volumes and display scene; the two save functions then set fixed
 * cells inside those sizes, so shrinking a size here means checking the indexes there. Both
 * functions change the game they are given.
 */
#include "common/sample_save.h"

#include "graphics/display_manager.h"
#include "platform/codepage.h"
#include "script/save/global_save.h"
#include "script/save/local_save.h"

namespace ruvo::tools {

SampleSaveGame::SampleSaveGame() {
  SystemConfig& config = engine.config.systemConfig;
  platform::CopyToField(config.gameId, sizeof config.gameId, "sample");
  config.dgCount = 4;
  config.sgCount = 2;
  config.koeCharCount = 2;
  vm.koeVolumes.assign(2, 100);
  for (std::uint16_t n : {1, 2}) {
    SeenFile& seen = vm.seenFiles.emplace_back();
    seen.seenNo = n;
    // File 1 gets 2 kidokuFlags and 1 selKidokuMasks entry, file 2 gets 3 and 2; SampleGlobalSave
    // sets the last flag of file 2.
    seen.kidokuFlags.assign(n + 1u, 0);
    seen.selKidokuMasks.assign(n, 0);
  }
  InitDisplayScene(engine.displayManager, nullptr, 32, 24, {2, 4, 1, 2, 3});
  vm.variables.Allocate({4, 4, 4, 2, 2, 2});
  vm.slots[0].frame = std::make_unique<ScriptFrame>();
  auto caller = std::make_unique<ScriptFrame>();
  caller->seenNo = 1;
  caller->ip = 32;
  vm.slots[0].callStack.push_back({std::move(caller), CallKind::Ordinary});
}

// Object states are cleared under the draw lock while engine and vm still exist, since members are
// destroyed only after this body.
SampleSaveGame::~SampleSaveGame() {
  DisplayManager& m = engine.displayManager;
  CountedLockHold draw(m.drawLock);
  for (int n = 0; n < m.objCount; ++n) {
    ClearObjState(m.objArray[n].front);
    ClearObjState(m.objArray[n].back);
  }
}

std::vector<std::uint8_t> SampleLocalSave(SampleSaveGame& game) {
  game.vm.variables.IntCells(VarArray::DI)[1] = 12;
  SetCellText(game.vm.variables.StrCells(VarArray::SI)[0], "text");
  {
    // The inner block releases the draw lock before the snapshot is built.
    DisplayManager& m = game.engine.displayManager;
    CountedLockHold draw(m.drawLock);
    auto picture = std::make_unique<ImageSurface>();
    CreatePackedSurface(*picture, 3, 2, true);
    SetOwnedImage(m.objArray[1].front, std::move(picture));
    m.objArray[1].front.imageLink = kOwnChangedPicture;
    m.objArray[1].visibleNow = 1;
    CreateGdipSurface(m.cgbArray[0].image, 2, 2, true);
  }
  std::vector<std::uint8_t> file;
  BuildSaveSnapshot(game.vm, 4, 3, file);
  return file;
}

std::vector<std::uint8_t> SampleGlobalSave(SampleSaveGame& game) {
  game.vm.variables.IntCells(VarArray::DG)[0] = 5;
  game.vm.koeVolumes[1] = 50;
  game.vm.seenFiles[1].kidokuFlags[2] = 1;
  game.vm.seenFiles[0].selKidokuMasks[0] = 3;
  return BuildGlobalSave(game.vm);
}

}  // namespace ruvo::tools
