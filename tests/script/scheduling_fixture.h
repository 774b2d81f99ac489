// A script VM whose processes run through the script thread's passes, with stand-ins for a drawing
// command (ShowOBJ marks a drawing change) and for Disp (commits it).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "script/script_vm_fixture.h"

namespace ruvo::testing {

// Table cases are named by their `name`.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

class SchedulingFixture : public ScriptVmFixture {
 protected:
  SchedulingFixture();

  // Runs `count` passes of the script thread.
  void Pass(int count = 1);

 private:
  StandInCommands drawingCommands;
};

}  // namespace ruvo::testing

namespace ruvo {
namespace {

// gtest prints a table case of the tests (in this unnamed namespace) by its name.
template <typename Case>
requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace
}  // namespace ruvo
