/*
 * Turns scenario source into bytecode in one pass over the lines, then hands code and labels to
 * the scenario file writer. Each line is tokenised, its labels are recorded at the current code
 * position, and its statement appends bytes to one shared code vector. Jump targets not known yet
 * are written as zero: a block end patches those of its block, and label references wait in a list
 * resolved after the last line. Errors are gathered line by line instead of stopping the run, and
 * a file is produced only if there are none.
 */
#include "common/script_assembler.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "common/little_endian_writer.h"
#include "common/scenario_file_writer.h"
#include "common/script_error.h"
#include "common/script_lexer.h"
#include "common/script_operand_parser.h"
#include "common/script_source.h"
#include "script/command_table.h"

namespace ruvo::tools {
namespace {

constexpr std::int64_t kInt32Min = -2147483648LL;
constexpr std::int64_t kInt32Max = 2147483647LL;
constexpr std::int64_t kUint32Max = 4294967295LL;
constexpr std::uint32_t kMaxReferenceIndex = 0xFFFF;  // references use the low 16 bits of the index

std::string Hex4(std::uint16_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(v >> shift) & 0xF];
  return text;
}

// Names an operand for error messages. The null result has a second use: FixedOperandCount and
// DescribeSignature take it to mean that the script does not write this item.
const char* DescribeOperand(char c) {
  switch (c) {
    case operand::kInt:
      return "integer";
    case operand::kStr:
      return "string";
    case operand::kIntOrStr:
      return "integer or string";
    case operand::kIntRef:
      return "integer variable";
    case operand::kStrRef:
      return "string variable";
    case operand::kVarRef:
      return "variable";
    case operand::kLabel:
      return "label";
    case operand::kExpression:
      return "expression";
    case operand::kCondition:
      return "condition";
    case operand::kText:
      return "text";
    case operand::kSourceLine:
      return "[line N]";
    case operand::kPageIndex:
      return "[page N]";
    case operand::kChoiceIndex:
      return "[choice N]";
    case operand::kRaw8:
      return "8-bit number";
    case operand::kRaw16:
      return "16-bit number";
    case operand::kRaw32:
      return "32-bit number";
    default:
      return nullptr;  // written by the assembler itself
  }
}

// Two integers and a list of strings read "integer, integer, then a list of (string)"; no comma is
// put after the opening bracket or before the closing one.
std::string DescribeSignature(std::string_view signature) {
  std::string text;
  for (const char c : signature) {
    const char* item = c == operand::kListBegin ? "then a list of ("
                       : c == operand::kListEnd ? ")"
                                                : DescribeOperand(c);
    if (item == nullptr) continue;
    if (!text.empty() && c != operand::kListEnd && !text.ends_with("(")) text += ", ";
    text += item;
  }
  return text.empty() ? "no operands" : text;
}

// Fields the assembler fills from its own counters or the line number unless the script spells
// them out.
bool IsAutoField(char c) {
  return c == operand::kSourceLine || c == operand::kPageIndex || c == operand::kChoiceIndex;
}

const char* AutoFieldKeyword(char c) {
  return c == operand::kSourceLine ? "line" : c == operand::kPageIndex ? "page" : "choice";
}

// Operands written before the end of the line, counted by their separating commas.
std::size_t CountOperands(const TokenStream& tokens) {
  if (tokens.AtEnd()) return 0;
  std::size_t count = 1;
  int depth = 0;
  // Only commas outside brackets separate operands, so "x, (y, z)" counts as two.
  for (std::size_t i = 0; tokens.Peek(i).kind != TokenKind::End; ++i) {
    const Token& t = tokens.Peek(i);
    if (t.kind != TokenKind::Punct) continue;
    if (t.text == "(" || t.text == "[") ++depth;
    if (t.text == ")" || t.text == "]") --depth;
    if (t.text == "," && depth == 0) ++count;
  }
  return count;
}

// Operands the script must write before a list. Auto fields are optional in the source and so are
// left out; without a list, find gives npos and the whole signature is counted.
std::size_t FixedOperandCount(std::string_view signature) {
  const std::string_view fixed = signature.substr(0, signature.find(operand::kListBegin));
  return static_cast<std::size_t>(std::count_if(fixed.begin(), fixed.end(), [](char c) {
    return DescribeOperand(c) != nullptr && !IsAutoField(c);
  }));
}

// Commands by the name scripts use.
const std::multimap<std::string_view, const CommandInfo*>& CommandsByName() {
  // Built once, on first use. Keys and pointers refer to data of the command table, which must
  // stay in place as long as the map is used. It is a multimap because several commands may share
  // one name.
  static const auto byName = [] {
    std::multimap<std::string_view, const CommandInfo*> map;
    for (const CommandInfo& command : CommandTable()) map.emplace(command.SourceName(), &command);
    return map;
  }();
  return byName;
}

// These opcodes carry positions that the block and loop code fills in, so the named and op forms
// refuse them.
bool IsBlockCommand(std::uint16_t opcode) {
  return opcode == kOpcodeDebugIf || (opcode >= kOpcodeIf && opcode <= kOpcodeContinue) ||
         opcode == kOpcodeBlockEnd;
}

// Holds the state of one assembly and serves one call of Run, since code, labels and counters are
// not reset. A statement that throws midway may leave part of its bytes in code_; the recorded
// error suppresses the file, so they never reach the output, and later lines are still examined
// for more errors.
class ScenarioAssembler {
 public:
  explicit ScenarioAssembler(const AssemblerOptions& options) : options_(options), writer_(code_) {}

