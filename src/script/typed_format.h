// printf-style formatting over typed arguments (32-bit integers and strings), for the script's
// formatted-string commands. The directives are those of printf for these two types: flags - +
// space # 0, width and precision (digits or *), the length modifiers h hh l ll, and the conversions
// d i u o x X c s and %%. Anything else (floating point, pointers, %n) is refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ruvo {

struct FormatArg {
  bool isString = false;
  std::int32_t number = 0;
  std::string_view text;
};

enum class FormatResult {
  Ok,
  TypeMismatch,     // a string for a number directive, or a number for %s
  MissingArgument,  // more directives than arguments
  BadDirective,     // an unsupported or incomplete directive
};

// Appends the formatted text to `out`. On an error `out` holds the text up to the failing
// directive.
FormatResult FormatTyped(std::string_view format, std::span<const FormatArg> args,
                         std::string& out);

}  // namespace ruvo
