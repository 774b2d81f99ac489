#include "script/system_config.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/project_keys.h"

namespace ruvo {


namespace {

std::span<const std::uint8_t> BlockOf(std::span<const std::uint8_t> bytes, std::size_t offset,
                                      std::size_t size) {
  if (offset >= bytes.size()) return {};
  return bytes.subspan(offset, std::min(size, bytes.size() - offset));
}

template <class Record, std::size_t Count>
void DecodeTemplateBlock(std::span<const FieldSpec> fields, std::uint32_t recordSize,
                         std::span<const std::uint8_t> block, std::array<Record, Count>& records) {
  for (std::size_t i = 0; i < Count; ++i) {
    records[i] = Record{};
    DecodeStoredRecord(fields, BlockOf(block, i * recordSize, recordSize), records[i]);
  }
}

}  // namespace

void DecodeSystemDat(std::span<const std::uint8_t> fileBytes, SystemConfig& config,
                     std::array<MsgWndTemplate, kWindowTemplateCount>& msgWnds,
                     std::array<SelWndTemplate, kWindowTemplateCount>& selWnds) {
  config = SystemConfig{};
  DecodeStoredRecord(kSystemConfigFields, BlockOf(fileBytes, 0, kSystemConfigStoredSize), config);
  DecodeTemplateBlock(
      kMsgWndTemplateFields, kMsgWndTemplateStoredSize,
      BlockOf(fileBytes, kMsgWndBlockOffset, kSelWndBlockOffset - kMsgWndBlockOffset), msgWnds);
  DecodeTemplateBlock(kSelWndTemplateFields, kSelWndTemplateStoredSize,
                      BlockOf(fileBytes, kSelWndBlockOffset, kSystemDatSize - kSelWndBlockOffset),
                      selWnds);
}

bool LoadSystemConfig(const platform::Path& gameFolder, GameConfig& config) {
  std::vector<std::uint8_t> bytes(kSystemDatSize, 0);
  const auto path = platform::FindGamePath(gameFolder, "system.dat");
  std::ifstream file;
  if (path && platform::FileExists(*path)) file.open(*path, std::ios::binary);
  if (!file.is_open()) {
    DecodeSystemDat({}, config.systemConfig, config.msgWndTemplates, config.selWndTemplates);
    return false;
  }
  // Three reads, one per block; a read past the end of a short file returns nothing and leaves the
  // rest of the buffer zero.
  const std::uint32_t blockStarts[] = {0, kMsgWndBlockOffset, kSelWndBlockOffset, kSystemDatSize};
  for (std::size_t b = 0; b + 1 < std::size(blockStarts); ++b) {
    file.read(reinterpret_cast<char*>(bytes.data() + blockStarts[b]),
              static_cast<std::streamsize>(blockStarts[b + 1] - blockStarts[b]));
  }
  DecodeSystemDat(bytes, config.systemConfig, config.msgWndTemplates, config.selWndTemplates);
  return true;
}

void AdjustSeenKeyCode(SystemConfig& config) {
  const std::size_t gameIdLength = strnlen(config.gameId, sizeof config.gameId);
  const std::size_t keyCodeLength = strnlen(config.seenKeyCode, sizeof config.seenKeyCode);
  for (std::size_t i = 0; i < keyCodeLength; ++i) {
    config.seenKeyCode[i] = static_cast<char>(keys::AdjustKeyCodeByte(
        static_cast<std::uint8_t>(config.seenKeyCode[i]), i, gameIdLength, keyCodeLength));
  }
}

}  // namespace ruvo
