/*
 * Pins down the bytes that the scenario assembler writes and the errors it reports. Short sources
 * go through AssembleScenario; DecodeScenario, which knows only the file format, splits the result
 * into header fields, labels, key and code, and the code is compared with bytes put together by
 * small builder functions. Tables of cases cover operands, expressions, conditions and faults,
 * while single tests cover jump targets, numbering, code pages and length limits. Jump targets are
 * offsets from the start of the code, so an expected value follows from adding up the instruction
 * sizes before it.
 */
#include "common/script_assembler.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "base/project_keys.h"
#include "tools/scenario_decoder.h"

namespace ruvo::tools::test {
namespace {

// Joins byte strings. The other builders rest on it, so an expected instruction reads as a list of
// its fields.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Low byte first: U16(0x0A4A) gives 4A 0A.
Bytes U16(std::uint16_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}
// Low half first, which makes the four bytes little-endian as well.
Bytes U32(std::uint32_t v) {
  return Cat({U16(static_cast<std::uint16_t>(v)), U16(static_cast<std::uint16_t>(v >> 16))});
}
// An integer constant takes five bytes, tag 0 and the value: Imm(-1) is 00 FF FF FF FF.
Bytes Imm(std::int32_t v) { return Cat({{0}, U32(static_cast<std::uint32_t>(v))}); }
// A variable with a constant index, also five bytes. The tables use tags 1, 2 and 3 for DI, DG and
// DT, and 9 and 10 for SI and SG.
Bytes Var(std::uint8_t tag, std::uint32_t index) { return Cat({{tag}, U32(index)}); }
// A string operand has tag 8 before the scrambled text. Fields that are known to be text, such as
// the one of MSGWNDTEXT, have no tag and are expected as plain Scrambled.
Bytes Str(std::string_view text) { return Cat({{8}, Scrambled(text)}); }
// A formula term holding a value operand, followed by its operator byte.
Bytes Term(const Bytes& operand, std::uint8_t op) { return Cat({{0}, operand, {op}}); }
// A term in parentheses: tag 1, then a complete term list that ends with its own operator 0, then
// the operator after the closing parenthesis.
Bytes Nested(const Bytes& inner, std::uint8_t op) { return Cat({{1}, inner, {op}}); }

// The lengths of the key code and the game id, 3 and 4, go into the expected key field below, and
// error messages start with the source name.
AssemblerOptions Options() {
  AssemblerOptions options;
  options.sourceName = "scene.txt";
  options.keyCode = "KEY";
  options.gameId = "GAME";
  return options;
}

// Uses EXPECT, since the ASSERT macros return without a value and cannot stand in a function that
// returns one. If decoding fails, the caller goes on with an empty scenario and reports its own
// mismatch as well.
DecodedScenario Decode(const std::string& source, const AssemblerOptions& options = Options()) {
  const AssemblyResult result = AssembleScenario(source, options);
  EXPECT_TRUE(result.Ok()) << source << "\n"
                           << (result.errors.empty() ? "" : result.errors.front());
  const auto decoded = DecodeScenario(result.file);
  EXPECT_TRUE(decoded.has_value()) << source;
  return decoded.value_or(DecodedScenario{});
}

Bytes CodeOf(const std::string& source) { return Decode(source).code; }

// Also checks, for each faulty source, that no file bytes come back along with the errors.
std::vector<std::string> ErrorsOf(const std::string& source) {
  const AssemblyResult result = AssembleScenario(source, Options());
  EXPECT_TRUE(result.file.empty());
  return result.errors;
}

TEST(ScenarioAssembler, WritesHeaderLabelTableKeyFieldAndCode) {
  const AssemblyResult result =
      AssembleScenario("Wait 1\nfirst:\nGOTO second\nsecond: third:\nCall first\n", Options());
  ASSERT_TRUE(result.Ok());
  const auto s = DecodeScenario(result.file);
  ASSERT_TRUE(s.has_value());

  std::string adjusted = "KEY";
  for (std::size_t i = 0; i < adjusted.size(); ++i) {
    // The last two arguments are the lengths of "GAME" and "KEY". Each byte is adjusted on its
    // own, so the loop can overwrite the string in place.
    adjusted[i] =
        static_cast<char>(keys::AdjustKeyCodeByte(static_cast<std::uint8_t>(adjusted[i]), i, 4, 3));
  }
  EXPECT_EQ(s->keyCode, adjusted);
  ASSERT_EQ(s->labels.size(), 3u);
  EXPECT_EQ(s->labels[0].name, "first");
  // Wait 1 takes 2 bytes of opcode and 5 of operand, so "first" lies at 7. GOTO adds 2 + 4, which
  // puts "second" and "third", two labels at one place, at 13.
  EXPECT_EQ(s->labels[0].target, 7u);  // after Wait 1
  EXPECT_EQ(s->labels[1].name, "second");
  EXPECT_EQ(s->labels[1].target, 13u);  // after GOTO and its label operand
  EXPECT_EQ(s->labels[2].target, 13u);
  // GOTO and Call store the label-table offset of the target field.
  EXPECT_EQ(s->code, Cat({U16(0x0A4A), Imm(1), U16(0x0A42), U32(s->labels[1].targetFieldOffset),
                          U16(0x0A43), U32(s->labels[0].targetFieldOffset)}));
  EXPECT_EQ(s->code.size() + s->codeOffset, result.file.size());
}

TEST(ScenarioAssembler, KeyFieldOfAnEmptyKeyCodeIsTheTerminator) {
  AssemblerOptions options = Options();
  options.keyCode = "";
  // DecodeScenario accepts the file only if the key field's terminator stands directly before the
  // code, so an empty key still takes one byte.
  const auto s = Decode("Disp\n", options);
  EXPECT_EQ(s.keyCode, "");
  EXPECT_EQ(s.code, U16(0x0D00));
}

// One source text with the code bytes it must give; the three encoding tables share it.
struct EncodingCase {
  const char* source;
  Bytes code;
};

// GoogleTest finds this by argument-dependent lookup and shows the source text for a case.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.source; }

class OperandEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(OperandEncoding, MatchesTheFormat) {
  EXPECT_EQ(CodeOf(GetParam().source), GetParam().code) << GetParam().source;
}

// A plain index is stored in the variable itself, while DI[#3] or DI[DI[2]] uses a tag for a
// computed index (5, 6 and 7 for DI, DG and DT, 15 for ST) followed by the index operand. Lists of
// open length end with 0xFF. OBJCopyToCGB gets its opcode from the operand count, 2 or 10. An
// assignment with one operator has opcode 0x0B07 plus the operator's number, so ^ with number 8
// gives 0x0B0F; longer or parenthesised ones use 0x0B10 and a term list.
INSTANTIATE_TEST_SUITE_P(
    Table, OperandEncoding,
    ::testing::Values(
        EncodingCase{"Wait 5", Cat({U16(0x0A4A), Imm(5)})},
        EncodingCase{"Wait -2147483648", Cat({U16(0x0A4A), Imm(INT32_MIN)})},
        EncodingCase{"Wait 0xFFFFFFFF", Cat({U16(0x0A4A), Imm(-1)})},
        EncodingCase{"Wait #7", Cat({U16(0x0A4A), Imm(7)})},
        EncodingCase{"Wait DI[3]", Cat({U16(0x0A4A), Var(1, 3)})},
        EncodingCase{"Wait DG[70000]", Cat({U16(0x0A4A), Var(2, 70000)})},
        EncodingCase{"Wait DT[0]", Cat({U16(0x0A4A), Var(3, 0)})},
        EncodingCase{"Wait DI[#3]", Cat({U16(0x0A4A), {5}, Imm(3)})},
        EncodingCase{"Wait DI[DI[2]]", Cat({U16(0x0A4A), {5}, Var(1, 2)})},
        EncodingCase{"Wait DG[DT[DI[1]]]", Cat({U16(0x0A4A), {6, 7}, Var(1, 1)})},
        EncodingCase{"SetStr SI[1], \"ab\"", Cat({U16(0x0B17), Var(9, 1), Str("ab")})},
        EncodingCase{"SetStr SG[2], ST[DT[4]]", Cat({U16(0x0B17), Var(10, 2), {15, 3}, U32(4)})},
        EncodingCase{"SetStr ST[DI[0]], \"\"",
                     Cat({U16(0x0B17), {15}, Var(1, 0), {8, keys::kStringKey}})},
        EncodingCase{"StrPrintf SI[0], \"x\"", Cat({U16(0x0B1B), Var(9, 0), Str("x"), {0xFF}})},
        EncodingCase{"StrPrintf SI[0], \"%d%s\", DI[1], SG[2]",
                     Cat({U16(0x0B1B), Var(9, 0), Str("%d%s"), Var(1, 1), Var(10, 2), {0xFF}})},
        EncodingCase{"SetInsStrNo 0, SI[4]", Cat({U16(0x0E03), Imm(0), Var(9, 4)})},
        EncodingCase{"GetKey 1, DI[2]", Cat({U16(0x0A35), Imm(1), Var(1, 2)})},
        EncodingCase{"SelEXPulsSet \"a\", 1, \"b\", -1",
                     Cat({U16(0x0E2A), U32(0), Str("a"), Imm(1), Str("b"), Imm(-1), {0xFF}})},
        EncodingCase{"Shake 10, 1, 2", Cat({U16(0x0F3A), Imm(10), Imm(1), Imm(2), {0xFF}})},
        EncodingCase{"InProcJump 1, 2", Cat({U16(0x0A78), Imm(1), Imm(2)})},
        EncodingCase{"SetKeyInputJump 1, 2", Cat({U16(0x0A12), Imm(1), Imm(2)})},
        EncodingCase{"OBJCopyToCGB 1, 2", Cat({U16(0x0D04), Imm(1), Imm(2)})},
        EncodingCase{"OBJCopyToCGB 1, 2, 3, 4, 5, 6, 7, 8, 9, 10",
                     Cat({U16(0x0D4C), Imm(1), Imm(2), Imm(3), Imm(4), Imm(5), Imm(6), Imm(7),
                          Imm(8), Imm(9), Imm(10)})},
        EncodingCase{"TextOBJEx 1, 2, 3, 4, 5, 6, 7,\n  8, \"\", \"t\"",
                     Cat({U16(0x0D19), Imm(1), Imm(2), Imm(3), Imm(4), Imm(5), Imm(6), Imm(7),
                          Imm(8), Str(""), Str("t")})},
        EncodingCase{"op 0x070F 16", Cat({U16(0x070F), Imm(16)})},
        EncodingCase{"raw 0x0003", U16(0x0003)},
        EncodingCase{"raw 0x1234 0x11, -1, u16 5, i32 -2, #7, DI[2], \"s\", text \"t\"",
                     Cat({U16(0x1234),
                          {0x11, 0xFF},
                          U16(5),
                          U32(0xFFFFFFFE),
                          Imm(7),
                          Var(1, 2),
                          Str("s"),
                          Scrambled("t")})},
        EncodingCase{"raw 0 expr 1 + 2", Cat({U16(0), Term(Imm(1), 1), Term(Imm(2), 0)})},
        EncodingCase{"DI[0] = 5", Cat({U16(0x0B07), Var(1, 0), Imm(5)})},
        EncodingCase{"DI[DI[1]] = DG[2]", Cat({U16(0x0B07), {5}, Var(1, 1), Var(2, 2)})},
        EncodingCase{"DI[0] = DI[1] + 3", Cat({U16(0x0B08), Var(1, 0), Var(1, 1), Imm(3)})},
        EncodingCase{"DT[9] = 7 ^ -3", Cat({U16(0x0B0F), Var(3, 9), Imm(7), Imm(-3)})},
        EncodingCase{"DI[0] = (4)", Cat({U16(0x0B10), Var(1, 0), Nested(Term(Imm(4), 0), 0)})},
        EncodingCase{"DI[0] = 1 - 2 - 3", Cat({U16(0x0B10), Var(1, 0), Term(Imm(1), 2),
                                               Term(Imm(2), 2), Term(Imm(3), 0)})}));

// Terms are stored in source order with their operator bytes; parentheses become nested lists.
class ExpressionEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(ExpressionEncoding, MatchesTheFormat) {
  // Each source in the table has parentheses or more than one operator, so the assignment takes
  // the general form 0x0B10, followed by its target DI[0].
  const Bytes prefix = Cat({U16(0x0B10), Var(1, 0)});
  EXPECT_EQ(CodeOf(std::string("DI[0] = ") + GetParam().source), Cat({prefix, GetParam().code}))
      << GetParam().source;
}

// Operators are numbered + 1, - 2, * 3, / 4, % 5, & 6, | 7 and ^ 8, and 0 ends a list. The bytes
// carry no precedence: 2 + 3 * 4 stays a flat list of three terms. In 10 - -4-3 the second minus
// is a sign, because a term is due there, and the third is an operator.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionEncoding,
    ::testing::Values(
        EncodingCase{"2 + 3 * 4", Cat({Term(Imm(2), 1), Term(Imm(3), 3), Term(Imm(4), 0)})},
        EncodingCase{"7 & 3 * 2 | 1 ^ 8 / 9 % 2 - 1",
                     Cat({Term(Imm(7), 6), Term(Imm(3), 3), Term(Imm(2), 7), Term(Imm(1), 8),
                          Term(Imm(8), 4), Term(Imm(9), 5), Term(Imm(2), 2), Term(Imm(1), 0)})},
        EncodingCase{"(1 + 2) * 3",
                     Cat({Nested(Cat({Term(Imm(1), 1), Term(Imm(2), 0)}), 3), Term(Imm(3), 0)})},
        EncodingCase{"7 & (3 | (1 ^ DI[2]))",
                     Cat({Term(Imm(7), 6),
                          Nested(Cat({Term(Imm(3), 7),
                                      Nested(Cat({Term(Imm(1), 8), Term(Var(1, 2), 0)}), 0)}),
                                 0)})},
        EncodingCase{"10 - -4-3", Cat({Term(Imm(10), 2), Term(Imm(-4), 2), Term(Imm(3), 0)})},
        EncodingCase{
            "DI[DI[1]] % DG[#2] + 0",
            Cat({Term(Cat({{5}, Var(1, 1)}), 5), Term(Cat({{6}, Imm(2)}), 1), Term(Imm(0), 0)})}));

class ConditionEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(ConditionEncoding, MatchesTheFormat) {
  // raw with opcode 0 puts the condition alone into the code, without the jump target that a block
  // would add.
  EXPECT_EQ(CodeOf(std::string("raw 0 cond ") + GetParam().source), Cat({U16(0), GetParam().code}))
      << GetParam().source;
}

// In conditions the numbers mean == 1, != 2, < 3, > 4, <= 5, >= 6, and 7, or 8, so the same byte
// differs from its meaning in an expression: 7 is "and" here but | there. The words and the signs
// && and || give equal bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, ConditionEncoding,
    ::testing::Values(
        EncodingCase{"5", Term(Imm(5), 0)},
        EncodingCase{"1 or 0 and 0", Cat({Term(Imm(1), 8), Term(Imm(0), 7), Term(Imm(0), 0)})},
        EncodingCase{"1 < 2 < 3", Cat({Term(Imm(1), 3), Term(Imm(2), 3), Term(Imm(3), 0)})},
        EncodingCase{"DI[0] == 1 || DI[1] != 2 && DI[2] >= 3 && 4 <= 5 && 6 > 7",
                     Cat({Term(Var(1, 0), 1), Term(Imm(1), 8), Term(Var(1, 1), 2), Term(Imm(2), 7),
                          Term(Var(1, 2), 6), Term(Imm(3), 7), Term(Imm(4), 5), Term(Imm(5), 7),
                          Term(Imm(6), 4), Term(Imm(7), 0)})},
        EncodingCase{"(DI[0] == 1 or DI[1] == 1) and DI[2] == 2",
                     Cat({Nested(Cat({Term(Var(1, 0), 1), Term(Imm(1), 8), Term(Var(1, 1), 1),
                                      Term(Imm(1), 0)}),
                                 7),
                          Term(Var(1, 2), 1), Term(Imm(2), 0)})}));

