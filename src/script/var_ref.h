// A variable operand's array and index, apart from the fetchers, for the state that keeps one.
#pragma once

#include <cstdint>

#include "script/variables.h"

namespace ruvo {

// A variable operand's array and index, as written in the script (not checked against the count).
struct VarRef {
  VarArray array = VarArray::DI;
  std::uint32_t index = 0;
};

}  // namespace ruvo
