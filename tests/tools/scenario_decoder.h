// A small decoder of scenario files for the tests, written from the file format alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/project_keys.h"
#include "tools/tool_test_support.h"

namespace ruvo::tools::test {

struct DecodedLabel {
  std::string name;
  std::uint32_t target;
  std::uint32_t targetFieldOffset;  // inside the label table
};

struct DecodedScenario {
  std::uint32_t codeOffset = 0;
  std::uint32_t pageCount = 0;
  std::uint32_t choiceCount = 0;
  std::vector<DecodedLabel> labels;
  std::string keyCode;  // the key field with its mask removed (the adjusted key code)
  std::vector<std::uint8_t> code;
};

inline std::optional<DecodedScenario> DecodeScenario(std::span<const std::uint8_t> file) {
  if (file.size() < 20) return std::nullopt;
  DecodedScenario s;
  s.codeOffset = ReadLe(file, 0, 4);
  s.pageCount = ReadLe(file, 4, 4);
  s.choiceCount = ReadLe(file, 8, 4);
  const std::uint32_t labelCount = ReadLe(file, 12, 4);
  const std::uint32_t keyFieldOffset = ReadLe(file, 16, 4);
  std::size_t at = 20;
  for (std::uint32_t i = 0; i < labelCount; ++i) {
    DecodedLabel label;
    while (at < file.size() && file[at] != keys::kStringKey)
      label.name += static_cast<char>(file[at++] ^ keys::kStringKey);
    ++at;
    if (at + 4 > file.size()) return std::nullopt;
    label.targetFieldOffset = static_cast<std::uint32_t>(at - 20);
    label.target = ReadLe(file, at, 4);
    at += 4;
    s.labels.push_back(label);
  }
  if (keyFieldOffset != at || s.codeOffset > file.size()) return std::nullopt;
  for (std::size_t i = 0;; ++i) {
    if (keyFieldOffset + i >= s.codeOffset) return std::nullopt;
    const auto b = static_cast<std::uint8_t>(file[keyFieldOffset + i] ^ keys::KeyFieldMask(i));
    if (b == 0) {
      if (keyFieldOffset + i + 1 != s.codeOffset) return std::nullopt;
      break;
    }
    s.keyCode += static_cast<char>(b);
  }
  s.code.assign(file.begin() + s.codeOffset, file.end());
  return s;
}

// The inline form of a string: every byte XOR-ed with the string key, then the key.
inline std::vector<std::uint8_t> Scrambled(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (const char c : text) out.push_back(static_cast<std::uint8_t>(c) ^ keys::kStringKey);
  out.push_back(keys::kStringKey);
  return out;
}

}  // namespace ruvo::tools::test
