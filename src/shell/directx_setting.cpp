#include "shell/directx_setting.h"

#include <filesystem>
#include <optional>
#include <system_error>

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
  // The whole file is written anew and renamed over the old one, so that a crash or a full disk
  // never leaves it cut short; a file that is there but cannot be read is left alone.
  std::optional<platform::Bytes> bytes = platform::ReadWholeFile(file);
  std::error_code error;
  if (!bytes && std::filesystem::symlink_status(file, error).type() !=
                    std::filesystem::file_type::not_found) {
    return false;
  }
  if (!bytes || bytes->empty()) bytes = platform::Bytes(1);
  (*bytes)[0] = value;
  return platform::WriteFileAtomically(file, *bytes);
}

}  // namespace ruvo