  AssemblyResult Run(std::string_view source) {
    for (const SourceLine& line : SplitSourceLines(source)) {
      line_ = line.number;
      try {
        AssembleLine(line.text);
      } catch (const SourceError& error) {
        AddError(line_, error.what());
      }
    }
    for (const Block& block : blocks_) {
      AddError(block.line, BlockName(block.opcode) + " is not closed");
    }
    ResolveFixups();
    // Runs even after errors, so that problems with the key code or game id appear in the same
    // report.
    std::optional<ScenarioParts> parts = BuildParts();
    // Unclosed blocks and unknown labels are found after the last line, so sorting brings them
    // back among the other errors; the stable sort keeps the order of errors on the same line.
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    AssemblyResult result;
    for (const auto& [line, message] : errors_) {
      std::string where = options_.sourceName;
      if (line > 0) where.append(":").append(std::to_string(line));
      result.errors.push_back(where.append(": ").append(message));
    }
    if (result.errors.empty() && parts) result.file = BuildScenarioFile(*parts);
    return result;
  }

 private:
  struct Label {
    std::string name;
    std::uint32_t target;
    int line;
  };
  // A zero placeholder in the code waiting for its label. The field at is the offset of its four
  // bytes; the line is kept for the message if the label is never defined.
  struct Fixup {
    std::size_t at;
    std::string label;
    bool labelTableOffset;  // else the label's code position
    int line;
  };
  // An open block. The start is the position of its opcode, targetField that of the four bytes to
  // be patched when it closes; breakTargetFields fills up only for while blocks.
  struct Block {
    std::uint16_t opcode;
    std::uint32_t start;
    std::size_t targetField;
    int line;
    std::vector<std::size_t> breakTargetFields;
  };

  void AddError(int line, std::string message) { errors_.emplace_back(line, std::move(message)); }

  std::uint32_t Here() const { return static_cast<std::uint32_t>(code_.size()); }

  void AssembleLine(const std::string& text) {
    TokenStream tokens(TokenizeLine(text));
    // Several labels may stand before one statement, and they all get the same position. An
    // identifier counts as a label only if a colon follows.
    while (tokens.Peek().kind == TokenKind::Identifier && tokens.IsPunct(":", 1)) {
      DefineLabel(ToScenarioText(options_.codePage, tokens.Next().text));
      tokens.Next();
    }
    if (tokens.AtEnd()) return;
    // The permission for else lasts for one statement. It is taken and cleared before the
    // statement runs, so that only a closing } can grant it again; empty lines return above and
    // leave it standing.
    const bool elseAllowed = elseAllowed_;
    elseAllowed_ = false;
    Statement(tokens, elseAllowed);
  }