TEST(ScenarioAssembler, IfElseTargetsPointPastEachBlockEnd) {
  // A lone variable is one term of 1 + 5 + 1 = 7 bytes, so if{ takes 2 + 7 + 4 = 13. A block end
  // takes 8: its marker, the opcode of the block it closes and that block's start.
  const Bytes cond = Term(Var(1, 0), 0);
  EXPECT_EQ(CodeOf("if{ DI[0]\n  Wait 1\n} else{\n  Wait 2\n}\n"),
            Cat({U16(0x0A3D), cond, U32(28),            // 0: false -> past the if block's end
                 U16(0x0A4A), Imm(1),                   // 13
                 U16(0xFFFE), U16(0x0A3D), U32(0),      // 20: block end, holds the block start
                 U16(0x0A3E), U32(49),                  // 28: skips the else block when the if ran
                 U16(0x0A4A), Imm(2),                   // 34
                 U16(0xFFFE), U16(0x0A3E), U32(28)}));  // 41
}

TEST(ScenarioAssembler, WhileBreakAndContinueTargets) {
  // Two terms make 14 bytes, so while{ and if{ take 2 + 14 + 4 = 20 each. With 10 for break, 8 for
  // each block end and 6 for continue, the loop ends at 72. The label "top" adds nothing to the
  // code.
  const Bytes loopCond = Cat({Term(Var(1, 0), 3), Term(Imm(3), 0)});
  const Bytes ifCond = Cat({Term(Var(1, 0), 1), Term(Imm(1), 0)});
  EXPECT_EQ(CodeOf("top: while{ DI[0] < 3\n  if{ DI[0] == 1\n    break\n  }\n  continue\n}\n"),
            Cat({U16(0x0A3F), loopCond, U32(72),       // 0: false -> past the loop
                 U16(0x0A3D), ifCond, U32(58),         // 20
                 U16(0x0A40), U32(0), U32(72),         // 40: break: loop start, past the loop
                 U16(0xFFFE), U16(0x0A3D), U32(20),    // 50
                 U16(0x0A41), U32(0),                  // 58: continue: back to while{
                 U16(0xFFFE), U16(0x0A3F), U32(0)}));  // 64: back to while{
}

