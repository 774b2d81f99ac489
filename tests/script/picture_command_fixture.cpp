/*
 * Puts a script engine on top of a real game folder in a temporary directory, with a small display
 * scene and a running paint thread, so that picture commands go all the way to a composed frame.
 * The constructor lays out folder, pictures and scene before the thread starts, and the destructor
 * stops and joins the thread before it clears the objects. RunScript steps process 0 to the end of
 * a script and then passes through engine.drawLock, the lock the compositor commits under.
 * FramePixel takes the same lock to read the result.
 */
#include "script/picture_command_fixture.h"

#include <filesystem>
#include <memory>

#include "graphics/frame_cycle.h"
#include "graphics/surface_helpers.h"
#include "platform/codepage.h"
#include "script/engine.h"
#include "script/resource_files.h"
#include "script/system_config.h"
#include "shell/entry.h"
#include "support/file_text.h"

namespace ruvo::testing {

namespace {

// The size is passed along with the pointer, so zero bytes inside a picture file don't cut it
// short.
void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  WriteText(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

// The product is taken in int before the cast, so both sides must be non-negative and small;
// Solid(8, 4, kBlue) gives 32 equal pixels.
Picture Solid(int width, int height, Bgr colour) {
  return {width, height, std::vector<Bgr>(static_cast<std::size_t>(width * height), colour), {}};
}

PictureCommandFixture::PictureCommandFixture() {
  std::filesystem::create_directories(temp / "cg");
  engine.resources.resourceArchives.SetGameFolder(temp.path());
  platform::CopyToField(engine.config.systemConfig.cgFolder,
                        sizeof engine.config.systemConfig.cgFolder, "cg");
  // The pictures below are loose files in "cg", so no folder is marked as having an archive.
  for (auto& flag : engine.resources.folderHasArchive) flag = 0;
  WriteCg00("red.cg", Solid(8, 8, kRed));
  WriteCg00("blue.cg", Solid(8, 8, kBlue));
  WriteCg01("wide.cg", Solid(8, 4, kBlue));
  // The scene has to stand before the next statement, because the paint thread works on
  // displayManager as soon as it starts.
  InitDisplayScene(engine.displayManager, nullptr, kSceneWidth, kSceneHeight,
                   {kSceneBuffers, kSceneObjects, 1, kSceneObjects / 2, kSceneObjects / 2});
  painter_ = std::thread([this] { PaintThread(engine.displayManager); });
  // Until the paint thread has counted itself in, OtherLiveWorkers would miscount.
  while (engine.workers.liveWorkerCount.load() == 0) std::this_thread::yield();
}

PictureCommandFixture::~PictureCommandFixture() {
  // The paint thread runs until the workers are stopped, so a join without this call would not
  // return.
  engine.workers.Stop();
  painter_.join();
  CountedLockHold hold(engine.drawLock);
  for (std::uint32_t i = 0; i < kSceneObjects; ++i) {
    ClearObjState(Obj(static_cast<int>(i)).front);
    ClearObjState(Obj(static_cast<int>(i)).back);
  }
  engine.displayManager.dispLocked = 0;
}

void PictureCommandFixture::WriteCg00(std::string_view name, const Picture& picture) {
  WriteFile(temp / "cg" / name, EncodeCg00(picture));
}

void PictureCommandFixture::WriteCg01(std::string_view name, const Picture& picture) {
  WriteFile(temp / "cg" / name, EncodeCg01(EncodePng(picture), {}));
}

// The frame is owned by a unique_ptr inside the call stack entry: the returned reference outlives
// a growing stack, but not the removal of that entry.
ScriptFrame& PictureCommandFixture::PrepareLocalSaves() {
  std::filesystem::create_directories(temp / "save");
  engine.saveFolderPath = temp / "save";
  platform::CopyToField(engine.config.systemConfig.gameId, sizeof engine.config.systemConfig.gameId,
                        "demo-game");
  vm.slots[0].callStack.push_back({std::make_unique<ScriptFrame>(), CallKind::Ordinary});
  return *vm.slots[0].callStack.back().frame;
}

void PictureCommandFixture::RunScript(std::string_view source) {
  // The added NOP gives each script a known last instruction at seen.size - 2. When ip stands
  // there, the source has run; a script that loops uses up the 1000 steps and fails the assertion,
  // which leaves only this function, not the calling test.
  LoadScript(std::string(source) + "\nNOP");
  // No script here runs more than a few hundred instructions.
  for (int i = 0; i < 1000 && Frame().ip != seen.size - 2; ++i) Run(1);
  ASSERT_EQ(Frame().ip, seen.size - 2) << "the script did not reach its end";
  // A frame Disp saw taken may still be in the compositor, which commits under drawLock: once the
  // lock is had, the committed state can be read.
  const CountedLockHold hold(engine.drawLock);
}

void PictureCommandFixture::ExpectErrors(std::span<const ErrorCase> cases) {
  const std::size_t before = ErrorBoxes().size();
  std::vector<std::string> expected;
  for (const ErrorCase& c : cases) {
    // The mark is set again before each line, so a line that writes DI[0] fails its own check.
    DI(0) = -5;
    RunScript(c.line);
    expected.push_back(c.text);
    EXPECT_EQ(DI(0), -5) << c.line;
  }
  const std::vector<std::string> boxes = ErrorBoxes();
  // Only boxes added since the start are compared; the min keeps the iterator in range should the
  // list have become shorter.
  EXPECT_EQ(std::vector<std::string>(boxes.begin() + std::min(before, boxes.size()), boxes.end()),
            expected);
}

Bgr PictureCommandFixture::FramePixel(int x, int y) {
  CountedLockHold hold(engine.drawLock);
  return PixelOf(*engine.displayManager.frameSurface, x, y);
}

}  // namespace ruvo::testing