  void DefineLabel(std::string name) {
    elseAllowed_ = false;
    if (name.size() > kMaxScenarioStringBytes) {
      throw SourceError("label name of " + std::to_string(name.size()) +
                        " bytes is too long (at most " + std::to_string(kMaxScenarioStringBytes) +
                        ")");
    }
    if (const auto it = labelIndex_.find(name); it != labelIndex_.end()) {
      throw SourceError("label \"" + name + "\" is defined twice (first on line " +
                        std::to_string(labels_[it->second].line) + ")");
    }
    labelIndex_.emplace(name, labels_.size());
    labels_.push_back({std::move(name), Here(), line_});
  }

  // Picks the form by the first tokens. The order matters: an identifier with [ after it is an
  // assignment, and break, continue, raw and op are taken as keywords before the command table is
  // asked, so a command of such a name would be reachable only by its opcode.
  void Statement(TokenStream& tokens, bool elseAllowed) {
    OperandParser parser(tokens, options_.codePage);
    const Token& first = tokens.Peek();
    if (tokens.IsPunct("}")) {
      tokens.Next();
      CloseBlock(tokens);
    } else if (first.kind == TokenKind::BlockWord) {
      OpenBlock(parser, elseAllowed);
    } else if (first.kind == TokenKind::Identifier && tokens.IsPunct("[", 1)) {
      Assignment(parser);
    } else if (tokens.IsIdentifier("break") || tokens.IsIdentifier("continue")) {
      LoopJump(tokens);
    } else if (tokens.IsIdentifier("raw")) {
      tokens.Next();
      Raw(parser);
    } else if (tokens.IsIdentifier("op")) {
      tokens.Next();
      ByOpcode(parser);
    } else if (first.kind == TokenKind::Identifier) {
      NamedCommand(parser);
    } else {
      throw SourceError("expected a statement, found " + DescribeToken(first));
    }
  }

  // --- Blocks ---

  static std::string BlockName(std::uint16_t opcode) {
    return std::string(FindCommand(opcode)->name);
  }

  void OpenBlock(OperandParser& parser, bool elseAllowed) {
    TokenStream& tokens = parser.Tokens();
    const Token word = tokens.Next();
    const CommandInfo* command = nullptr;
    for (const std::uint16_t opcode : {kOpcodeIf, kOpcodeElse, kOpcodeWhile, kOpcodeDebugIf}) {
      if (FindCommand(opcode)->name == word.text) command = FindCommand(opcode);
    }
    if (command == nullptr) throw SourceError("unknown block \"" + word.text + "\"");
    if (command->opcode == kOpcodeElse && !elseAllowed) {
      throw SourceError("else{ must follow the \"}\" of an if{ or DebugIF{ block");
    }
    // Layout: opcode, condition if there is one, then a 4-byte target. The start is taken before
    // the opcode is written, because the block end and the loop jumps refer to it.
    Block block{command->opcode, Here(), 0, line_, {}};
    writer_.U16(command->opcode);
    if (command->signature.front() == operand::kCondition) {
      if (tokens.AtEnd()) throw SourceError(word.text + " needs a condition");
      EncodeFormula(parser.ParseFormula(FormulaKind::Condition), code_);
    }
    // Extra text is refused before the block is pushed, so a faulty opening leaves no block open.
    tokens.ExpectEnd(word.text + (command->signature.front() == operand::kCondition
                                      ? " and its condition"
                                      : ""));
    block.targetField = code_.size();
    writer_.U32(0);
    blocks_.push_back(std::move(block));
  }

