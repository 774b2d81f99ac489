// Reads the headless event log back: the events of its lines, without their leading milliseconds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ruvo::testing {

inline std::vector<std::string> ReadHeadlessEvents(const std::filesystem::path& log) {
  std::vector<std::string> events;
  std::ifstream file(log);
  for (std::string line; std::getline(file, line);) {
    const std::size_t space = line.find(' ');
    EXPECT_NE(space, std::string::npos) << line;
    EXPECT_EQ(line.find_first_not_of("0123456789"), space) << line;
    events.push_back(space == std::string::npos ? line : line.substr(space + 1));
  }
  return events;
}

}  // namespace ruvo::testing
