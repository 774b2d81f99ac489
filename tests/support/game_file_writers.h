// Small writers of resource archives and scenario files for tests and benchmarks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/project_keys.h"
#include "file_text.h"

namespace ruvo::testing {

using FileBytes = std::vector<std::uint8_t>;

// Appends the lowest byte first: 268, which is 0x10C, becomes 0C 01 00 00.
inline void PutU32(FileBytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Overwrites four bytes that must already exist, since the index is not checked and the buffer
// does not grow.
inline void SetU32(FileBytes& out, std::size_t pos, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[pos + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline FileBytes BytesOf(std::string_view text) { return FileBytes(text.begin(), text.end()); }

struct ArchiveFile {
  std::string name;
  FileBytes data;
};

// An archive holding `files` in order, their data packed behind the index.
inline FileBytes MakeArchive(const std::vector<ArchiveFile>& files) {
  FileBytes out;
  // The archive starts with the index size in bytes, not the file count. An entry takes 260 bytes
  // of name, 4 of offset and 4 of size, so two files give 536.
  PutU32(out, static_cast<std::uint32_t>(files.size() * 268));
  // Offsets count from the end of the index: files of 10 and 5 bytes get 0 and 10.
  std::uint32_t offset = 0;
  for (const ArchiveFile& file : files) {
    const std::size_t start = out.size();
    out.resize(start + 260, 0);
    // The zero fill pads a short name; one of 260 bytes or more is cut and has no terminating
    // zero.
    std::memcpy(out.data() + start, file.name.data(), std::min<std::size_t>(file.name.size(), 260));
    PutU32(out, offset);
    PutU32(out, static_cast<std::uint32_t>(file.data.size()));
    offset += static_cast<std::uint32_t>(file.data.size());
  }
  for (const ArchiveFile& file : files) out.insert(out.end(), file.data.begin(), file.data.end());
  return out;
}

struct ScenarioLabel {
  std::string name;
  std::uint32_t target = 0;
};

struct Scenario {
  std::string keyCode = "KEY";
  std::vector<ScenarioLabel> labels;
  FileBytes code = {0x00, 0x00};
  std::uint32_t pageCount = 0;
  std::uint32_t choiceCount = 0;
};

// Header, label table, key field, then the bytecode.
inline FileBytes MakeScenario(const Scenario& scenario) {
  // Room for the five header fields, filled in last because the offsets are known only then.
  FileBytes out(20, 0);
  for (const ScenarioLabel& label : scenario.labels) {
    for (char c : label.name) out.push_back(static_cast<std::uint8_t>(c) ^ keys::kStringKey);
    // The terminating zero is masked like the name, and zero XOR the key is the key itself.
    out.push_back(keys::kStringKey);
    PutU32(out, label.target);
  }
  const std::size_t keyFieldOffset = out.size();
  // Runs one step past the text to mask its terminator too, so "KEY" takes four bytes.
  for (std::size_t i = 0; i <= scenario.keyCode.size(); ++i) {
    const auto c = i < scenario.keyCode.size() ? static_cast<std::uint8_t>(scenario.keyCode[i]) : 0;
    out.push_back(c ^ keys::KeyFieldMask(i));
  }
  const std::size_t codeOffset = out.size();
  out.insert(out.end(), scenario.code.begin(), scenario.code.end());
  // For a default scenario the key field starts at 20 and the code at 24.
  SetU32(out, 0, static_cast<std::uint32_t>(codeOffset));
  SetU32(out, 4, scenario.pageCount);
  SetU32(out, 8, scenario.choiceCount);
  SetU32(out, 12, static_cast<std::uint32_t>(scenario.labels.size()));
  SetU32(out, 16, static_cast<std::uint32_t>(keyFieldOffset));
  return out;
}

inline void WriteFile(const std::filesystem::path& path, const FileBytes& bytes) {
  WriteText(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace ruvo::testing
