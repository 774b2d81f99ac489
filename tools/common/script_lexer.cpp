/*
 * Cuts one line of assembler text into tokens and provides a cursor over them. TokenizeLine checks
 * the whole line as UTF-8 first, then picks each token's kind by its first byte, leaving numbers
 * and strings to helpers that work out their values. The list it returns ends in an End token, and
 * TokenStream relies on that: looking or stepping past the last token keeps yielding End. Faults
 * are thrown as SourceError.
 */
#include "common/script_lexer.h"

#include <algorithm>
#include <array>

#include "common/script_error.h"

namespace ruvo::tools {
namespace {

constexpr int kInsertSlotCount = 26;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Each byte of a multi-byte UTF-8 character is 0x80 or above, so a non-ASCII character stays whole
// inside one identifier.
bool IsIdentifierStart(unsigned char c) {
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}
bool IsIdentifierChar(unsigned char c) { return IsIdentifierStart(c) || IsDigit(c); }

// 99 is above both bases, so ParseNumber rejects a non-digit with the same test that rejects "a"
// in a decimal number.
unsigned DigitValue(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Length of the UTF-8 sequence at `text`, or 0 when it is malformed.
std::size_t Utf8SequenceLength(std::string_view text) {
  // Needs a non-empty view. Leads below 0xC2 are stray continuation bytes or could only start
  // overlong forms; 0xF5 and above would exceed U+10FFFF.
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

void CheckUtf8(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t length = Utf8SequenceLength(line.substr(i));
    if (length == 0) throw SourceError("the line is not valid UTF-8");
    i += length;
  }
}

// The token runs over letters too, so "12ab" arrives whole and fails at "a". A bare "0x" is too
// short to count as hexadecimal and fails at "x" in base 10.
std::uint32_t ParseNumber(std::string_view digits) {
  const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] | 0x20) == 'x';
  const unsigned base = hex ? 16 : 10;
  std::uint64_t value = 0;
  for (std::size_t i = hex ? 2 : 0; i < digits.size(); ++i) {
    const unsigned d = DigitValue(static_cast<unsigned char>(digits[i]));
    if (d >= base) throw SourceError("malformed number \"" + std::string(digits) + "\"");
    value = value * base + d;
    // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication and
    // cannot overflow 64 bits.
    if (value > 0xFFFFFFFFu)
      throw SourceError("number " + std::string(digits) + " is out of range");
  }
  return static_cast<std::uint32_t>(value);
}

// Reads a string literal starting after its opening quote; returns the position after the closing
// quote. A doubled quote is a quote, "{N}" the insert-string placeholder N (byte N + 1), "{{" a
// brace.
std::size_t ReadString(std::string_view line, std::size_t at, std::string& out) {
  while (at < line.size()) {
    const char c = line[at];
    if (c == '"') {
      if (at + 1 < line.size() && line[at + 1] == '"') {
        out += '"';
        at += 2;
        continue;
      }
      return at + 1;
    }
    if (c == '\0') throw SourceError("a string holds a NUL character");
    if (c != '{') {
      out += c;
      ++at;
      continue;
    }
    if (at + 1 < line.size() && line[at + 1] == '{') {
      out += '{';
      at += 2;
      continue;
    }
    // Without a closing brace inner stays empty and ends in the same error as "{}".
    const std::size_t close = line.find('}', at);
    const std::string_view inner =
        close == std::string_view::npos ? "" : line.substr(at + 1, close - at - 1);
    int slot = -1;
    // At most two digits keeps std::stoi in range; "{05}" is slot 5, "{005}" an error.
    if (!inner.empty() && inner.size() <= 2 &&
        inner.find_first_not_of("0123456789") == std::string_view::npos) {
      slot = std::stoi(std::string(inner));
    }
    if (slot < 0 || slot >= kInsertSlotCount) {
      throw SourceError(
          "\"{\" in a string starts an insert-string placeholder {0}..{25}; write {{ for a brace");
    }
    // The shift by one keeps byte 0 out of the string: "{0}" gives byte 1 and "{25}" byte 26.
    out += static_cast<char>(slot + 1);
    at = close + 1;
  }
  throw SourceError("string not closed");
}

constexpr std::array<std::string_view, 6> kTwoCharPuncts = {"==", "!=", "<=", ">=", "&&", "||"};
// "!" is absent, so it is accepted only as part of "!=".
constexpr std::string_view kOneCharPuncts = "[](),{}#@&:=<>+-*/%|^";

}  // namespace

