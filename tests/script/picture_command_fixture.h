// A script VM with a display scene of 64 x 48 pixels (8 objects, 8 CG buffers), an image folder
// the tests write picture files into, and a paint thread that composes the frames Disp requests.
// The image folder starts with "red.cg" and "blue.cg" (8 x 8, packed) and "wide.cg" (8 x 4 blue,
// decoded).
#pragma once

#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "graphics/display_manager.h"
#include "graphics/picture_files.h"
#include "script/engine.h"
#include "script/script_vm_fixture.h"

namespace ruvo::testing {

constexpr int kSceneWidth = 64;
constexpr int kSceneHeight = 48;
constexpr std::uint32_t kSceneObjects = 8;
constexpr std::uint32_t kSceneBuffers = 8;

constexpr Bgr kBlack{0, 0, 0};
constexpr Bgr kRed{0, 0, 255};
constexpr Bgr kBlue{255, 0, 0};

// One colour all over.
Picture Solid(int width, int height, Bgr colour);

class PictureCommandFixture : public ScriptVmFixture {
 protected:
  PictureCommandFixture();
  ~PictureCommandFixture() override;

  // A "RUVOCG00" file (packed picture) and a "RUVOCG01" file (decoded picture, without mask) in
  // the image folder.
  void WriteCg00(std::string_view name, const Picture& picture);
  void WriteCg01(std::string_view name, const Picture& picture);

  // Local saves of "demo-game" into a save folder in the test folder, taken as a game's menu takes
  // them: in a call, with the caller's frame (returned, for its place) on process 0's stack.
  ScriptFrame& PrepareLocalSaves();

  // Runs `source` in process 0 until it has run its last line and a frame it committed has been
  // composed.
  void RunScript(std::string_view source);

  // A line that is to show the error `text` (UTF-8).
  struct ErrorCase {
    const char* line;
    const char* text;
  };
  // Runs each line as a script of its own: each shows its error, and none writes DI[0].
  void ExpectErrors(std::span<const ErrorCase> cases);

  // What the composed frame shows at (x, y).
  Bgr FramePixel(int x, int y);
  // The workers alive besides the fixture's paint thread, which counts itself among them.
  std::int32_t OtherLiveWorkers() const { return engine.workers.liveWorkerCount.load() - 1; }
  DisplayObject& Obj(int n) { return engine.displayManager.objArray[n]; }
  CgBuffer& Cgb(int n) { return engine.displayManager.cgbArray[n]; }
  std::string_view SI(std::size_t i) { return CellText(vm.variables.StrCells(VarArray::SI)[i]); }

 private:
  std::thread painter_;  // the paint thread, until the engine's workers stop
};

}  // namespace ruvo::testing
