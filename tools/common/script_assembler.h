// The scenario assembler: turns the text form of a scenario (docs/formats.md) into the bytes of a
// "seen????.sdt" file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo::tools {

struct AssemblerOptions {
  std::string sourceName = {};  // names the source in error messages
  std::string keyCode = {};     // the configured seenKeyCode, UTF-8
  std::string gameId = {};      // the configured gameId, UTF-8 (its length enters the key field)
  int codePage = 932;           // the game code page every text is written in
};

struct AssemblyResult {
  std::vector<std::uint8_t> file;   // empty when there are errors
  std::vector<std::string> errors;  // "source:line: message", in source order

  bool Ok() const { return errors.empty(); }
};

AssemblyResult AssembleScenario(std::string_view sourceUtf8, const AssemblerOptions& options);

}  // namespace ruvo::tools
