#include "shell/directx_setting.h"

#include <optional>

namespace ruvo {
namespace {

constexpr std::size_t kFrameIntervalOffset = 1;
constexpr std::size_t kEffectStepOffset = 5;
constexpr std::size_t kSettingSize = 9;

std::optional<std::uint32_t> ReadU32At(const platform::Bytes& bytes, std::size_t offset) {
  if (bytes.size() < offset + 4) return std::nullopt;
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

void TakeIfSet(std::atomic<std::uint32_t>& setting, std::optional<std::uint32_t> value) {
  if (value && *value != 0) setting = *value;
}

}  // namespace

std::uint8_t ReadDirectXSetting(PresentationSettings& settings, const platform::Path& file) {
  std::optional<platform::Bytes> bytes = platform::ReadFileRange(file, 0, kSettingSize);
  if (!bytes) bytes = platform::ReadWholeFile(file);  // shorter than the whole setting
  if (!bytes || bytes->empty()) return 1;
  TakeIfSet(settings.minFrameIntervalMs, ReadU32At(*bytes, kFrameIntervalOffset));
  TakeIfSet(settings.effectStepMs, ReadU32At(*bytes, kEffectStepOffset));
  return (*bytes)[0];
}

bool WriteDirectXSetting(const platform::Path& file, std::uint8_t value) {
  return platform::WriteFileRange(file, 0, std::span<const std::uint8_t>(&value, 1));
}

}  // namespace ruvo
