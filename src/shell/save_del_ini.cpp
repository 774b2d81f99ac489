#include "shell/save_del_ini.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/case_fold.h"
#include "platform/ini.h"

namespace ruvo {
namespace {

constexpr std::string_view kSection = "SaveDel";
constexpr std::string_view kNamePrefix = "DelFileName";

// The number n of a key spelled exactly as "DelFileName%04d" would spell it.
std::optional<int> ListIndexOf(std::string_view key) {
  if (key.size() <= kNamePrefix.size() ||
      !platform::EqualIgnoringCase(key.substr(0, kNamePrefix.size()), kNamePrefix)) {
    return std::nullopt;
  }
  const std::string_view digits = key.substr(kNamePrefix.size());
  int index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (error != std::errc() || end != digits.data() + digits.size() || index < 0)
    return std::nullopt;
  char spelled[16];
  std::snprintf(spelled, sizeof spelled, "%04d", index);
  if (digits != spelled) return std::nullopt;
  return index;
}

// The listed files that exist in the save folder. The section is walked once rather than asking for
// each of DelFileCount keys, which may be any number.
std::vector<platform::Path> ListedFilesPresent(const platform::Path& ini,
                                               const platform::Path& saveFolder, int count) {
  std::map<int, std::string> names;  // the first of repeated keys counts, as in a key lookup
  for (const auto& [key, value] : platform::ReadIniSection(ini, kSection)) {
    const std::optional<int> index = ListIndexOf(key);
    if (index && *index < count) names.emplace(*index, value);
  }
  std::vector<platform::Path> present;
  for (const auto& [index, name] : names) {
    if (name.empty()) continue;
    const std::optional<platform::Path> file = platform::ResolveGamePath(saveFolder, name);
    if (file && platform::FileExists(*file)) present.push_back(*file);
  }
  return present;
}

void ClearAndRemove(const platform::Path& ini) {
  platform::WriteIniString(ini, kSection, "DelFlg", "0");
  platform::DeleteFileAt(ini);
}

}  // namespace

bool HonourSaveDelIni(const platform::Path& gameFolder, const platform::Path& saveFolder,
                      const std::function<bool()>& confirmDeletion) {
  const std::optional<platform::Path> ini = platform::FindGamePath(gameFolder, "SaveDel.ini");
  if (!ini || !platform::FileExists(*ini)) return true;
  const int count = platform::ReadIniInt(*ini, kSection, "DelFileCount", 0);
  const std::vector<platform::Path> present =
      count < 1 ? std::vector<platform::Path>{} : ListedFilesPresent(*ini, saveFolder, count);
  if (present.empty()) {
    ClearAndRemove(*ini);
    return true;
  }
  if (platform::ReadIniInt(*ini, kSection, "DelFlg", 0) == 0) {
    platform::DeleteFileAt(*ini);
    return true;
  }
  if (!confirmDeletion()) return false;
  bool allGone = true;
  for (const platform::Path& file : present) {
    if (!platform::DeleteFileAt(file) && platform::FileExists(file)) allGone = false;
  }
  // A file that could not be deleted keeps the list, to be asked about again at the next start.
  if (allGone) ClearAndRemove(*ini);
  return true;
}

}  // namespace ruvo