TEST(ScenarioAssembler, BreakLeavesTheInnermostLoop) {
  const Bytes cond = Term(Imm(1), 0);
  // The inner loop starts at 13 and ends at 44, the outer one runs from 0 to 52. The break between
  // them must hold 13 and 44.
  EXPECT_EQ(CodeOf("while{ 1\n  while{ 1\n    break\n  }\n}\n"),
            Cat({U16(0x0A3F), cond, U32(52), U16(0x0A3F), cond, U32(44), U16(0x0A40), U32(13),
                 U32(44), U16(0xFFFE), U16(0x0A3F), U32(13), U16(0xFFFE), U16(0x0A3F), U32(0)}));
}

TEST(ScenarioAssembler, DebugIfTakesAnElseBlock) {
  // DebugIF{ has no condition, only opcode and target, 6 bytes. With Wait and the block end the
  // else{ starts at 21, and its empty block ends at 21 + 6 + 8 = 35. The else{ may stand on a line
  // after the closing brace.
  EXPECT_EQ(CodeOf("DebugIF{\n  Wait 1\n}\nelse{\n}\n"),
            Cat({U16(0x0001), U32(21), U16(0x0A4A), Imm(1), U16(0xFFFE), U16(0x0001), U32(0),
                 U16(0x0A3E), U32(35), U16(0xFFFE), U16(0x0A3E), U32(21)}));
}

