/*
 * Stores the running game as a fixed header followed by a sequence of state blocks, and brings
 * such a file back. Saving takes two steps: a snapshot is written and its path remembered in the
 * script VM, then a commit copies it to a slot with the time filled in. Loading first stages every
 * block without applying it, and only a file that parses to its last byte reaches the step that
 * tears down the running state. One block table drives writing, parsing and applying, so its order
 * is part of the file format.
 */
#include "script/save/local_save.h"

#include <chrono>
#include <cstring>

#include "base/field_text.h"
#include "base/time.h"
#include "graphics/blit.h"
#include "platform/codepage.h"
#include "script/choice_items.h"
#include "script/choices.h"
#include "script/indicators.h"
#include "script/save/saved_image.h"
#include "script/script_vm.h"
#include "script/system_reset.h"

namespace ruvo {
namespace {

using namespace local_save;

constexpr std::uint16_t kOpcodeR = 0x0E04;

// The thumbnail: the composed frame scaled to (w + 1) x (h + 1), its first column and last row
// left out.
void MakeThumbnail(DisplayManager& m, std::uint16_t w, std::uint16_t h, ImageSurface& thumbnail) {
  // Without a loaded frame, or when a surface cannot be created, the thumbnail is left released
  // and the save goes on without a picture.
  ImageSurface scaled;
  if (!m.frameSurface || !IsLoaded(*m.frameSurface) ||
      !CreatePackedSurface(thumbnail, w, h, false) ||
      !CreatePackedSurface(scaled, w + 1u, h + 1u, false)) {
    ReleaseSurface(thumbnail);
    return;
  }
  const Rect all{0, 0, StoredWidth(*m.frameSurface), StoredHeight(*m.frameSurface)};
  // Clipped to the frame's real size, so the scaling does not read beyond it when the game size is
  // larger: a game width of 800 over a stored width of 640 gives 640.
  const Rect game{0, 0, std::min(m.gameWidth, all.right), std::min(m.gameHeight, all.bottom)};
  BlitSmooth(scaled, Rect{0, 0, w + 1, h + 1}, *m.frameSurface, game, 255, nullptr);
  // Drawing at x = -1 does the cropping. For a 4 x 3 thumbnail the scaled picture is 5 x 4: its
  // columns 1 to 4 land on 0 to 3, and its row 3 falls below the target.
  BlitCopyRect(thumbnail, -1, 0, scaled, Rect{0, 0, w + 1, h + 1});
}

// Writes the fields in the order of the offsets in local_save, which other code uses to reach them
// directly. The time stays zero until CommitLocalSave fills it in at kTimeOffset.
void WriteHeader(ScriptVm& vm, SaveWriter& out, const ImageSurface& thumbnail) {
  const SystemConfig& config = vm.engine.config.systemConfig;
  std::array<std::uint8_t, 4> stamp{};
  std::memcpy(stamp.data(), &config, stamp.size());
  out.Bytes(stamp);
  out.Text(SaveIdentity(config, 'l'), kIdentitySize);
  out.Zeros(kCommentSize);
  out.Zeros(kTimeSize);
  out.Text(vm.engine.msgWnd.speakerName, kSpeakerSize);
  out.Text(vm.engine.msgWnd.pageText, kPageTextSize);
  WriteSizedPackedBlock(out, thumbnail);
}

// A file too short to hold the whole field does not match. The field is measured with strnlen, so
// one without a terminator is not read past its 260 bytes.
bool IdentityMatches(ScriptVm& vm, std::span<const std::uint8_t> file, char prefix,
                     std::size_t offset) {
  if (file.size() < offset + kIdentitySize) return false;
  const auto* field = reinterpret_cast<const char*>(file.data() + offset);
  return std::string_view(field, strnlen(field, kIdentitySize)) ==
         SaveIdentity(vm.engine.config.systemConfig, prefix);
}

// The state the restored one replaces is let go (steps before the body is applied).
void ReleaseRunningState(ScriptVm& vm) {
  Engine& e = vm.engine;
  DisplayManager& m = e.displayManager;
  // Process 0 is not released; its slot stays and only loses its call stack.
  for (std::uint16_t p = 1; p < kProcessCount; ++p) ReleaseProcess(vm, p);
  vm.liveSubProcCount = 0;
  vm.slots[0].callStack.clear();
  m.frame.drawChangePending = 1;
  SetFrameFlags(m, frame_flag::kDrawPending);
  ClearFrameFlags(m, frame_flag::kFrameRequested);
  // System objects that hold a picture but are not shown stay unseen until they are asked for.
  for (int n = m.objRanges[1].first; n < m.objRanges[1].end && n < m.objCount; ++n) {
    DisplayObject& o = m.objArray[n];
    if (HoldsPicture(o.front) && !o.visibleNow) o.front.alpha = 0;
  }
  e.buttons.buttonChainCount = 0;
  DropShownChoices(vm);
  e.choices.selActiveCount = 0;
  e.choices.choiceKeyHighlight = 0;
  vm.msgWnd.selCount = 0;
  e.choices.shownChoiceCount = 0;
  for (int n = 0; n < m.objCount; ++n) {
    ObjState& front = m.objArray[n].front;
    // A borrowed CG-buffer picture becomes the object's own, as the buffers are replaced.
    if (front.imageLink >= 0 && front.image != nullptr) {
      // The copy has to be made before the blocks are applied, since the picture still belongs to
      // the CG buffer that they replace.
      auto copy = std::make_unique<ImageSurface>();
      CloneSurface(*copy, *front.image);
      const CgBuffer& buffer = m.cgbArray[front.imageLink];
      // A buffer with a file name passes that name on and the object counts as holding that
      // picture; without a name the object gets an empty one and its picture is marked as changed.
      const bool named = buffer.name[0] != '\0';
      front.fileName = named ? buffer.name : std::array<char, 260>{};
      SetOwnedImage(front, std::move(copy));
      front.imageLink = named ? kOwnPicture : kOwnChangedPicture;
    }
    // FinishLoad brings a back state that holds a picture to the front of a hidden object, so
    // nothing of the replaced state may remain in one.
    ClearObjState(m.objArray[n].back);
  }
  ReleaseSurface(m.altNameImage);
  ReleaseSurface(m.altTextImage);
}

// The frames of the shown items of an extended choice are chosen again from the restored masks: the
// frames of an option chosen before where the read mode shows them.
void RechooseChoiceFrames(ScriptVm& vm) {
  const ChoiceContext& choice = vm.choice;
  if (vm.msgWnd.selCount == 0 || choice.selSeenNo == kNoChoiceSeen) return;
  const SeenFile* seen = FindSeenFile(vm.seenFiles, choice.selSeenNo);
  if (seen == nullptr) return;
  // An index beyond the file's masks counts as no option chosen before.
  const std::uint32_t mask =
      static_cast<std::size_t>(choice.selMaskIndex) < seen->selKidokuMasks.size()
          ? seen->selKidokuMasks[static_cast<std::size_t>(choice.selMaskIndex)]
          : 0;
  const std::uint8_t mode = choice.selReadMode;
  const auto& frames = vm.engine.msgWnd.selWndPictures[vm.msgWnd.selWndNo].frameImage;
  for (int i = 0; i < vm.msgWnd.selCount; ++i) {
    // Bit i of the mask belongs to item i, and item 32 shares bit 0 again. With a mask of 5, items
    // 0 and 2 get the chosen frames; the two all-chosen modes give them to each item whatever the
    // mask, and the two plain modes to none.
    const bool chosen = ((mask >> (i % 32) & 1) != 0 || mode == sel_read_mode::kAllChosenFrames ||
                         mode == sel_read_mode::kAllChosenFramesUnrecorded) &&
                        mode != sel_read_mode::kPlainFrames &&
                        mode != sel_read_mode::kPlainFramesUnrecorded;
    const int plain = chosen ? choice_frame::kChosenPlain : choice_frame::kPlain;
    const int highlighted = chosen ? choice_frame::kChosenHighlighted : choice_frame::kHighlighted;
    for (const auto& [part, entry] :
         {std::pair{choice_part::kFrame, plain}, std::pair{choice_part::kHighlight, highlighted}}) {
      DisplayObject* o = ChoiceObject(vm, i, part);
      if (o == nullptr) continue;
      // Each object gets its own copy, so the window's frame pictures stay usable for the other
      // items.
      auto copy = std::make_unique<ImageSurface>();
      CloneSurface(*copy, frames[static_cast<std::size_t>(entry)]);
      SetOwnedImage(o->back, std::move(copy));
      o->back.imageLink = kOwnChangedPicture;
      o->dirty = 1;
    }
  }
}

// After the body: objects neither shown nor asked for come back directly in their front state; the
// interpreter starts a fresh page unless process 0 returns onto an `R`.
void FinishLoad(ScriptVm& vm) {
  Engine& e = vm.engine;
  DisplayManager& m = e.displayManager;
  // Runs before the loop, so that the loop also sees the frames this puts into back states.
  RechooseChoiceFrames(vm);
  for (int n = 0; n < m.objCount; ++n) {
    DisplayObject& o = m.objArray[n];
    if (!o.visibleNow && !o.visibleRequested && HoldsPicture(o.back)) {
      // The old front is cleared first, as the back state takes its place whole.
      ClearObjState(o.front);
      MoveObjState(o.front, o.back);
    }
  }
  InvalidateScreenRect(m, Rect{0, 0, m.gameWidth, m.gameHeight});
}

// Looks at the call stack of process 0, so it has to run after the processes block has been
// applied.
void ResetPageState(ScriptVm& vm) {
  vm.selExLoopActive = 0;
  const ProcessSlot& main = vm.slots[0];
  // An empty call stack counts as not standing on that opcode and so starts a fresh page.
  const bool onR = !main.callStack.empty() && OpcodeAt(*main.callStack.back().frame) == kOpcodeR;
  MessageWindowContext& w = vm.msgWnd;
  if (!onR) {
    w.speakerColor = w.baseTextColor;
    // A text colour switched on by the restored state is kept; only the default follows the base
    // colour.
    if (!w.textColorOn) w.currentTextColor = w.baseTextColor;
    w.nameKind = kNoName;
    w.newPage = 1;
    w.afterPause = 1;
    vm.autoState = 0;
  }
  SetClickWaitIndicator(vm, IndicatorMode::Reset);
  ClearKeysDecideAndSkip(vm.engine.input);
  w.msgTextRestart = 1;
}

}  // namespace

// Blocks carry no tag in the file, so moving, adding or removing a row makes existing saves
// unreadable. The table is static, which keeps the returned span valid.
std::span<const LocalSaveBlock> LocalSaveBlocks() {
  static constexpr LocalSaveBlock kBlocks[] = {
      {"variables", WriteVariablesBlock, ReadVariablesBlock},
      {"input flags", WriteInputFlagsBlock, ReadInputFlagsBlock},
      {"key tables", WriteKeyTablesBlock, ReadKeyTablesBlock},
      {"choices", WriteChoicesBlock, ReadChoicesBlock},
      {"message window", WriteMessageWindowBlock, ReadMessageWindowBlock},
      {"backlog", WriteBacklogBlock, ReadBacklogBlock},
      {"indicators", WriteIndicatorsBlock, ReadIndicatorsBlock},
      {"shared counter", WriteAllCounterBlock, ReadAllCounterBlock},
      {"buttons", WriteButtonsBlock, ReadButtonsBlock},
      {"CG buffers", WriteCgBuffersBlock, ReadCgBuffersBlock},
      {"masks", WriteMasksBlock, ReadMasksBlock},
      {"display objects", WriteObjectsBlock, ReadObjectsBlock},
      {"message text pictures", WriteTextPicturesBlock, ReadTextPicturesBlock},
      {"audio channels", WriteAudioBlock, ReadAudioBlock},
      {"processes", WriteProcessesBlock, ReadProcessesBlock},
  };
  return kBlocks;
}

// Both the writers and the checks go through this function, so the two sides compare the same cut
// text.
std::string SaveIdentity(const SystemConfig& config, char prefix) {
  std::string identity(1, prefix);
  identity += FieldText(config.gameId);
  // A game id too long for the field is cut at a character boundary, as the writer stores it.
  std::array<char, kIdentitySize> field{};
  // One byte goes to the prefix and one to the terminator, which leaves 258 bytes for the game id.
  platform::CopyToField(field.data(), field.size(), identity);
  return std::string(FieldText(field));
}

// Eight 16-bit values make up the 16 bytes, in the member order of the Windows SYSTEMTIME, with
// the day of the week before the day. LoadSaveTime has to list them in the same order.
std::array<std::uint8_t, kTimeSize> StoreSaveTime(const SaveTime& t) {
  SaveWriter out;
  for (const std::uint16_t v :
       {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds}) {
    out.U16(v);
  }
  std::array<std::uint8_t, kTimeSize> stored{};
  std::ranges::copy(out.View(), stored.begin());
  return stored;
}

SaveTime LoadSaveTime(std::span<const std::uint8_t, kTimeSize> stored) {
  SaveReader in(stored);
  SaveTime t;
  for (std::uint16_t* v :
       {&t.year, &t.month, &t.dayOfWeek, &t.day, &t.hour, &t.minute, &t.second, &t.milliseconds}) {
    *v = in.U16();
  }
  return t;
}

// Both locks are held from the thumbnail to the last block, so picture and state belong to the
// same moment. The output is assigned only on success.
bool BuildSaveSnapshot(ScriptVm& vm, std::uint16_t width, std::uint16_t height,
                       std::vector<std::uint8_t>& file) {
  Engine& e = vm.engine;
  CountedLockHold input(e.inputLock);
  CountedLockHold draw(e.drawLock);
  SaveWriter out;
  ImageSurface thumbnail;
  MakeThumbnail(e.displayManager, width, height, thumbnail);
  WriteHeader(vm, out, thumbnail);
  for (const LocalSaveBlock& block : LocalSaveBlocks()) {
    if (!block.write(vm, out)) return false;
  }
  file = out.Take();
  return true;
}

// Only stages the blocks; ApplyLocalSave puts them into force. On failure the list is empty, so no
// partial set can be applied.
bool ParseLocalSave(ScriptVm& vm, std::span<const std::uint8_t> file, ParsedLocalSave& parsed) {
  parsed.blocks.clear();
  if (!IdentityMatches(vm, file, 'l', kIdentityOffset)) return false;
  SaveReader in(file, kThumbnailSizeOffset);
  // The length in front of the thumbnail leads to the first block: with a length of 5000 the
  // blocks start at 1312 + 5000 = 6312.
  in.Skip(in.U32());  // the thumbnail
  for (const LocalSaveBlock& block : LocalSaveBlocks()) {
    std::unique_ptr<StagedBlock> staged = block.read(vm, in);
    if (!staged || !in.Ok()) {
      parsed.blocks.clear();
      return false;
    }
    parsed.blocks.push_back(std::move(staged));
  }
  // Bytes after the last block mean that the file does not fit the current layout, even though
  // each block could be read.
  if (!in.AtEnd()) parsed.blocks.clear();
  return in.AtEnd();
}

SaveOutcome WriteSaveSnapshot(ScriptVm& vm, const platform::Path& path, std::uint16_t width,
                              std::uint16_t height) {
  // The previous snapshot goes first, even if this call is then refused or fails. A later commit
  // then finds no snapshot instead of storing an older state.
  if (!vm.snapshotPath.empty()) {
    platform::DeleteFileAt(vm.snapshotPath);
    vm.snapshotPath.clear();
  }
  if (vm.engine.sched.saveLoadLockCount != 0) {
    return SaveOutcome::Refused;
  }
  std::vector<std::uint8_t> file;
  if (!BuildSaveSnapshot(vm, width, height, file)) return SaveOutcome::Failed;
  // The path is recorded only once the snapshot stands whole.
  if (!platform::WriteFileAtomically(path, file)) return SaveOutcome::Failed;
  vm.snapshotPath = path;
  return SaveOutcome::Done;
}

bool CommitLocalSave(ScriptVm& vm, const platform::Path& slotPath) {
  if (vm.snapshotPath.empty()) return false;
  std::optional<platform::Bytes> file = platform::ReadFileStart(vm.snapshotPath, kMaxSaveFileSize);
  // The header must be complete, which also guarantees that the 16 time bytes at 524 lie inside
  // the buffer.
  if (!file || file->size() < kThumbnailOffset) return false;
  vm.saveTime = LocalTimeNow();
  const auto stored = StoreSaveTime(vm.saveTime);
  // Only the copy in memory is stamped. The snapshot file and its path stay, so it can be
  // committed to several slots, each with its own time.
  std::ranges::copy(stored, file->begin() + kTimeOffset);
  // The slot is replaced only by a whole new file.
  return platform::WriteFileAtomically(slotPath, *file);
}

SaveOutcome LoadLocalSave(ScriptVm& vm, const platform::Path& path) {
  Engine& e = vm.engine;
  if (e.sched.saveLoadLockCount != 0) {
    return SaveOutcome::Refused;
  }
  const std::optional<platform::Bytes> file = platform::ReadFileStart(path, kMaxSaveFileSize + 1);
  if (!file || file->size() > kMaxSaveFileSize) return SaveOutcome::Failed;
  ParsedLocalSave parsed;
  // Up to here the running game is untouched, so a bad file costs the player nothing.
  if (!ParseLocalSave(vm, *file, parsed)) return SaveOutcome::Failed;

  ApplyLocalSave(vm, parsed);
  return SaveOutcome::Done;
}

void ApplyLocalSave(ScriptVm& vm, ParsedLocalSave& parsed, std::uint32_t settleMs) {
  Engine& e = vm.engine;
  CountedLockHold input(e.inputLock);
  e.input.loadInputLock = true;
  e.input.loadInterruptLock[0] = 1;
  e.input.loadInterruptLock[1] = 1;
  EndEffectWorkers(e);
  // The wait comes before drawLock is taken, so this function does not hold up drawing while it
  // sleeps; inputLock stays held throughout.
  SleepMs(settleMs);
  {
    // One hold covers release, blocks and finish, so code that draws under this lock does not see
    // a half-replaced state.
    CountedLockHold draw(e.drawLock);
    ReleaseRunningState(vm);
    // Applied in the order of the block table, the same order in which they were parsed.
    for (const auto& block : parsed.blocks) block->Apply(vm);
    FinishLoad(vm);
  }
  // Runs after drawLock has been given back but still under inputLock.
  ResetPageState(vm);
}

}  // namespace ruvo
