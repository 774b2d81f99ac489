/*
 * Reads the game configuration, decodes its three blocks and refuses values that would ask for too
 * much. Loading runs decode first and then the check, since the check works on decoded fields and
 * words its message in the decoded language. A failed load decodes an empty input over the same
 * targets, which zeroes them. The key code adjustment is a separate step that has to come after
 * loading and before the scenario files are checked against that key.
 */
#include "script/system_config.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/project_keys.h"

namespace ruvo {

namespace {

std::span<const std::uint8_t> BlockOf(std::span<const std::uint8_t> bytes, std::size_t offset,
                                      std::size_t size) {
  // In a 10000-byte file the block at 8596 gets the remaining 1404 bytes, enough for one 716-byte
  // template and 688 bytes of the next. An offset past the end must be caught here, because
  // subspan does not allow it.
  if (offset >= bytes.size()) return {};
  return bytes.subspan(offset, std::min(size, bytes.size() - offset));
}

template <class Record, std::size_t Count>
void DecodeTemplateBlock(std::span<const FieldSpec> fields, std::uint32_t recordSize,
                         std::span<const std::uint8_t> block, std::array<Record, Count>& records) {
  for (std::size_t i = 0; i < Count; ++i) {
    // Clearing first removes what an earlier decode left in records the file does not reach.
    records[i] = Record{};
    // A record past the end of a short file stays zero.
    if (i * recordSize < block.size())
      DecodeStoredRecord(fields, BlockOf(block, i * recordSize, recordSize), records[i]);
  }
}

// What one item of a count costs at start-up, rounded up from what the program allocates for it.
struct CountedField {
  const char* name;
  // The 64-bit width keeps a 32-bit count times its cost from wrapping.
  std::uint64_t value;
  std::uint64_t limit;
  std::uint64_t bytesEach;
};

std::string TooLargeText(const SystemConfig& config, std::string_view field, std::uint64_t value,
                         std::uint64_t limit) {
  const std::string v = std::to_string(value), l = std::to_string(limit);
  if (config.language == 0)
    return std::string(field) + " の値 " + v + " が上限 " + l + " を超えています";
  return std::string(field) + " is " + v + ", more than the limit of " + l;
}

}  // namespace

void DecodeSystemDat(std::span<const std::uint8_t> fileBytes, SystemConfig& config,
                     std::array<MsgWndTemplate, kWindowTemplateCount>& msgWnds,
                     std::array<SelWndTemplate, kWindowTemplateCount>& selWnds) {
  // Bytes the tables do not cover, such as padding, are cleared here too, as the decoder writes
  // only the listed fields.
  config = SystemConfig{};
  DecodeStoredRecord(kSystemConfigFields, BlockOf(fileBytes, 0, kSystemConfigStoredSize), config);
  // Each block's length is the distance to the next block, 14320 bytes or 20 records of 716, so no
  // template can read into the choice block.
  DecodeTemplateBlock(
      kMsgWndTemplateFields, kMsgWndTemplateStoredSize,
      BlockOf(fileBytes, kMsgWndBlockOffset, kSelWndBlockOffset - kMsgWndBlockOffset), msgWnds);
  DecodeTemplateBlock(kSelWndTemplateFields, kSelWndTemplateStoredSize,
                      BlockOf(fileBytes, kSelWndBlockOffset, kSystemDatSize - kSelWndBlockOffset),
                      selWnds);
}

std::string CheckSystemConfig(const SystemConfig& c) {
  using namespace config_limits;
  // The screen sides cost 0 here because their memory depends on the product, counted below. The
  // two 16-bit counts cannot exceed UINT16_MAX and are listed for their share of the total.
  const CountedField fields[] = {
      {"screenWidth", c.screenWidth, kMaxScreenSide, 0},
      {"screenHeight", c.screenHeight, kMaxScreenSide, 0},
      {"diCount", c.diCount, kMaxIntCells, 4},
      {"dgCount", c.dgCount, kMaxIntCells, 4},
      {"dtCount", c.dtCount, kMaxIntCells, 4},
      {"siCount", c.siCount, kMaxStrCells, 250},
      {"sgCount", c.sgCount, kMaxStrCells, 250},
      {"stCount", c.stCount, kMaxStrCells, 250},
      {"objCount", c.objCount, kMaxSceneItems, 20 * 1024},
      {"mskCount", c.mskCount, kMaxSceneItems, 512},
      {"cgbCount", c.cgbCount, kMaxSceneItems, 512},
      {"buttonCount", c.buttonCount, kMaxButtons, 1024},
      {"textBoxCount", c.textBoxCount, kMaxTextBoxes, 1024},
      {"bakLogCount", c.bakLogCount, kMaxBacklogEntries, 128},
      {"audioChannelCount", c.audioChannelCount, UINT16_MAX, 2048},
      {"koeCharCount", c.koeCharCount, UINT16_MAX, 4},
  };
  // The screen buffers of the game size (24-bit) and the presented frame: 16 bytes a pixel.
  std::uint64_t total = std::uint64_t{c.screenWidth} * c.screenHeight * 16;
  for (const CountedField& field : fields) {
    // The first field over its limit ends the check, so the message names one field even if
    // several are too large.
    if (field.value > field.limit) return TooLargeText(c, field.name, field.value, field.limit);
    total += field.value * field.bytesEach;
  }
  for (std::size_t i = 0; i < kFontSlotCount; ++i) {
    const FontSlot& slot = c.fontSlots[i];
    for (const auto& [name, value] : {std::pair{".height", slot.height}, {".width", slot.width}}) {
      // Negating after the conversion to unsigned gives -48 as 48 and also handles the lowest
      // signed value, whose signed negation could overflow. The message shows this magnitude,
      // without the sign.
      const std::uint64_t size = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
      if (size > kMaxFontSize) {
        return TooLargeText(c, "fontSlots[" + std::to_string(i) + "]" + name, size, kMaxFontSize);
      }
    }
  }
  // Values within their own limits can still fail together: a screen of 16384 by 16384 alone comes
  // to 4 GiB against a total of 1 GiB.
  if (total > kMaxTotalBytes) {
    const std::uint64_t mb = 1024 * 1024;
    // Rounded up so that one byte over the limit reads as 1025 MB against 1024, not as two equal
    // numbers.
    const std::string asked = std::to_string((total + mb - 1) / mb);
    const std::string limit = std::to_string(kMaxTotalBytes / mb);
    if (c.language == 0)
      return "設定の求めるメモリ " + asked + " MB が上限 " + limit + " MB を超えています";
    return "The configuration asks for " + asked + " MB of memory, more than the limit of " +
           limit + " MB";
  }
  return {};
}

SystemConfigLoad LoadSystemConfig(const platform::Path& gameFolder, GameConfig& config) {
  const auto path = platform::FindGamePath(gameFolder, "system.dat");
  // The reader opens only a regular file, without waiting on a pipe or device in its place.
  const auto bytes = path ? platform::ReadFileStart(*path, kSystemDatSize) : std::nullopt;
  SystemConfigLoad load;
  if (bytes) {
    DecodeSystemDat(*bytes, config.systemConfig, config.msgWndTemplates, config.selWndTemplates);
    // The fault text must be built before the reset below, which also clears the language it
    // depends on.
    load.fault = CheckSystemConfig(config.systemConfig);
    load.ok = load.fault.empty();
  }
  // Covers both a file that could not be read and one whose values were refused, so no refused
  // value is left behind for the caller.
  if (!load.ok) {
    DecodeSystemDat({}, config.systemConfig, config.msgWndTemplates, config.selWndTemplates);
  }
  return load;
}

void AdjustSeenKeyCode(SystemConfig& config) {
  const std::size_t gameIdLength = strnlen(config.gameId, sizeof config.gameId);
  // Measured once before any byte changes, so a byte that turns into zero does not shorten the
  // run. An empty key code has length 0 and stays as it is.
  const std::size_t keyCodeLength = strnlen(config.seenKeyCode, sizeof config.seenKeyCode);
  for (std::size_t i = 0; i < keyCodeLength; ++i) {
    config.seenKeyCode[i] = static_cast<char>(keys::AdjustKeyCodeByte(
        static_cast<std::uint8_t>(config.seenKeyCode[i]), i, gameIdLength, keyCodeLength));
  }
}

}  // namespace ruvo