  // The block end holds the block's start; the start's target (and every break of a loop) points
  // past the block end.
  void CloseBlock(TokenStream& tokens) {
    if (blocks_.empty()) throw SourceError("\"}\" without an open block");
    const Block block = std::move(blocks_.back());
    blocks_.pop_back();
    writer_.U16(kOpcodeBlockEnd);
    writer_.U16(block.opcode);
    writer_.U32(block.start);
    // A while at 16 with a 6-byte condition has its target field at 24 and its body from 28; with
    // 10 bytes of body the 8-byte block end starts at 38 and the target becomes 46.
    writer_.PatchU32(block.targetField, Here());
    for (const std::size_t field : block.breakTargetFields) writer_.PatchU32(field, Here());
    // Stays set for the next line; the branch below uses it up when another block opens on the
    // same line.
    elseAllowed_ = block.opcode == kOpcodeIf || block.opcode == kOpcodeDebugIf;
    if (tokens.Peek().kind == TokenKind::BlockWord) {
      const bool elseAllowed = elseAllowed_;
      elseAllowed_ = false;
      OperandParser parser(tokens, options_.codePage);
      OpenBlock(parser, elseAllowed);
      return;
    }
    tokens.ExpectEnd("\"}\"");
  }

  void LoopJump(TokenStream& tokens) {
    const Token word = tokens.Next();
    tokens.ExpectEnd(word.text);
    // Searches from the innermost block outwards and passes over if blocks, so a jump inside an if
    // belongs to the loop around it.
    const auto loop = std::find_if(blocks_.rbegin(), blocks_.rend(),
                                   [](const Block& b) { return b.opcode == kOpcodeWhile; });
    if (loop == blocks_.rend()) throw SourceError(word.text + " outside a while{ loop");
    if (word.text == "break") {
      writer_.U16(kOpcodeBreak);
      writer_.U32(loop->start);
      // The end of the loop is not known yet; CloseBlock patches this field.
      loop->breakTargetFields.push_back(code_.size());
      writer_.U32(0);
    } else {
      writer_.U16(kOpcodeContinue);
      writer_.U32(loop->start);
    }
  }

  // --- Commands ---

  // CELL = value, CELL = a op b, or CELL = any longer expression.
  void Assignment(OperandParser& parser) {
    ValueOperand target = parser.ParseValue();
    parser.Tokens().ExpectPunct("=", "\"=\" after the assigned cell");
    CheckReference(target, operand::kIntRef);
    if (parser.Tokens().AtEnd()) throw SourceError("nothing to assign after \"=\"");
    Formula value = parser.ParseFormula(FormulaKind::Expression);
    parser.Tokens().ExpectEnd("the assignment");
    // The encoding follows the shape of the value: one plain term is a simple assignment, two make
    // a binary command, and a nested term or more than two terms need a full expression.
    const auto& terms = value.terms;
    const bool plainTerms = std::none_of(terms.begin(), terms.end(),
                                         [](const FormulaTerm& t) { return t.nested != nullptr; });
    if (terms.size() == 1 && plainTerms) {
      writer_.U16(kOpcodeAssign);
      EncodeValueOperand(target, code_);
      EncodeValueOperand(terms[0].value, code_);
    } else if (terms.size() == 2 && plainTerms) {
      // Operator 1 gives kOpcodeFirstBinary itself, operator 3 the opcode two above it.
      writer_.U16(static_cast<std::uint16_t>(kOpcodeFirstBinary + terms[0].op - 1));
      EncodeValueOperand(target, code_);
      EncodeValueOperand(terms[0].value, code_);
      EncodeValueOperand(terms[1].value, code_);
    } else {
      writer_.U16(kOpcodeAssignExpression);
      EncodeValueOperand(target, code_);
      EncodeFormula(value, code_);
    }
  }

  void NamedCommand(OperandParser& parser) {
    const Token name = parser.Tokens().Next();
    const auto [begin, end] = CommandsByName().equal_range(name.text);
    if (begin == end) throw SourceError(UnknownCommandMessage(name.text));
    std::vector<const CommandInfo*> candidates;
    for (auto it = begin; it != end; ++it) candidates.push_back(it->second);
    // Commands sharing a name are told apart by the number of operands written; unless exactly one
    // fits, the message lists the op form of each.
    if (candidates.size() > 1) {
      const std::size_t given = CountOperands(parser.Tokens());
      std::erase_if(candidates,
                    [&](const CommandInfo* c) { return FixedOperandCount(c->signature) != given; });
      if (candidates.size() != 1) {
        std::string forms;
        for (auto it = begin; it != end; ++it)
          forms += (forms.empty() ? "" : " or ") + ("op " + Hex4(it->second->opcode));
        throw SourceError(name.text + " names several commands; write " + forms);
      }
    }
    const CommandInfo& command = *candidates.front();
    if (IsBlockCommand(command.opcode)) throw SourceError(name.text + " is written as a block");
    Command(command, parser);
  }

