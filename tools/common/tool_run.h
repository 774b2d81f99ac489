// What every authoring tool shares: errors that name the place, reading inputs and writing the one
// output file atomically, so that a failed run never leaves a half-written file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace ruvo::tools {

using Bytes = std::vector<std::uint8_t>;

inline std::span<const std::uint8_t> TextBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A failure to report; the text already names the file (and line) it concerns.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs `body` with the command-line arguments after the program name; a ToolError is printed as
// "tool: text", once for each of its lines, and gives exit code 1.
int RunTool(std::string_view toolName, int argc, char** argv,
            const std::function<void(std::span<char*>)>& body);

Bytes ReadInputFile(const platform::Path& path);
void WriteOutputFile(const platform::Path& path, std::span<const std::uint8_t> bytes);

// UTF-8 text in the game code page; a character the code page lacks is an error naming `where`
// and the character.
std::string ToGameText(std::string_view utf8, std::string_view where);

}  // namespace ruvo::tools