TEST(ScenarioAssembler, MessageTextsAndChoicesGetTheirRawFields) {
  const auto s = Decode(
      "MSGWNDNAME \"Ann\"\n"
      "\n"
      "MSGWNDTEXT \"A{0}B{25}\"\n"
      "R\n"
      "MSGWNDTEXT line 99, \"\"\"{{x}\"\"\"\n"
      "NoWaitR\n"
      "R page 9\n"
      "SEL DI[3], \"Yes\", \"No\"\n"
      "SelEXSet choice 4, \"a\"\n"
      "SelEXSet \"b\"\n");
  // The counts are the highest number used plus one, 9 + 1 pages and 4 + 1 choices, and not the
  // number of commands.
  EXPECT_EQ(s.pageCount, 10u);
  EXPECT_EQ(s.choiceCount, 5u);
  const Bytes marker = {0x11, 0x11};
  // A placeholder {n} becomes the byte n + 1, so {0} is 01 and {25} is 1A. The literal with
  // "A\x01" is split because a following B would be read as another digit of the hex escape.
  // Doubled quotes and {{ shrink to one character.
  EXPECT_EQ(s.code, Cat({U16(0x0E00),
                         Scrambled("Ann"),
                         U16(0x0E01),
                         marker,
                         U32(3),
                         Scrambled("A\x01"
                                   "B\x1A"),
                         U16(0x0E04),
                         marker,
                         U32(0),
                         U16(0x0E01),
                         marker,
                         U32(99),
                         Scrambled("\"{x}\""),
                         U16(0x0E2C),
                         marker,
                         U32(1),
                         U16(0x0E04),
                         marker,
                         U32(9),
                         U16(0x0E02),
                         U32(0),
                         Var(1, 3),
                         Str("Yes"),
                         Str("No"),
                         {0xFF},
                         U16(0x0E1C),
                         U32(4),
                         Str("a"),
                         {0xFF},
                         U16(0x0E1C),
                         U32(1),
                         Str("b"),
                         {0xFF}}));
}

