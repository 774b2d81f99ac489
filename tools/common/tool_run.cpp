/*
 * Runs a tool's body and turns a ToolError into stderr lines and exit code 1; the file and text
 * helpers throw that error when they fail. Exceptions of other types pass through RunTool.
 */
#include "common/tool_run.h"

#include <algorithm>
#include <cstdio>

#include "common/game_text.h"
#include "platform/codepage.h"

namespace ruvo::tools {

int RunTool(std::string_view toolName, int argc, char** argv,
            const std::function<void(std::span<char*>)>& body) {
  try {
    // With argc 0 the count stays 0; argc - 1 would become a huge size.
    body(std::span<char*>(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0));
    return 0;
  } catch (const ToolError& error) {
    std::string_view text = error.what();
    while (!text.empty()) {
      // The last line has no newline, so find gives npos and both min calls clamp to what is left.
      // "a\nb" prints "a", drops two characters, then prints "b" and drops one.
      const std::size_t end = std::min(text.find('\n'), text.size());
      std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(toolName.size()), toolName.data(),
                   static_cast<int>(end), text.data());
      text.remove_prefix(std::min(end + 1, text.size()));
    }
    return 1;
  }
}

Bytes ReadInputFile(const platform::Path& path) {
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) throw ToolError(path.string() + ": cannot be read");
  return std::move(*bytes);
}

void WriteOutputFile(const platform::Path& path, std::span<const std::uint8_t> bytes) {
  if (!platform::WriteFileAtomically(path, bytes)) {
    throw ToolError(path.string() + ": cannot be written");
  }
}

std::string ToGameText(std::string_view utf8, std::string_view where) {
  const int codePage = platform::GameCodePage();
  GameText converted = ConvertToGameText(codePage, utf8);
  if (!converted.ok) {
    throw ToolError(std::string(where) + ": " + DescribeConversionFailure(converted, codePage));
  }
  return std::move(converted.text);
}

}  // namespace ruvo::tools