  void ByOpcode(OperandParser& parser) {
    const auto opcode = static_cast<std::uint16_t>(parser.ParseInteger(0, 0xFFFF));
    const CommandInfo* command = FindCommand(opcode);
    if (command == nullptr)
      throw SourceError("no command has the opcode " + Hex4(opcode) + "; write it with raw");
    if (IsBlockCommand(opcode))
      throw SourceError(std::string(command->name) + " is written as a block");
    Command(*command, parser);
  }

  // Suggests a known name that differs only in letter case. The casts are needed because tolower
  // is undefined for negative char values, which bytes above 0x7F can be.
  static std::string UnknownCommandMessage(const std::string& name) {
    std::string message = "unknown command \"" + name + "\"";
    const auto sameLetters = [&](std::string_view other) {
      return std::equal(name.begin(), name.end(), other.begin(), other.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
      });
    };
    for (const auto& [known, info] : CommandsByName()) {
      if (sameLetters(known)) return message + " (did you mean \"" + std::string(known) + "\"?)";
    }
    return message;
  }

  // Walks the signature and the tokens side by side: fixed operands first, then whole groups of
  // the list until the line ends. The opcode goes out first, and each item appends its own bytes
  // in signature order.
  void Command(const CommandInfo& command, OperandParser& parser) {
    const std::string name(command.SourceName());
    if (!IsKnownSignature(command.signature)) {
      throw SourceError("the operands of " + name + " are not known yet; write it with raw " +
                        Hex4(command.opcode));
    }
    TokenStream& tokens = parser.Tokens();
    const std::string_view signature = command.signature;
    const std::size_t listBegin = signature.find(operand::kListBegin);
    const std::string_view fixed = signature.substr(0, listBegin);
    const auto usage = [&] { return name + " takes " + DescribeSignature(signature); };

    writer_.U16(command.opcode);
    bool first = true;
    const auto separator = [&] {
      if (!first) tokens.ExpectPunct(",", "\",\" between the operands of " + name);
      first = false;
    };
    for (const char c : fixed) {
      if (c == operand::kTextMarker) {
        writer_.U8(kTextMarkerByte);
        writer_.U8(kTextMarkerByte);
      } else if (IsAutoField(c)) {
        // The keyword is looked for behind the comma without consuming it, because when it is
        // missing that comma belongs to the next operand.
        const bool given = first
                               ? tokens.IsIdentifier(AutoFieldKeyword(c))
                               : tokens.IsPunct(",") && tokens.IsIdentifier(AutoFieldKeyword(c), 1);
        if (given) {
          separator();
          tokens.Next();
        }
        AutoField(c, given ? std::optional(parser.ParseInteger(0, kInt32Max)) : std::nullopt);
      } else {
        if (tokens.AtEnd()) throw SourceError("missing operands: " + usage());
        separator();
        Operand(c, parser);
      }
    }
    if (listBegin != std::string_view::npos) {
      // Drops the bracket characters at both ends of the list part, so the list must be the last
      // item of a signature. With six characters and the list opening at 2, the group is
      // characters 3 and 4.
      const std::string_view group =
          signature.substr(listBegin + 1, signature.size() - listBegin - 2);
      while (!tokens.AtEnd()) {
        for (const char c : group) {
          if (tokens.AtEnd()) throw SourceError("the list ends inside a group: " + usage());
          separator();
          Operand(c, parser);
        }
      }
      // Written for an empty list too.
      writer_.U8(kArgListEnd);
    }
    if (!tokens.AtEnd()) {
      throw SourceError(tokens.IsPunct(",") ? "too many operands: " + usage()
                                            : "unexpected " + DescribeToken(tokens.Peek()) +
                                                  " in the operands of " + name);
    }
  }

