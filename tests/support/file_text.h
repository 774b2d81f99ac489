// Small file helpers for tests: write a text (creating its folders) and read one back.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace ruvo::testing {

inline void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The file's bytes, or "<unreadable>".
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "<unreadable>";
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace ruvo::testing
