// A fault in assembler source; the message names what is wrong, the caller adds file and line.
#pragma once

#include <stdexcept>
#include <string>

namespace ruvo::tools {

class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ruvo::tools