  // A number given in the script is used as it stands and does not move the counter, but raises
  // the count to reach past it. From a fresh start, automatic, explicit 7, automatic gives 0, 7, 1
  // and a count of 8.
  void AutoField(char c, std::optional<std::int64_t> given) {
    std::uint32_t value = 0;
    if (c == operand::kSourceLine) {
      value = static_cast<std::uint32_t>(given.value_or(line_));
    } else {
      std::uint32_t& next = c == operand::kPageIndex ? nextPage_ : nextChoice_;
      std::uint32_t& count = c == operand::kPageIndex ? pageCount_ : choiceCount_;
      value = given ? static_cast<std::uint32_t>(*given) : next++;
      count = std::max(count, value + 1);
    }
    writer_.U32(value);
  }

  static void CheckReference(const ValueOperand& value, char kind) {
    const bool wantInt = kind == operand::kIntRef;
    if (!value.IsVariable() || value.IsInteger() != wantInt) {
      throw SourceError(std::string("expected ") + (wantInt
                                                        ? "an integer variable (DI, DG or DT cell)"
                                                        : "a string variable (SI, SG or ST cell)"));
    }
    // Only a constant index can be checked here; one that is itself an operand is not known until
    // the script runs.
    if (!value.index && value.directIndex > kMaxReferenceIndex) {
      throw SourceError(std::string(VariableArrayName(value.array)) + "[" +
                        std::to_string(value.directIndex) +
                        "] cannot be written to: a variable reference reaches cells 0.." +
                        std::to_string(kMaxReferenceIndex));
    }
  }

  void Operand(char c, OperandParser& parser) {
    switch (c) {
      case operand::kInt:
      case operand::kStr:
      case operand::kIntOrStr:
      case operand::kVarRef: {
        const ValueOperand value = parser.ParseValue();
        if ((c == operand::kInt && !value.IsInteger()) ||
            (c == operand::kStr && value.IsInteger())) {
          throw SourceError(
              c == operand::kInt
                  ? "expected an integer (a number or a DI, DG or DT cell), found a string"
                  : "expected a string (a literal or an SI, SG or ST cell), found an integer");
        }
        EncodeValueOperand(value, code_);
        return;
      }
      case operand::kIntRef:
      case operand::kStrRef: {
        const ValueOperand value = parser.ParseValue();
        CheckReference(value, c);
        EncodeValueOperand(value, code_);
        return;
      }
      case operand::kLabel:
        LabelField(parser.ParseLabelName(), true);
        return;
      case operand::kExpression:
        EncodeFormula(parser.ParseFormula(FormulaKind::Expression), code_);
        return;
      case operand::kCondition:
        EncodeFormula(parser.ParseFormula(FormulaKind::Condition), code_);
        return;
      case operand::kText:
        AppendScrambled(code_, parser.ParseString());
        return;
      case operand::kRaw8:
        // Signed and unsigned spellings share the field: -1 and 255 both give 0xFF.
        writer_.U8(static_cast<std::uint8_t>(parser.ParseInteger(-128, 255)));
        return;
      case operand::kRaw16:
        writer_.U16(static_cast<std::uint16_t>(parser.ParseInteger(-32768, 65535)));
        return;
      case operand::kRaw32:
        writer_.U32(static_cast<std::uint32_t>(parser.ParseInteger(kInt32Min, kUint32Max)));
        return;
      default:
        throw SourceError("this operand is written by the assembler itself");
    }
  }

  // Records the position before writing the placeholder, so ResolveFixups patches exactly those
  // four bytes. This works alike for labels defined earlier and later in the source.
  void LabelField(std::string label, bool labelTableOffset) {
    fixups_.push_back({code_.size(), std::move(label), labelTableOffset, line_});
    writer_.U32(0);
  }

  // raw OPCODE item, item, ...: a byte (a number), u16/i16 N, u32/i32 N, #N (an immediate operand),
  // a cell or a string (tagged operands), text "..." (untagged text), expr / cond (formulas),
  // @label (its label-table field offset), &label (its code position).
  void Raw(OperandParser& parser) {
    TokenStream& tokens = parser.Tokens();
    // The opcode is not looked up, so commands with unknown operands can be written; nothing
    // checks that the items fit it.
    writer_.U16(static_cast<std::uint16_t>(parser.ParseInteger(0, 0xFFFF)));
    bool first = true;
    while (!tokens.AtEnd()) {
      if (!first) tokens.ExpectPunct(",", "\",\" between raw items");
      first = false;
      RawItem(parser);
    }
  }

