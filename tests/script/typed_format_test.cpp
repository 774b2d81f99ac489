/*
 * Checks FormatTyped against tables of format strings, typed arguments and expected output.
 * Successful cases compare the whole text, while refused ones compare the result code and the text
 * written before the refused directive. A last case bounds the output for an enormous width.
 */
#include "script/typed_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace ruvo {
namespace {

// The first member tells text from a number; the member that does not apply stays 0 or empty.
FormatArg Num(std::int32_t n) { return {false, n, {}}; }
FormatArg Str(std::string_view s) { return {true, 0, s}; }

// The length modifiers narrow the value: 70000 - 65536 = 4464 for %hd and 257 - 256 = 1 for %hhu.
// A negative width taken from an argument means left alignment, so -3 pads "2" to "2  ".
TEST(FormatTyped, FollowsPrintfForIntegersAndStrings) {
  const struct {
    std::string_view format;
    std::vector<FormatArg> args;
    std::string_view expected;
  } cases[] = {
      {"%d", {Num(-42)}, "-42"},
      {"%05d", {Num(42)}, "00042"},
      {"%-5d|", {Num(42)}, "42   |"},
      {"%+d % d", {Num(7), Num(7)}, "+7  7"},
      {"%.3d", {Num(5)}, "005"},
      {"%08.3d", {Num(5)}, "     005"},  // a precision turns the zero flag off
      {"%.0d", {Num(0)}, ""},
      {"%x %X %#x %o %#o", {Num(255), Num(255), Num(255), Num(8), Num(8)}, "ff FF 0xff 10 010"},
      {"%u", {Num(-1)}, "4294967295"},
      {"%hd %hhu", {Num(70000), Num(257)}, "4464 1"},
      {"%ld %lld", {Num(3), Num(-3)}, "3 -3"},
      {"%d", {Num(INT32_MIN)}, "-2147483648"},
      {"%*d|%-*d|", {Num(4), Num(1), Num(-3), Num(2)}, "   1|2  |"},
      {"%c%c", {Num('o'), Num('k')}, "ok"},
      {"[%s] [%6s] [%-4s] [%.2s]",
       {Str("ab"), Str("ab"), Str("ab"), Str("abc")},
       "[ab] [    ab] [ab  ] [ab]"},
      {"100%%", {}, "100%"},
      {"%s%d", {Str("x"), Num(1), Num(2)}, "x1"},  // extra arguments are ignored
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(FormatTyped(c.format, c.args, out), FormatResult::Ok) << c.format;
    EXPECT_EQ(out, c.expected) << c.format;
  }
}

// Output stops at the first directive that cannot be served and what came before it stays: "%d %d"
// with one argument leaves "1 ". A caller that must not show partial text has to check the result.
TEST(FormatTyped, RefusesWhatTheArgumentsCannotServe) {
  const struct {
    std::string_view format;
    std::vector<FormatArg> args;
    FormatResult result;
    std::string_view partial;
  } cases[] = {
      {"a%sb", {Num(1)}, FormatResult::TypeMismatch, "a"},
      {"a%db", {Str("x")}, FormatResult::TypeMismatch, "a"},
      {"%*d", {Str("x"), Num(1)}, FormatResult::TypeMismatch, ""},
      {"%d %d", {Num(1)}, FormatResult::MissingArgument, "1 "},
      {"x%n", {Num(1)}, FormatResult::BadDirective, "x"},
      {"%f", {Num(1)}, FormatResult::BadDirective, ""},
      {"%p", {Num(1)}, FormatResult::BadDirective, ""},
      {"end%", {}, FormatResult::BadDirective, "end"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(FormatTyped(c.format, c.args, out), c.result) << c.format;
    EXPECT_EQ(out, c.partial) << c.format;
  }
}

// Only success and an upper bound are checked, so the exact limit can change without breaking
// this.
TEST(FormatTyped, ClampsHugeWidths) {
  std::string out;
  EXPECT_EQ(FormatTyped("%999999999d", std::vector{Num(1)}, out), FormatResult::Ok);
  EXPECT_LE(out.size(), 5000u);
}

}  // namespace
}  // namespace ruvo