std::vector<Token> TokenizeLine(std::string_view line) {
  CheckUtf8(line);
  std::vector<Token> tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    const auto c = static_cast<unsigned char>(line[at]);
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at;
      continue;
    }
    Token token;
    if (IsIdentifierStart(c)) {
      std::size_t end = at;
      while (end < line.size() && IsIdentifierChar(static_cast<unsigned char>(line[end]))) ++end;
      token.kind = TokenKind::Identifier;
      // Only a brace with no space before it joins the word: "if{" is one BlockWord, "if {" an
      // Identifier and then a Punct.
      if (end < line.size() && line[end] == '{') {
        token.kind = TokenKind::BlockWord;
        ++end;
      }
      token.text = std::string(line.substr(at, end - at));
      at = end;
    } else if (IsDigit(c)) {
      std::size_t end = at;
      while (end < line.size() && IsIdentifierChar(static_cast<unsigned char>(line[end]))) ++end;
      token.kind = TokenKind::Number;
      token.text = std::string(line.substr(at, end - at));
      token.number = ParseNumber(token.text);
      at = end;
    } else if (c == '"') {
      token.kind = TokenKind::String;
      at = ReadString(line, at + 1, token.text);
    } else {
      token.kind = TokenKind::Punct;
      // Pairs are tried before single characters, or "<=" would split into "<" and "=". At the
      // last byte substr yields one character, which matches no pair.
      for (const std::string_view p : kTwoCharPuncts) {
        if (line.substr(at, 2) == p) token.text = std::string(p);
      }
      if (token.text.empty() &&
          kOneCharPuncts.find(static_cast<char>(c)) != std::string_view::npos) {
        token.text = std::string(1, static_cast<char>(c));
      }
      if (token.text.empty())
        throw SourceError("unexpected character '" + std::string(1, static_cast<char>(c)) + "'");
      at += token.text.size();
    }
    tokens.push_back(std::move(token));
  }
  tokens.push_back(Token{});
  return tokens;
}

// Adding a missing End also covers an empty list, so size() - 1 in Peek is a valid index.
TokenStream::TokenStream(std::vector<Token> tokens) : tokens_(std::move(tokens)) {
  if (tokens_.empty() || tokens_.back().kind != TokenKind::End) tokens_.push_back(Token{});
}

const Token& TokenStream::Peek(std::size_t ahead) const {
  return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
}

// Returns a copy and never steps beyond the last token.
Token TokenStream::Next() {
  Token token = Peek();
  if (pos_ + 1 < tokens_.size()) ++pos_;
  return token;
}

bool TokenStream::IsPunct(std::string_view punct, std::size_t ahead) const {
  return Peek(ahead).kind == TokenKind::Punct && Peek(ahead).text == punct;
}

bool TokenStream::IsIdentifier(std::string_view name, std::size_t ahead) const {
  return Peek(ahead).kind == TokenKind::Identifier && Peek(ahead).text == name;
}

bool TokenStream::TakePunct(std::string_view punct) {
  if (!IsPunct(punct)) return false;
  Next();
  return true;
}

void TokenStream::ExpectPunct(std::string_view punct, std::string_view what) {
  if (!TakePunct(punct)) {
    throw SourceError("expected " + std::string(what) + ", found " + DescribeToken(Peek()));
  }
}

void TokenStream::ExpectEnd(std::string_view what) {
  if (!AtEnd())
    throw SourceError("unexpected " + DescribeToken(Peek()) + " after " + std::string(what));
}

std::string DescribeToken(const Token& token) {
  switch (token.kind) {
    case TokenKind::End:
      return "the end of the line";
    // The contents are not echoed; they can hold the control bytes of placeholders.
    case TokenKind::String:
      return "a string";
    case TokenKind::Number:
      return "the number " + token.text;
    default:
      return "\"" + token.text + "\"";
  }
}

}  // namespace ruvo::tools
