// The examples of the scenario text form in docs/formats.md assemble, so that the written-down form
// cannot drift from the assembler.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/script_assembler.h"
#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

// The indented example lines of the section, except the command line of the tool.
std::string ExampleSource(const std::string& doc) {
  const std::size_t begin = doc.find("## Scenario text form");
  const std::size_t end = doc.find("\n## ", begin + 1);
  std::istringstream section(doc.substr(begin, end == std::string::npos ? end : end - begin));
  std::string source;
  for (std::string line; std::getline(section, line);) {
    if (line.starts_with("    ") && !line.starts_with("    ruvo-asm "))
      source += line.substr(4) + "\n";
  }
  return source;
}

TEST(ScenarioTextDoc, EveryExampleAssembles) {
  const Bytes doc = ReadBytes(std::string(RUVO_SOURCE_DIR) + "/docs/formats.md");
  const std::string source = ExampleSource(std::string(doc.begin(), doc.end()));
  ASSERT_NE(source.find("while{"), std::string::npos);
  AssemblerOptions options;
  options.sourceName = "formats.md";
  const AssemblyResult result = AssembleScenario(source, options);
  EXPECT_TRUE(result.Ok()) << (result.errors.empty() ? "" : result.errors.front());
}

}  // namespace
}  // namespace ruvo::tools::test
