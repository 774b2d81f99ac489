/*
 * Keeps which options were taken, as bits in the masks of the running Seen. Callers get a mask
 * through RunningSeen and ChoiceMask, either of which may give null; the functions that work on
 * bits accept that, reading it as not chosen and writing nothing. The mode tests at the end touch
 * no mask, and callers combine them with the bits.
 */
#include "script/choice_masks.h"

#include <cstdio>
#include <string>

#include "script/choice_context.h"
#include "script/script_error.h"
#include "script/script_vm.h"
#include "script/seen_file.h"

namespace ruvo {
namespace {

constexpr const char* kNoChoicePointText = "%s(%d)：選択肢番号が範囲外です";

// Options 32 apart share a bit: 33 & 31 is 1, the bit of option 1.
std::uint32_t Bit(int option) { return std::uint32_t{1} << (static_cast<unsigned>(option) & 31u); }

}  // namespace

SeenFile* RunningSeen(ScriptVm& vm) {
  const SeenFile* running = CurrentFrame(vm).seen;
  for (SeenFile& seen : vm.seenFiles) {
    if (&seen == running) return &seen;
  }
  return nullptr;
}

std::uint32_t* ChoiceMask(ScriptVm& vm, SeenFile* seen, bool report) {
  const std::int32_t index = vm.choice.selMaskIndex;
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (seen != nullptr && index >= 0 &&
      static_cast<std::size_t>(index) < seen->selKidokuMasks.size()) {
    return &seen->selKidokuMasks[static_cast<std::size_t>(index)];
  }
  if (report) {
    char text[128];
    std::snprintf(text, sizeof text, kNoChoicePointText, std::string(vm.commandName).c_str(),
                  index);
    ReportScriptErrorUtf8(vm, text);
  }
  return nullptr;
}

bool OptionChosen(const std::uint32_t* mask, int option) {
  return mask != nullptr && (*mask & Bit(option)) != 0;
}

void SetOptionChosen(std::uint32_t* mask, int option, bool chosen) {
  if (mask == nullptr) return;
  if (chosen) {
    *mask |= Bit(option);
  } else {
    *mask &= ~Bit(option);
  }
}

void ChooseEveryOption(std::uint32_t* mask) {
  if (mask != nullptr) *mask = 0xFFFFFFFF;
}

void ApplyOptionFlag(std::uint32_t* mask, int option, std::int32_t flag) {
  if (flag >= 0) SetOptionChosen(mask, option, flag >= 1);
}

bool RecordsDecision(std::uint8_t selReadMode) {
  using namespace sel_read_mode;
  return selReadMode != kChosenFramesUnrecorded && selReadMode != kPlainFramesUnrecorded &&
         selReadMode != kAllChosenFramesUnrecorded;
}

bool ShowsChosenFrames(std::uint8_t selReadMode, bool chosenBefore) {
  using namespace sel_read_mode;
  if (selReadMode == kPlainFrames || selReadMode == kPlainFramesUnrecorded) return false;
  if (selReadMode == kAllChosenFrames || selReadMode == kAllChosenFramesUnrecorded) return true;
  // The remaining modes leave it to the option's own bit.
  return chosenBefore;
}

}  // namespace ruvo