TEST(ScenarioAssembler, TextIsWrittenInTheGameCodePage) {
  // Options() sets no code page, so this also checks that the default gives the bytes of page 932.
  EXPECT_EQ(CodeOf("MSGWNDNAME \"あ\""), Cat({U16(0x0E00), Scrambled("\x82\xA0")}));
  AssemblerOptions gbk = Options();
  gbk.codePage = 936;
  EXPECT_EQ(Decode("MSGWNDNAME \"你\"\n你:", gbk).code, Cat({U16(0x0E00), Scrambled("\xC4\xE3")}));
  // Label names are converted to the chosen page as well, not just the texts in the code.
  EXPECT_EQ(Decode("你:", gbk).labels.at(0).name, "\xC4\xE3");
}

TEST(ScenarioAssembler, StringsHoldAtMost259Bytes) {
  EXPECT_TRUE(AssembleScenario("SetStr SI[0], \"" + std::string(259, 'x') + "\"", Options()).Ok());
  std::string twoByte;
  // 130 characters of two bytes each in page 932 make 260 bytes, one too many. This shows that the
  // limit counts encoded bytes and not characters.
  for (int i = 0; i < 130; ++i) twoByte += "あ";
  for (const std::string& text : {std::string(260, 'x'), twoByte}) {
    const auto errors = ErrorsOf("MSGWNDTEXT \"" + text + "\"");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("too long"), std::string::npos) << errors[0];
  }
}

