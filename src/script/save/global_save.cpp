/*
 * Turns engine and script state into the flat byte layout of the global save and applies such
 * bytes back. Building and applying walk the same fields in the same order, with no tags between
 * them, so a change on one side needs the same change on the other. Applying has three stages: the
 * menu settings, stored before the identity is compared; the fixed part, stored once the file is
 * known to hold all of it; and the per-scenario arrays, which may stop short. The screen mode is
 * handed back to the caller instead of being applied here.
 */
#include "script/save/global_save.h"

#include <cstring>

#include "base/field_text.h"
#include "script/save/local_save.h"
#include "script/save/save_bytes.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

// The menu settings take 20 bytes and the stamp 4, so the identity starts at 24 and the body at 24
// + 260 = 284.
constexpr std::size_t kGlobalIdentityOffset = 24;
constexpr std::size_t kGlobalIdentitySize = 260;
constexpr std::size_t kGlobalBodyOffset = kGlobalIdentityOffset + kGlobalIdentitySize;
static_assert(kGlobalBodyOffset == 284);

// The settings in front of the identity.
struct MenuSettings {
  std::uint8_t useDirectX = 0;
  std::uint32_t minFrameIntervalMs = 0, effectStepMs = 0;
  std::uint8_t preloadSounds = 0, highCpuPriority = 0;
  std::uint32_t timerResolutionMs = 0;
  std::uint8_t useWindowsTimer = 0;
  std::uint32_t gameSpeedLevel = 0;
};
// The size in the file, not of the struct: 1 + 4 + 4 + 1 + 1 + 4 + 1 + 4 = 20. The struct has
// padding between its members, so it is filled field by field and cannot be copied from the file
// as one block.
constexpr std::size_t kMenuSettingsSize = 20;

// This configured count, not the length of koeVolumes, sets the number of volume bytes, so the
// layout stays the same with or without audio channels.
std::size_t KoeCharCount(const ScriptVm& vm) { return vm.engine.config.systemConfig.koeCharCount; }

}  // namespace

std::vector<std::uint8_t> BuildGlobalSave(ScriptVm& vm) {
  Engine& e = vm.engine;
  const ClockSettings& clocks = e.clockSource.settings;
  SaveWriter out;
  out.U8(e.presentation.useDirectX);
  out.U32(e.presentation.minFrameIntervalMs);
  out.U32(e.presentation.effectStepMs);
  out.U8(e.audioManager.preloadSounds ? 1 : 0);
  // Without a menu host the priority is stored as high.
  out.U8(e.menuSettings == nullptr || e.menuSettings->HighCpuPriority() ? 1 : 0);
  out.U32(static_cast<std::uint32_t>(clocks.timerResolutionMs.load()));
  out.U8(e.clockSource.UsesWindowsTimer() ? 1 : 0);
  out.U32(static_cast<std::uint32_t>(clocks.gameSpeedLevel.load()));
  std::array<std::uint8_t, 4> stamp{};
  std::memcpy(stamp.data(), &e.config.systemConfig, stamp.size());
  out.Bytes(stamp);
  out.Text(SaveIdentity(e.config.systemConfig, 'g'), kGlobalIdentitySize);
  for (const std::int32_t v : vm.variables.IntCells(VarArray::DG)) out.I32(v);
  for (const StrCell& cell : vm.variables.StrCells(VarArray::SG)) {
    out.Bytes({reinterpret_cast<const std::uint8_t*>(cell.data()), cell.size()});
  }
  out.U8(e.displayModeSwitcher.useNearestMode ? 1 : 0);
  // Two sources share this byte: the presenter's stretch state with DirectX on, the mode
  // switcher's state with it off.
  out.U8(e.presentation.useDirectX != kDirectXOff ? e.presenter.stretchScreen.load()
                                                  : e.displayModeSwitcher.modeState.load());
  out.U8(e.msgWnd.msgWndMode);
  out.U8(e.input.skipReadOnly ? 1 : 0);
  out.U32(vm.msgWnd.textSpeed);
  out.U8(vm.msgWnd.txtChangeFade);
  out.U8(vm.msgWnd.txtPutFade);
  out.U8(vm.koeStopOnPageEnd);
  out.U8(vm.autoVoiceWait);
  out.U8(vm.msgWnd.txtKidokuSpeed);
  // One volume per speaking character; zeros without audio channels.
  for (std::size_t c = 0; c < KoeCharCount(vm); ++c) {
    out.U8(c < vm.koeVolumes.size() ? vm.koeVolumes[c] : 0);
  }
  for (const auto& entry : e.resources.changeSelectTable) out.U8(entry);
  // The flags of all files come first, then the masks of all files. No lengths are stored, so a
  // reader finds each array only by the sizes of the scenario files it has loaded.
  for (const SeenFile& seen : vm.seenFiles) out.Bytes(seen.kidokuFlags);
  for (const SeenFile& seen : vm.seenFiles) {
    for (const std::uint32_t mask : seen.selKidokuMasks) out.U32(mask);
  }
  return out.Take();
}

bool SaveGlobalData(ScriptVm& vm, const platform::Path& path) {
  return platform::WriteFileAtomically(path, BuildGlobalSave(vm));
}

