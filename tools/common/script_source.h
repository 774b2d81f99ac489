// Splits assembler source text into logical lines: comments (";" to the end of the line, outside
// strings) are dropped, and a line that ends with "," continues on the next one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ruvo::tools {

struct SourceLine {
  int number;        // 1-based number of the line the logical line starts on
  std::string text;  // UTF-8, without comment and line break
};

std::vector<SourceLine> SplitSourceLines(std::string_view source);

}  // namespace ruvo::tools