// A faulty source and what its first error must contain.
struct ErrorCase {
  const char* source;
  const char* error;  // the whole first message, or a part of it after the location
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.source; }

class SourceErrors : public ::testing::TestWithParam<ErrorCase> {};

// Looks at the first message only and searches for a part of it, so a case may leave out the file
// name or the rest of the text. Later errors of the same source are not compared.
TEST_P(SourceErrors, NameFileLineAndFault) {
  const auto errors = ErrorsOf(GetParam().source);
  ASSERT_FALSE(errors.empty()) << GetParam().source;
  EXPECT_NE(errors.front().find(GetParam().error), std::string::npos) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SourceErrors,
    ::testing::Values(
        ErrorCase{"Wait", "scene.txt:1: missing operands: Wait takes integer"},
        ErrorCase{"Disp\nWait \"x\"", "scene.txt:2: expected an integer"},
        ErrorCase{"Wait 1, 2", ":1: too many operands: Wait takes integer"},
        ErrorCase{"SetStr DI[0], \"x\"", ":1: expected a string variable"},
        ErrorCase{"SEL DI[0], \"a\", 5", ":1: expected a string"},
        ErrorCase{"SelEXPulsSet \"a\"", ":1: the list ends inside a group"},
        ErrorCase{"Wait DI[SI[0]]", ":1: the index of DI must be an integer"},
        ErrorCase{"Wait 2147483648", ":1: number 2147483648 is outside"},
        ErrorCase{"Foo 1", ":1: unknown command \"Foo\""},
        ErrorCase{"wait 1", "(did you mean \"Wait\"?)"},
        ErrorCase{"SetKaigyouToFont 16", "names several commands; write op 0x070F or op 0x0E0E"},
        ErrorCase{"TextCGBEx 1, 2, 3, 4, 5, 6, 7, 8, 9, \"\"",
                  ":1: missing operands: TextCGBEx takes"},
        ErrorCase{"op 0x0003", "no command has the opcode 0x0003"},
        ErrorCase{"op 0x0A3D 1", "if{ is written as a block"},
        ErrorCase{"\n\nGOTO nowhere", "scene.txt:3: unknown label \"nowhere\""},
        ErrorCase{"a:\nDisp\na:", "scene.txt:3: label \"a\" is defined twice (first on line 1)"},
        ErrorCase{"}", ":1: \"}\" without an open block"},
        ErrorCase{"Disp\nif{ 1\nDisp", "scene.txt:2: if{ is not closed"},
        ErrorCase{"else{\n}", ":1: else{ must follow"},
        ErrorCase{"while{ 1\n} else{\n}", ":2: else{ must follow"},
        ErrorCase{"if{ 1\n}\nDisp\nelse{\n}", ":4: else{ must follow"},
        ErrorCase{"if{\n}", ":1: if{ needs a condition"},
        ErrorCase{"foo{\n}", ":1: unknown block \"foo{\""},
        ErrorCase{"break", ":1: break outside a while{ loop"},
        ErrorCase{"if{ DI[0] = 1\n}", "compare with \"==\""},
        ErrorCase{"DI[0] = 1 == 2", "belongs in a condition"},
        ErrorCase{"raw 0 cond 1 + 2", "belongs in an expression"},
        ErrorCase{"DI[0] = (1 + 2", "expected \")\""},
        ErrorCase{"DI[0] = 1 + 2)", "\")\" without \"(\""},
        ErrorCase{"DI[0] = \"x\"", "a string cannot be a term"},
        ErrorCase{"SI[0] = 1", "expected an integer variable"},
        ErrorCase{"DI[70000] = 1", "DI[70000] cannot be written to"},
        ErrorCase{"MSGWNDTEXT \"{26}\"", "insert-string placeholder {0}..{25}"},
        ErrorCase{"MSGWNDTEXT \"a{b\"", "write {{ for a brace"},
        ErrorCase{"Wait 1 ; \"comment\nWait \"open", "scene.txt:2: string not closed"},
        ErrorCase{"MSGWNDNAME \"€\"", "the character \"€\" is not in code page 932"},
        ErrorCase{"Wait 1 $", "unexpected character '$'"},
        ErrorCase{"Wait 12ab", "malformed number \"12ab\""},
        ErrorCase{"Disp \xFF", "not valid UTF-8"},
        ErrorCase{"SetStr SI[0],\n  5\nWait x", "scene.txt:1: expected a string"}));

TEST(ScenarioAssembler, ReportsEveryFaultyLineAndWritesNothing) {
  const auto errors = ErrorsOf("Wait x\nDisp\nFoo\nif{ 1\n");
  ASSERT_EQ(errors.size(), 3u);
  // rfind with start 0 can match at the beginning only, so this tests the prefix of the message.
  EXPECT_EQ(errors[0].rfind("scene.txt:1: ", 0), 0u);
  EXPECT_EQ(errors[1].rfind("scene.txt:3: ", 0), 0u);
  EXPECT_EQ(errors[2], "scene.txt:4: if{ is not closed");
}

}  // namespace
}  // namespace ruvo::tools::test