GlobalLoadResult ApplyGlobalSave(ScriptVm& vm, std::span<const std::uint8_t> file) {
  Engine& e = vm.engine;
  if (file.empty() || file.size() == 1) return {GlobalLoadOutcome::Unchanged};
  // A file of 2 to 19 bytes fails here with nothing changed; from 20 bytes on, a later Failed
  // leaves the new menu settings in force.
  if (file.size() < kMenuSettingsSize) return {GlobalLoadOutcome::Failed};
  SaveReader in(file);
  MenuSettings s;
  s.useDirectX = in.U8();  // read and not applied: the start-up chose the presenter
  s.minFrameIntervalMs = in.U32();
  s.effectStepMs = in.U32();
  s.preloadSounds = in.U8();
  s.highCpuPriority = in.U8();
  s.timerResolutionMs = in.U32();
  s.useWindowsTimer = in.U8();
  s.gameSpeedLevel = in.U32();
  e.presentation.minFrameIntervalMs = s.minFrameIntervalMs;
  e.presentation.effectStepMs = s.effectStepMs;
  e.audioManager.preloadSounds = s.preloadSounds != 0;
  ClockSettings& clocks = e.clockSource.settings;
  clocks.timerResolutionMs = static_cast<std::int32_t>(s.timerResolutionMs);
  // Through the source: switching the setting arms or removes the started clocks' timers.
  e.clockSource.SetWindowsTimer(s.useWindowsTimer != 0);
  // A level outside the menu's six is stored as it is and ticks none of them.
  clocks.gameSpeedLevel = static_cast<std::int32_t>(s.gameSpeedLevel);
  if (e.menuSettings != nullptr) {
    // Only a stored 1 means high priority, while any nonzero byte turns the timer on.
    e.menuSettings->ApplyLoadedSettings(s.highCpuPriority == 1, s.timerResolutionMs,
                                        s.useWindowsTimer != 0, s.gameSpeedLevel);
  }

  in.U32();  // the stamp
  // SaveIdentity returns the id already cut to the field, so an overlong id still matches what was
  // stored. Ok() catches a file that ends inside the stamp or the identity.
  if (in.Text(kGlobalIdentitySize) != SaveIdentity(e.config.systemConfig, 'g') || !in.Ok()) {
    return {GlobalLoadOutcome::Failed};
  }
  // The fixed part must be whole before any of it is stored.
  const std::size_t dgCount = vm.variables.CellCount(VarArray::DG);
  const std::size_t sgCount = vm.variables.CellCount(VarArray::SG);
  // The 13 are nine single bytes and the four of textSpeed. A field added to the fixed part must
  // be counted here too, or the unchecked reads below could run past the end.
  const std::size_t fixed =
      4 * dgCount + kStrCellSize * sgCount + 13 + KoeCharCount(vm) + kChangeSelectEntries;
  if (in.Remaining() < fixed) return {GlobalLoadOutcome::Failed};
  for (std::int32_t& v : vm.variables.IntCells(VarArray::DG)) v = in.I32();
  for (StrCell& cell : vm.variables.StrCells(VarArray::SG)) {
    std::memcpy(cell.data(), in.Take(kStrCellSize).data(), kStrCellSize);
    // The file's bytes are taken as they are, so the terminator is forced for a cell that fills
    // its whole width.
    cell.back() = '\0';
  }
  e.displayModeSwitcher.useNearestMode = in.U8() != 0;
  GlobalLoadResult result{GlobalLoadOutcome::Loaded, in.U8()};
  e.msgWnd.msgWndMode = in.U8();
  e.input.skipReadOnly = in.U8() != 0;
  vm.msgWnd.textSpeed = in.U32();
  vm.msgWnd.txtChangeFade = in.U8();
  vm.msgWnd.txtPutFade = in.U8();
  vm.koeStopOnPageEnd = in.U8();
  vm.autoVoiceWait = in.U8();
  vm.msgWnd.txtKidokuSpeed = in.U8();
  for (std::size_t c = 0; c < KoeCharCount(vm); ++c) {
    const std::uint8_t volume = in.U8();
    // The byte is consumed even when there is no channel for it; otherwise every later field would
    // shift.
    if (c < vm.koeVolumes.size()) vm.koeVolumes[c] = volume;
  }
  for (auto& entry : e.resources.changeSelectTable) entry = in.U8();
  // The arrays of the scenario files loaded now, by place in the list, as far as the file goes.
  for (SeenFile& seen : vm.seenFiles) {
    // With 100 bytes left and flag arrays of 60 and 80, the first is filled, the second gets 40
    // and keeps its other 40, and later files take nothing.
    const std::size_t n = std::min(seen.kidokuFlags.size(), in.Remaining());
    std::ranges::copy(in.Take(n), seen.kidokuFlags.begin());
  }
  for (SeenFile& seen : vm.seenFiles) {
    for (std::uint32_t& mask : seen.selKidokuMasks) {
      // Leaves only this file's masks, but nothing more is consumed, so the later files stop at
      // once too. Masks not reached keep their values.
      if (in.Remaining() < 4) break;
      mask = in.U32();
    }
  }
  return result;
}

GlobalLoadResult LoadGlobalData(ScriptVm& vm, const platform::Path& path) {
  if (!platform::FileExists(path)) return {GlobalLoadOutcome::Unchanged};
  // Asking for one byte more than the limit tells a file that is too long from one that just fits.
  const std::optional<platform::Bytes> file = platform::ReadFileStart(path, kMaxSaveFileSize + 1);
  if (!file || file->size() > kMaxSaveFileSize) return {GlobalLoadOutcome::Failed};
  return ApplyGlobalSave(vm, *file);
}

}  // namespace ruvo
