/*
 * Builds the text of a debug ini around the key taken from a game's system data. The key goes in
 * first, so its section heads the file; then each entry is checked, converted to the game code
 * page and merged into an ordered list of sections. The list is printed only when it is complete,
 * so an entry refused on the way leaves no partial text.
 */
#include "common/debug_ini_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/case_fold.h"
#include "script/system_config.h"
#include "shell/debug/debug_ini.h"

namespace ruvo::tools {
namespace {

struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;
};

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// The reader trims blanks around a value and removes one pair of enclosing quotes; a value they
// would change is written inside quotes.
std::string IniValue(const std::string& value) {
  // The size test keeps a lone quote character from counting as a pair. A value that is itself "a"
  // with its quotes is written as ""a"", of which the reader takes off the outer pair.
  const bool blankAtEnds = !value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                                              value.back() == ' ' || value.back() == '\t');
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  return blankAtEnds || quoted ? "\"" + value + "\"" : value;
}

// Section and key match without regard to case, and the spelling seen first stays: a later
// debug/debugkey replaces the value under Debug/DebugKey in its old position.
void Put(std::vector<Section>& sections, const std::string& section, const std::string& key,
         const std::string& value) {
  auto owner = std::find_if(sections.begin(), sections.end(), [&](const Section& s) {
    return platform::EqualIgnoringCase(s.name, section);
  });
  if (owner == sections.end()) owner = sections.insert(sections.end(), Section{section, {}});
  for (auto& [k, v] : owner->entries) {
    if (platform::EqualIgnoringCase(k, key)) {
      v = value;
      return;
    }
  }
  owner->entries.emplace_back(key, value);
}

// Refuses characters that would split the line or be read as ini syntax: a line break, an equals
// sign, a bracket, or a leading semicolon.
void CheckName(const std::string& name, std::string_view what) {
  if (name.empty() || HasLineBreak(name) || name.find_first_of("=[]") != std::string::npos ||
      name.front() == ';')
    throw ToolError(std::string(what) + " \"" + name + "\" cannot be written into an ini file");
}

}  // namespace

std::string DebugKeyFor(std::span<const std::uint8_t> systemDat) {
  const auto config = std::make_unique<SystemConfig>();
  const auto msgWnds = std::make_unique<std::array<MsgWndTemplate, kWindowTemplateCount>>();
  const auto selWnds = std::make_unique<std::array<SelWndTemplate, kWindowTemplateCount>>();
  DecodeSystemDat(systemDat, *config, *msgWnds, *selWnds);
  AdjustSeenKeyCode(*config);
  // The field may be filled to its last byte with no terminator, so the length is bounded by the
  // field size.
  return TransformDebugKey(std::string_view(
      config->seenKeyCode, strnlen(config->seenKeyCode, sizeof config->seenKeyCode)));
}

std::string BuildDebugIni(std::span<const std::uint8_t> systemDat,
                          const std::vector<DebugIniEntry>& entries) {
  std::vector<Section> sections;
  const std::string key = DebugKeyFor(systemDat);
  if (HasLineBreak(key))
    throw ToolError(
        "the game's key code gives a DebugKey with a line break, which no ini file can hold");
  Put(sections, "Debug", "DebugKey", key);
  for (const DebugIniEntry& entry : entries) {
    CheckName(entry.section, "section");
    CheckName(entry.key, "key");
    const std::string where = entry.section + "/" + entry.key;
    const std::string value = ToGameText(entry.value, where);
    if (HasLineBreak(value)) throw ToolError(where + ": a value cannot hold a line break");
    Put(sections, ToGameText(entry.section, where), ToGameText(entry.key, where), value);
  }
  std::string text;
  for (const Section& section : sections) {
    text += "[" + section.name + "]\r\n";
    for (const auto& [k, v] : section.entries) text += k + "=" + IniValue(v) + "\r\n";
  }
  return text;
}

}  // namespace ruvo::tools
