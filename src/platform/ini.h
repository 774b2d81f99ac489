// Private-profile ini files with Windows semantics: sections and keys match without regard to case,
// missing values give the default, integers take a leading sign and stop at the first non-digit.
// Names and values are game code-page bytes.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace ruvo::platform {

int ReadIniInt(const Path& file, std::string_view section, std::string_view key, int defaultValue);
std::string ReadIniString(const Path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue);
// Creates the file and the section when missing.
bool WriteIniString(const Path& file, std::string_view section, std::string_view key,
                    std::string_view value);
std::vector<std::string> ListIniSections(const Path& file);
std::vector<std::pair<std::string, std::string>> ReadIniSection(const Path& file,
                                                                std::string_view section);

// The same over the bytes of an ini file in memory; the write gives the new bytes.
std::vector<std::string> ListIniSectionsInText(std::string_view text);
std::vector<std::pair<std::string, std::string>> ReadIniSectionInText(std::string_view text,
                                                                      std::string_view section);
std::string WriteIniStringInText(std::string_view text, std::string_view section,
                                 std::string_view key, std::string_view value);

// One section read once for many look-ups, with the semantics of ReadIniInt and ReadIniString
// (the first of two equal keys wins). A missing file or section reads as empty.
class IniSection {
 public:
  IniSection(const Path& file, std::string_view section);
  int Int(std::string_view key, int defaultValue) const;
  std::string String(std::string_view key, std::string_view defaultValue) const;

 private:
  const std::string* Find(std::string_view key) const;
  std::unordered_map<std::u32string, std::string> values_;  // by the key in compare case
};

}  // namespace ruvo::platform