  void RawItem(OperandParser& parser) {
    TokenStream& tokens = parser.Tokens();
    const Token& t = tokens.Peek();
    const auto word = [&](std::string_view w) { return tokens.IsIdentifier(w); };
    if (t.kind == TokenKind::Number || tokens.IsPunct("-")) {
      Operand(operand::kRaw8, parser);
    } else if (word("u16") || word("i16")) {
      tokens.Next();
      Operand(operand::kRaw16, parser);
    } else if (word("u32") || word("i32")) {
      tokens.Next();
      Operand(operand::kRaw32, parser);
    } else if (word("text")) {
      tokens.Next();
      Operand(operand::kText, parser);
    } else if (word("expr")) {
      tokens.Next();
      Operand(operand::kExpression, parser);
    } else if (word("cond")) {
      tokens.Next();
      Operand(operand::kCondition, parser);
    } else if (tokens.TakePunct("@")) {
      LabelField(parser.ParseLabelName(), true);
    } else if (tokens.TakePunct("&")) {
      LabelField(parser.ParseLabelName(), false);
    } else {
      EncodeValueOperand(parser.ParseValue(), code_);
    }
  }

  // --- Output ---

  void ResolveFixups() {
    std::vector<ScenarioLabel> labels;
    for (const Label& label : labels_) labels.push_back({label.name, label.target});
    const std::vector<std::uint32_t> tableOffsets = LabelTargetFieldOffsets(labels);
    for (const Fixup& fixup : fixups_) {
      const auto it = labelIndex_.find(fixup.label);
      if (it == labelIndex_.end()) {
        AddError(fixup.line, "unknown label \"" + fixup.label + "\"");
        continue;
      }
      writer_.PatchU32(
          fixup.at, fixup.labelTableOffset ? tableOffsets[it->second] : labels_[it->second].target);
    }
  }

  std::optional<ScenarioParts> BuildParts() {
    ScenarioParts parts;
    try {
      parts.keyCode = ToScenarioText(options_.codePage, options_.keyCode);
      // The length is measured after conversion, so it counts bytes in the game code page and not
      // in UTF-8.
      parts.gameIdLength = ToScenarioText(options_.codePage, options_.gameId).size();
    } catch (const SourceError& error) {
      AddError(0, std::string("key code or game id: ") + error.what());
      return std::nullopt;
    }
    if (parts.keyCode.size() > kMaxScenarioStringBytes) {
      AddError(0,
               "the key code is longer than " + std::to_string(kMaxScenarioStringBytes) + " bytes");
    }
    for (const Label& label : labels_) parts.labels.push_back({label.name, label.target});
    parts.pageCount = pageCount_;
    parts.choiceCount = choiceCount_;
    parts.code = code_;
    return parts;
  }

  const AssemblerOptions& options_;
  std::vector<std::uint8_t> code_;
  // Writes into code_ and keeps no position of its own, so direct appends to code_ by the formula
  // and operand encoders may be mixed with it. It holds a reference, so a copied assembler would
  // still write into the original's code.
  LittleEndianWriter writer_;
  std::vector<Label> labels_;
  std::map<std::string, std::size_t> labelIndex_;
  std::vector<Fixup> fixups_;
  std::vector<Block> blocks_;
  bool elseAllowed_ = false;
  std::uint32_t nextPage_ = 0;
  // One more than the highest page number used, which can exceed nextPage_ when the script gives
  // numbers itself.
  std::uint32_t pageCount_ = 0;
  std::uint32_t nextChoice_ = 0;
  std::uint32_t choiceCount_ = 0;
  int line_ = 0;
  std::vector<std::pair<int, std::string>> errors_;
};

}  // namespace

AssemblyResult AssembleScenario(std::string_view sourceUtf8, const AssemblerOptions& options) {
  return ScenarioAssembler(options).Run(sourceUtf8);
}

}  // namespace ruvo::tools
