#include "common/script_source.h"

namespace ruvo::tools {
namespace {

// The line without its comment and without trailing blanks. A doubled quote inside a string is a
// quote character, which the toggling below handles without a special case.
std::string_view StripComment(std::string_view line) {
  bool inString = false;
  std::size_t end = line.size();
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') inString = !inString;
    if (line[i] == ';' && !inString) {
      end = i;
      break;
    }
  }
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
  return line.substr(0, end);
}

}  // namespace

std::vector<SourceLine> SplitSourceLines(std::string_view source) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (source.starts_with(kByteOrderMark)) source.remove_prefix(kByteOrderMark.size());

  std::vector<SourceLine> lines;
  bool continues = false;
  int number = 0;
  while (!source.empty()) {
    ++number;
    const std::size_t lineEnd = source.find('\n');
    const std::string_view raw = source.substr(0, lineEnd);
    source.remove_prefix(lineEnd == std::string_view::npos ? source.size() : lineEnd + 1);

    const std::string_view text = StripComment(raw);
    if (continues) {
      lines.back().text += ' ';
      lines.back().text += text;
    } else {
      lines.push_back({number, std::string(text)});
    }
    continues = text.ends_with(',');
  }
  return lines;
}

}  // namespace ruvo::tools
