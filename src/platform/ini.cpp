/*
 * Parses an ini file into a list of lines, answers look-ups from it and turns it back into text.
 * Each line keeps its stored text beside the parsed name and value, so a write changes one line
 * and carries comments and blank lines over. The functions that take a path load the file anew on
 * each call, while the InText ones run the same steps over bytes in memory. IniSection instead
 * reads a section once and keeps its values in a map.
 */
#include "platform/ini.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/case_fold.h"
#include "platform/codepage.h"

namespace ruvo::platform {
namespace {

// Other covers blank lines, comments and lines without '='. They stay in the list because IniText
// writes the file back from `text` alone; `name` and `value` serve look-ups only.
struct IniLine {
  enum class Kind { Other, Section, Entry } kind = Kind::Other;
  std::string text;   // the line as stored, without its line end
  std::string name;   // section or key name, trimmed
  std::string value;  // entry value, trimmed and unquoted
};

struct IniFile {
  std::vector<IniLine> lines;
};

// Gives a view into `text`, valid only as long as the bytes behind it. Only blanks and tabs are
// cut; a text of nothing else gives an empty view.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Takes off one pair of equal quotes, so "a b" in double quotes gives a b. The size test keeps a
// lone quote character from counting as both ends; mixed quotes stay as they are.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The position of the last `c` that starts a character (']' is a trail byte in some Shift-JIS
// characters).
std::size_t FindLastChar(std::string_view text, char c) {
  std::size_t found = std::string_view::npos;
  // Steps over two-byte characters whole, so their second byte is never compared. A lead byte at
  // the very end moves `i` past the size, which ends the loop.
  for (std::size_t i = 0; i < text.size();
       i += IsLeadByte(static_cast<std::uint8_t>(text[i])) ? 2 : 1) {
    if (text[i] == c) found = i;
  }
  return found;
}

IniLine ParseLine(std::string text) {
  IniLine line;
  const std::string_view trimmed = Trim(text);
  if (!trimmed.empty() && trimmed.front() == '[') {
    const std::string_view inside = trimmed.substr(1);
    line.kind = IniLine::Kind::Section;
    // Without a closing bracket FindLastChar gives npos and substr takes the whole rest, so "[abc"
    // still names the section abc. Text after the last ']' is ignored.
    line.name = Trim(inside.substr(0, FindLastChar(inside, ']')));
  } else if (!trimmed.empty() && trimmed.front() != ';') {
    // '=' lies below every trail byte, so the first one found is a character of its own.
    const std::size_t equals = trimmed.find('=');
    if (equals != std::string_view::npos) {
      line.kind = IniLine::Kind::Entry;
      line.name = Trim(trimmed.substr(0, equals));
      // Trimming comes before unquoting, so blanks inside the quotes survive: key = " a " gives
      // the value a with a blank on each side.
      line.value = Unquote(Trim(trimmed.substr(equals + 1)));
    }
  }
  // `trimmed` and the views cut from it point into `text`, so it may be moved only after the name
  // and value have been copied out.
  line.text = std::move(text);
  return line;
}

IniFile ParseIni(std::string_view text) {
  IniFile ini;
  ini.lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  // A line end at the close of the text adds no empty line: "a\r\nb\r\n" and "a\r\nb" both give
  // two lines. One '\r' before the '\n' goes with the line end.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ini.lines.push_back(ParseLine(std::string(line)));
    start = end + 1;
  }
  return ini;
}

// A file that can't be read gives an empty list, so look-ups fall back to their defaults and
// WriteIniString starts from nothing.
IniFile LoadIni(const Path& file) {
  const auto bytes = ReadWholeFile(file);
  if (!bytes) return {};
  return ParseIni({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
}

// Ends every line with "\r\n", also where the source had a bare '\n' or no end on its last line.
std::string IniText(const IniFile& ini) {
  std::string text;
  for (const IniLine& line : ini.lines) {
    text += line.text;
    text += "\r\n";
  }
  return text;
}

bool SaveIni(const Path& file, const IniFile& ini) {
  const std::string text = IniText(ini);
  return WriteFileAtomically(
      file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The lines of the first section named `section`: [first, end) after its header.
struct SectionRange {
  std::size_t header;
  std::size_t end;
};

// Only the first section of that name counts; entries under a later header of the same name are
// not seen. The range runs up to the next header or the end of the list.
std::optional<SectionRange> FindSection(const IniFile& ini, std::string_view section) {
  for (std::size_t i = 0; i < ini.lines.size(); ++i) {
    const IniLine& line = ini.lines[i];
    if (line.kind != IniLine::Kind::Section || !EqualIgnoringCase(line.name, section)) continue;
    std::size_t end = i + 1;
    while (end < ini.lines.size() && ini.lines[end].kind != IniLine::Kind::Section) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

// The first of several equal keys wins, for reading as well as for replacing.
std::optional<std::size_t> FindEntry(const IniFile& ini, const SectionRange& range,
                                     std::string_view key) {
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const IniLine& line = ini.lines[i];
    if (line.kind == IniLine::Kind::Entry && EqualIgnoringCase(line.name, key)) return i;
  }
  return std::nullopt;
}

// nullopt means that the section or key is missing, which callers must tell apart from an entry
// whose value is empty.
std::optional<std::string> FindValue(const Path& file, std::string_view section,
                                     std::string_view key) {
  const IniFile ini = LoadIni(file);
  const auto range = FindSection(ini, section);
  if (!range) return std::nullopt;
  const auto entry = FindEntry(ini, *range, key);
  if (!entry) return std::nullopt;
  return ini.lines[*entry].value;
}

// Decimal with an optional sign, up to the first other character; wraps as a 32-bit value would.
int ParseIniInt(std::string_view text) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  // Negating in unsigned arithmetic avoids signed overflow: "-5" gives 0u - 5 = 4294967291, which
  // converts to -5. "4294967295" likewise becomes -1, and text without leading digits gives 0.
  return static_cast<int>(negative ? 0u - value : value);
}

std::string DefaultString(std::string_view defaultValue) {
  // Trailing blanks of the default are dropped, as the Windows call does.
  const std::size_t end = defaultValue.find_last_not_of(" \t");
  // Leading blanks stay, unlike with Trim. A default of blanks only has no last character to keep,
  // so the length becomes 0.
  return std::string(defaultValue.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// Sets the value of `key` in `section` of `ini`, adding the entry and the section when missing.
void SetIniString(IniFile& ini, std::string_view section, std::string_view key,
                  std::string_view value) {
  std::string entryText = std::string(key) + "=" + std::string(value);
  const auto range = FindSection(ini, section);
  if (!range) {
    // New lines go through ParseLine like loaded ones, so the list can be searched again at once.
    // The header must be pushed before its entry, since membership in a section is a matter of
    // position.
    ini.lines.push_back(ParseLine(std::string("[").append(section).append("]")));
    ini.lines.push_back(ParseLine(std::move(entryText)));
  } else if (const auto entry = FindEntry(ini, *range, key)) {
    // The whole line is replaced, so the old spacing around '=' and any quotes go with it, and the
    // key takes the caller's spelling.
    ini.lines[*entry] = ParseLine(std::move(entryText));
  } else {
    // After the last non-blank line of the section, before the blank lines that part it from the
    // next.
    std::size_t at = range->end;
    while (at > range->header + 1 && Trim(ini.lines[at - 1].text).empty()) --at;
    // With the header at 0, an entry at 1, a blank line at 2 and the next header at 3, `at` falls
    // from 3 to 2 and the entry lands before the blank line. In a section of blank lines only it
    // stops right after the header.
    ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at),
                     ParseLine(std::move(entryText)));
  }
}

std::vector<std::string> SectionNames(const IniFile& ini) {
  std::vector<std::string> names;
  for (const IniLine& line : ini.lines) {
    if (line.kind == IniLine::Kind::Section) names.push_back(line.name);
  }
  return names;
}

// Entries come in file order with repeated keys kept; a missing section gives an empty list.
std::vector<std::pair<std::string, std::string>> SectionEntries(const IniFile& ini,
                                                                std::string_view section) {
  std::vector<std::pair<std::string, std::string>> entries;
  const auto range = FindSection(ini, section);
  if (!range) return entries;
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    const IniLine& line = ini.lines[i];
    if (line.kind == IniLine::Kind::Entry) entries.emplace_back(line.name, line.value);
  }
  return entries;
}

}  // namespace

int ReadIniInt(const Path& file, std::string_view section, std::string_view key, int defaultValue) {
  const auto value = FindValue(file, section, key);
  // An empty value counts as missing here, whereas one that is present but not a number goes on to
  // ParseIniInt and gives 0.
  if (!value || value->empty()) return defaultValue;
  return ParseIniInt(*value);
}

std::string ReadIniString(const Path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
  const auto value = FindValue(file, section, key);
  // An entry that is present but empty gives the empty string, not the default. Only the default
  // loses its trailing blanks; blanks that quotes kept in a stored value remain.
  return value ? *value : DefaultString(defaultValue);
}

bool WriteIniString(const Path& file, std::string_view section, std::string_view key,
                    std::string_view value) {
  // The whole file is loaded, changed in memory and written back; the result tells whether that
  // write succeeded.
  IniFile ini = LoadIni(file);
  SetIniString(ini, section, key, value);
  return SaveIni(file, ini);
}

std::vector<std::string> ListIniSections(const Path& file) { return SectionNames(LoadIni(file)); }

std::vector<std::pair<std::string, std::string>> ReadIniSection(const Path& file,
                                                                std::string_view section) {
  return SectionEntries(LoadIni(file), section);
}

std::vector<std::string> ListIniSectionsInText(std::string_view text) {
  return SectionNames(ParseIni(text));
}

std::vector<std::pair<std::string, std::string>> ReadIniSectionInText(std::string_view text,
                                                                      std::string_view section) {
  return SectionEntries(ParseIni(text), section);
}

std::string WriteIniStringInText(std::string_view text, std::string_view section,
                                 std::string_view key, std::string_view value) {
  IniFile ini = ParseIni(text);
  SetIniString(ini, section, key, value);
  return IniText(ini);
}

IniSection::IniSection(const Path& file, std::string_view section) {
  for (auto& [key, value] : ReadIniSection(file, section))
    values_.emplace(ToUpperForCompare(ToUtf32(key)), std::move(value));
}

// The pointer leads into `values_`, so it must not outlive this object; nullptr means that the key
// is missing.
const std::string* IniSection::Find(std::string_view key) const {
  const auto found = values_.find(ToUpperForCompare(ToUtf32(key)));
  return found == values_.end() ? nullptr : &found->second;
}

int IniSection::Int(std::string_view key, int defaultValue) const {
  const std::string* value = Find(key);
  return value == nullptr || value->empty() ? defaultValue : ParseIniInt(*value);
}

std::string IniSection::String(std::string_view key, std::string_view defaultValue) const {
  const std::string* value = Find(key);
  return value != nullptr ? *value : DefaultString(defaultValue);
}

}  // namespace ruvo::platform
